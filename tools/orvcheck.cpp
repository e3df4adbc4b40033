// orvcheck: a sysop tool that holds an installation directory or the BBS's
// exec directory to its rules, one after the other (orvcheck_rules.h says
// what they are). It lists every failure and every warning, changes
// nothing, and ends with the exit status that the rules' table gives.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/orvcheck_rules.h"
#include "tools/visible_text.h"

namespace fs = std::filesystem;
using orvcheck::Report;

int main(int argc, char** argv) {
    const std::string usage = orvcheck::usage_text();
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "/?")) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts("orvcheck " ORV_VERSION);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    orvcheck::Installation installation{fs::path(argv[1]), std::nullopt};
    std::error_code no_throw;
    if (!fs::is_directory(installation.dir, no_throw)) {
        // Standard error may be a console that reads code-page bytes one by
        // one: the C1 bytes are written out whatever the terminal.
        std::fprintf(stderr, "orvcheck: %s is no directory\n", escaped(argv[1], ShownAs::bytes).c_str());
        return 2;
    }

    orvcheck::show_line("orvcheck: checking " + orvcheck::visible(argv[1]));
    Report report;
    for (const orvcheck::Rule& rule : orvcheck::rules()) rule.check(installation, report);
    return report.summed_up();
}
