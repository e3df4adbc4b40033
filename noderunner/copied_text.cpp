// The copied text (copied_text.h): line read's byte rules, one byte at a
// time. Unlike line read it holds a line of any length: where the stage
// stops at a line too long to hold, the finished message lacks the rest of
// the text, and the node runner hands the caller's text back as written.
#include "noderunner/copied_text.h"

namespace node {

void CopiedText::feed(const char* bytes, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count && !ended_; ++i) {
        const char c = bytes[i];
        switch (c) {
        case '\0':
            // Dropped, and it changes nothing of the line around it.
            break;
        case '\x1a':
            if (started_) out += "\r\n";
            ended_ = true;
            break;
        case '\n':
            if (lf_may_follow_cr_) {
                lf_may_follow_cr_ = false;
                break;
            }
            out += c;
            started_ = after_lf_ = true;
            break;
        case '\r':
            lf_may_follow_cr_ = false;
            if (after_lf_) {
                // LF CR is no line end: both are bytes of the line.
                out += c;
                after_lf_ = false;
                break;
            }
            out += "\r\n";
            lf_may_follow_cr_ = true;
            started_ = after_lf_ = false;
            break;
        default:
            out += c;
            started_ = true;
            after_lf_ = lf_may_follow_cr_ = false;
        }
    }
}

void CopiedText::finish(std::string& out) {
    if (started_ && !ended_) out += "\r\n";
    ended_ = true;
}

}  // namespace node
