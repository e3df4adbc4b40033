// The terminal on POSIX hosts (terminal.h): the locale's character set, and
// text written to it as it is.
#include "platform/terminal.h"

#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace platform {

namespace {

// A character set's name without case, '-' or '_': "UTF-8" and "utf8" alike.
std::string plain_name(const char* name) {
    std::string plain;
    for (const char* c = name; *c; ++c)
        if (*c != '-' && *c != '_') plain += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    return plain;
}

TerminalCharset charset_named(const std::string& plain) {
    if (plain == "utf8") return TerminalCharset::utf8;
    if (plain == "ibm437" || plain == "cp437") return TerminalCharset::cp437;
    return TerminalCharset::other;
}

}  // namespace

// The C library asks the locale for its character set. A program linked
// statically (as the Linux build is) finds only the locales installed on the
// host; for another one the name of the locale tells (the first of LC_ALL,
// LC_CTYPE, LANG that is set, as in the C library): "de_DE.UTF-8@euro" is
// UTF-8.
TerminalCharset terminal_charset() {
    if (setlocale(LC_CTYPE, "")) {
        TerminalCharset charset = charset_named(plain_name(nl_langinfo(CODESET)));
        setlocale(LC_CTYPE, "C");
        return charset;
    }
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(variable);
        if (!value || !*value) continue;
        std::string name = value;
        std::size_t dot = name.find('.');
        if (dot == std::string::npos) return TerminalCharset::other;
        return charset_named(plain_name(name.substr(dot + 1, name.find('@', dot) - dot - 1).c_str()));
    }
    return TerminalCharset::other;
}

bool write_to_terminal(std::string_view text) {
    fwrite(text.data(), 1, text.size(), stdout);
    return true;
}

void send_output_unchanged() {}

}  // namespace platform
