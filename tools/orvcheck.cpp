// orvcheck: a sysop tool that checks an installation directory or an exec
// directory against its rules (orvcheck_rules.h): the configuration file and
// its signature directory, the wrapper against the one the installer
// writes, the stage programs, the node runner and its node folders, what
// must not lie there, the drop file, and a report on the tagline file. It
// lists every failure and every warning, changes nothing, then ends with
// exit status 0 (all well), 1 (a check failed) or 2 (bad usage).
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/orvcheck_rules.h"
#include "tools/visible_text.h"

namespace fs = std::filesystem;
using orvcheck::Report;

namespace {

std::string counted(int count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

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
    std::string warnings = report.warnings() ? ", " + counted(report.warnings(), "warning") : "";
    if (report.failures() == 0) orvcheck::show_line("result  every check passed" + warnings);
    else orvcheck::show_line("result  " + counted(report.failures(), "check") + " failed" + warnings);
    return report.failures() == 0 ? 0 : 1;
}
