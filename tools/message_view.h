// A caller's message file turned into what the sysop's terminal may get,
// a piece at a time, so that a file of any size needs the same memory.
//
// The view obeys only what ANSI art in signatures needs and the BBS's own
// Ctrl-A codes (attribute_codes.h); everything else a caller could send to
// work on the sysop's terminal is written visibly (visible_text.h):
//   - CR LF, a CR or an LF each end a line, sent as "\n"; TAB goes out as is;
//   - ESC [ params m (SGR), ESC [ n A B C D H f (cursor moves) with digits
//     and ';' as the only parameters, ESC [ n J and ESC [ n K (erases of the
//     screen and the line) with n none, 0, 1 or 2, and ESC [ s, ESC [ u, up
//     to 64 bytes long, go out as they are; any other ESC is
//     written as \x1b and what follows it is plain text;
//   - every other C0 byte, DEL, and the C1 controls of the way the text is
//     shown (C1 bytes, or their UTF-8 forms) are written visibly;
//   - a Ctrl-A before a control byte is no code: it is written as \x01 and
//     the control goes through these rules (a Ctrl-A before a line end or
//     the Ctrl-Z is dropped); in UTF-8 text a code is a whole character;
//   - the text ends at the first Ctrl-Z; the view ends with attributes reset.
#pragma once

#include <string>
#include <string_view>

#include "tools/visible_text.h"

class MessageView {
public:
    explicit MessageView(ShownAs as) : as_(as) {}

    /// Takes the next piece of the file. What the terminal gets is appended
    /// to `out`. Returns false once the text has ended at a Ctrl-Z; the
    /// pieces after that are not looked at.
    bool add(std::string_view piece, std::string& out);

    /// Ends the view: what was held back for the next piece goes to `out`,
    /// followed by the attribute reset.
    void finish(std::string& out);

private:
    enum class Held { nothing, ctrl_a, code_tail, escape, csi, utf8_lead };

    void take(unsigned char byte, std::string& out);
    void take_text(unsigned char byte, std::string& out);
    void flush_held(std::string& out);

    ShownAs as_;
    Held held_ = Held::nothing;
    std::string sequence_;     // the ESC [ ... held while it may still pass
    int tail_ = 0;             // bytes of a UTF-8 code character still to drop
    bool after_cr_ = false;    // an LF right after a CR ends no second line
    bool ended_ = false;
};
