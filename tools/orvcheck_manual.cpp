// orvcheck_manual TEMPLATE PAGE: writes orvcheck's manual page from its
// template (man/orvcheck.1), putting the rules and exit statuses of
// orvcheck's own table (orvcheck_rules.h) where the template's marker lines
// stand, so that the page and orvcheck --help say the same. A build tool:
// the package ships the page it writes, not the program.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/orvcheck_rules.h"

namespace {

constexpr std::string_view rules_marker = ".\\\" orvcheck_manual: the rules";
constexpr std::string_view exit_statuses_marker = ".\\\" orvcheck_manual: the exit statuses";

// Text as roff reads it literally: a backslash is roff's escape, and a line
// that starts with a dot or an apostrophe would be a request.
std::string as_roff_text(const std::string& text) {
    std::string roff;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) roff += "\\&";
        if (c == '\\') roff += "\\e";
        else if (c == '-') roff += "\\-";
        else roff += c;
        line_start = c == '\n';
    }
    return roff;
}

std::string rules_in_roff() {
    std::string roff;
    for (const orvcheck::Rule& rule : orvcheck::rules())
        roff += ".TP\n.B \"" + as_roff_text(rule.name) + "\"\n" + as_roff_text(rule.help) + "\n";
    return roff + ".PP\n" + as_roff_text(orvcheck::shown_text_note()) + "\n";
}

std::string exit_statuses_in_roff() {
    std::string roff;
    for (const orvcheck::ExitStatus& status : orvcheck::exit_statuses)
        roff += ".TP\n.B " + std::to_string(status.status) + "\n" + as_roff_text(status.meaning) + "\n";
    return roff;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: orvcheck_manual TEMPLATE PAGE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream page;
    int markers = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == rules_marker) page << rules_in_roff(), ++markers;
        else if (line == exit_statuses_marker) page << exit_statuses_in_roff(), ++markers;
        else page << line << "\n";
    }
    if (!in.eof() || markers != 2) {
        std::fprintf(stderr, "orvcheck_manual: %s is no page template with both marker lines\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << page.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "orvcheck_manual: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
