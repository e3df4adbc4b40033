// A message file as the sysop's terminal may get it (message_view.h).
#include "tools/message_view.h"

#include "tools/attribute_codes.h"

namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char ctrl_z = 0x1a;
constexpr unsigned char utf8_c1_lead = 0xc2;
constexpr std::size_t longest_sequence = 64;
// Finals of ESC [ that ANSI art uses: with numeric parameters, and bare.
// The erases (J, K) take no parameter or one of 0, 1, 2: ESC [ 3 J would
// wipe the sysop's scrollback.
constexpr std::string_view art_finals = "mABCDHfJK";
constexpr std::string_view bare_finals = "su";
constexpr std::string_view erase_finals = "JK";
constexpr std::string_view attribute_reset = "\x1b[0m";

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool is_parameter(unsigned char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

bool is_one_of(unsigned char byte, std::string_view finals) {
    return byte != 0 && finals.find(static_cast<char>(byte)) != std::string_view::npos;
}

// Whether ESC [ `parameters` `final` is a sequence of ANSI art.
bool is_art(std::string_view parameters, unsigned char final) {
    if (!is_one_of(final, art_finals)) return parameters.empty() && is_one_of(final, bare_finals);
    if (!is_one_of(final, erase_finals)) return true;
    return parameters.empty() || parameters == "0" || parameters == "1" || parameters == "2";
}

}  // namespace

bool MessageView::add(std::string_view piece, std::string& out) {
    for (std::size_t i = 0; i < piece.size() && !ended_; ++i) take(static_cast<unsigned char>(piece[i]), out);
    return !ended_;
}

void MessageView::finish(std::string& out) {
    flush_held(out);
    out += attribute_reset;
}

// Settles what was held for the byte after it, then hands the byte on to
// the text rules unless the held bytes took it.
void MessageView::take(unsigned char byte, std::string& out) {
    switch (held_) {
    case Held::nothing:
        break;
    case Held::ctrl_a:
        held_ = Held::nothing;
        if (byte == '\r' || byte == '\n' || byte == ctrl_z) break;
        if (is_control(byte) && byte != ctrl_a) {
            out += escaped_byte(ctrl_a);
            break;
        }
        out += ansi_for_code(static_cast<char>(byte));
        if (as_ == ShownAs::utf8 && (tail_ = utf8_continuation_bytes(byte)) > 0) held_ = Held::code_tail;
        return;
    case Held::code_tail:
        if (--tail_ == 0) held_ = Held::nothing;
        return;
    case Held::escape:
        if (byte == '[') {
            sequence_ += '[';
            held_ = Held::csi;
            return;
        }
        flush_held(out);
        break;
    case Held::csi:
        if (is_parameter(byte) && sequence_.size() + 1 < longest_sequence) {
            sequence_ += static_cast<char>(byte);
            return;
        }
        if (is_art(std::string_view(sequence_).substr(2), byte)) {
            out += sequence_;
            out += static_cast<char>(byte);
            sequence_.clear();
            held_ = Held::nothing;
            return;
        }
        flush_held(out);
        break;
    case Held::utf8_lead: {
        held_ = Held::nothing;
        const char pair[] = {static_cast<char>(utf8_c1_lead), static_cast<char>(byte)};
        if (control_length(std::string_view(pair, 2), as_) == 2) {
            out += escaped_byte(utf8_c1_lead) + escaped_byte(byte);
            return;
        }
        out += pair[0];
        break;
    }
    }
    take_text(byte, out);
}

void MessageView::take_text(unsigned char byte, std::string& out) {
    bool after_cr = after_cr_;
    after_cr_ = false;
    const char one = static_cast<char>(byte);
    if (byte == ctrl_z) {
        ended_ = true;
    } else if (byte == '\n' && after_cr) {
        // the LF of a CR LF: the CR has ended the line already
    } else if (byte == '\r' || byte == '\n') {
        out += '\n';
        after_cr_ = byte == '\r';
    } else if (byte == '\t') {
        out += one;
    } else if (byte == ctrl_a) {
        held_ = Held::ctrl_a;
    } else if (byte == escape) {
        sequence_.assign(1, one);
        held_ = Held::escape;
    } else if (as_ == ShownAs::utf8 && byte == utf8_c1_lead) {
        held_ = Held::utf8_lead;
    } else if (control_length(std::string_view(&one, 1), as_) > 0) {
        out += escaped_byte(byte);
    } else if (as_ == ShownAs::cp437_glyphs && byte >= 0x80) {
        out += cp437_glyph(byte);
    } else {
        out += one;
    }
}

// What was held goes out as it is shown when nothing completes it: an
// unfinished sequence with its ESC written visibly, a lone UTF-8 lead byte.
// A Ctrl-A at the end is dropped, like any code the view does not know.
void MessageView::flush_held(std::string& out) {
    if (held_ == Held::escape || held_ == Held::csi) out += escaped(sequence_, as_);
    if (held_ == Held::utf8_lead) out += static_cast<char>(utf8_c1_lead);
    sequence_.clear();
    held_ = Held::nothing;
}
