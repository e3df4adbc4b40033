// The system's line rules over a whole file (text_lines.h).
#include "tools/text_lines.h"

#include "common/text_file.h"

TextLines split_text_lines(std::string_view bytes) {
    TextLines text;
    std::string line;
    bool started = false;           // a byte of the text belongs to this line
    bool after_lf = false;          // the line's last byte is an LF of its own
    bool lf_may_follow_cr = false;  // the last line ended with a CR: an LF next is its partner
    for (unsigned char byte : bytes) {
        if (byte == ctrl_z) break;
        if (byte == 0x00) continue;
        if (byte == '\n' && lf_may_follow_cr) {
            lf_may_follow_cr = false;
            continue;
        }
        lf_may_follow_cr = false;
        if (byte == '\r' && !after_lf) {
            if (line.size() > longest_line) {
                text.stopped_at_long_line = true;
                return text;
            }
            text.lines.push_back(line);
            line.clear();
            started = false;
            lf_may_follow_cr = true;
            continue;
        }
        line += static_cast<char>(byte);
        started = true;
        after_lf = byte == '\n';
    }
    if (line.size() > longest_line) {
        text.stopped_at_long_line = true;
        return text;
    }
    if (started) text.lines.push_back(line);
    return text;
}
