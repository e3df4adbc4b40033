// The colour languages of the BBSes the chain serves, and the one step
// between them. The chain's own texts (the tagline header) and Synchronet's
// callers colour with Ctrl-A codes; WWIV reads none of them: it colours with
// pipe codes (|00 to |15 an absolute foreground), its callers' own heart
// codes (Ctrl-C and a digit, from each caller's colour scheme) and ANSI
// escape sequences.
//
// Ctrl-A codes as the BBS reads them, letter case aside:
//   K R G Y B M C W   foreground black, red, green, yellow, blue, magenta,
//                     cyan, white; high intensity kept
//   H                 high intensity          I   blink
//   N, -              normal: grey on black, nothing high, nothing blinking
//   0 to 7            background, in the order of the letters above
// Every other code (clear screen, pauses, cursor moves, a literal Ctrl-A)
// shows no colour and is dropped from a translation.
#pragma once

#include <string>
#include <string_view>

namespace colours {

/// The colour language of the BBS a message or a signature is for.
enum class Language {
    ctrl_a,  ///< Synchronet: Ctrl-A codes, as the chain writes them
    wwiv,    ///< WWIV: pipe codes, heart codes and ANSI escape sequences
};

/// The language named `name` ("ctrl-a" or "synchronet", "wwiv"); false for
/// any other name.
bool language_named(std::string_view name, Language& language);

/// `text` (lines ended by CR LF or LF) with its Ctrl-A codes said in
/// `language`: for WWIV a pipe code, or an ANSI escape sequence where a
/// background or blink is wanted, only before a visible character and only
/// where the colour changed; the first visible character of a line gets the
/// line's colour again, whatever a reader does at a line end. A WWIV code
/// or escape sequence already there passes unchanged, and so does every
/// byte that is not a Ctrl-A code. For `ctrl_a`, `text` as it is.
std::string translated(std::string_view text, Language language);

/// `text` keeping only `language`'s colour codes (Ctrl-A colour codes; for
/// WWIV pipe codes, which are plain text, and heart codes) and the line
/// ends, each CR LF or LF made CR LF: every other control byte goes, escape
/// sequences with their parameters, a tab as a blank, and the bytes that
/// start a sequence on a terminal with 8-bit controls (0x90, 0x9B, 0x9D to
/// 0x9F).
std::string cleaned(std::string_view text, Language language);

/// `text` in `language` as a caller's ANSI terminal shows it: each colour
/// code an ANSI escape sequence, every other control byte dropped but the
/// line ends. Heart codes take WWIV's colours of a new caller's scheme.
std::string as_ansi(std::string_view text, Language language);

}  // namespace colours
