// orvcheck's rules: one entry each, with the name and paragraph that its
// usage text and its manual page show, and the check that holds a directory
// to it. The usage text (orvcheck --help) and the manual page
// (orvcheck_manual) are made from this one table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvcheck {

/// The lines of the check's output, counted by kind.
class Report {
public:
    void passed(const std::string& text) { say("ok      ", text); }
    void told(const std::string& text) { say("report  ", text); }
    void warned(const std::string& text) { say("warning ", text), ++warnings_; }
    void failed(const std::string& text) { say("FAILED  ", text), ++failures_; }
    /// The last line, which sums up the others; then the exit status.
    int summed_up() const;

private:
    static void say(const char* kind, const std::string& text);
    int failures_ = 0;
    int warnings_ = 0;
};

/// The directory checked, and what an earlier rule found in it for the
/// later ones.
struct Installation {
    std::filesystem::path dir;
    std::optional<std::filesystem::path> signatures;  ///< the configuration's signature directory, when it exists
};

struct Rule {
    std::string name;  ///< what it checks: a file's name, "programs", ...
    std::string help;  ///< its paragraph, in lines of at most 62 characters
    void (*check)(Installation& installation, Report& report);
};

/// The rules in the order they are checked.
const std::vector<Rule>& rules();

/// The usage text's first lines, before the rules.
extern const char* const usage_synopsis;
extern const char* const usage_heading;
/// What holds for every rule: how names and text from files are shown.
std::string shown_text_note();

/// The exit statuses, each with its meaning.
struct ExitStatus {
    int status;
    const char* meaning;
};
extern const ExitStatus exit_statuses[3];

/// The usage text that orvcheck --help shows, made from all of the above.
std::string usage_text();

/// A line of text as the check shows it, in one write to the terminal.
void show_line(const std::string& line);
/// Text with its control bytes written visibly, as orvview shows a file.
std::string visible(std::string_view text);

}  // namespace orvcheck
