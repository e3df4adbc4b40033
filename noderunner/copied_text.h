// The caller's text as the message copy stage appends it to the work file,
// made block by block from the message file the stage reads: every line as
// line read gives it, followed by CR LF, up to the end of the text. The node
// runner holds a finished message to it without keeping either in memory.
#pragma once

#include <cstddef>
#include <string>

namespace node {

class CopiedText {
public:
    /// Appends to `out` what the next `count` bytes of the message file add
    /// to the copied text.
    void feed(const char* bytes, std::size_t count, std::string& out);
    /// Appends to `out` what the end of the file adds (the last line, when
    /// it has no line end).
    void finish(std::string& out);
    /// True once a Ctrl-Z has ended the text: nothing after it is copied.
    bool ended() const { return ended_; }

private:
    bool started_ = false;           // a byte of the text belongs to the line
    bool after_lf_ = false;          // the line's last byte is an LF of its own
    bool lf_may_follow_cr_ = false;  // an LF now goes with the CR before it
    bool ended_ = false;
};

}  // namespace node
