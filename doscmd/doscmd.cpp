// doscmd: a small DOS command interpreter for POSIX hosts, enough to run the
// installer's commands, install.bat and orvwrap.bat.
//
//   doscmd /C command line...    runs one command line
//   doscmd file.bat [params...]  runs a batch file, %1 to %9 being the params
//   doscmd --version             shows the version
//
// No line ever goes to a shell: built-in commands are carried out here, and
// programs are started directly with the line's words as their arguments.
// Every line runs whatever the line before it did, and doscmd ends with exit
// status 0 whatever happened. As in DOS, a batch that names another batch
// hands over to it and does not go on afterwards (there is no CALL).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/dos_path.h"
#include "doscmd/builtins.h"
#include "doscmd/command_line.h"
#include "doscmd/console.h"
#include "doscmd/dos_paths.h"
#include "doscmd/programs.h"

namespace doscmd {

struct BatchJob {
    std::string path;                  ///< host path of the batch file
    std::vector<std::string> params;   ///< %0 to %9
};

static bool is_drive(const std::string& word) {
    return word.size() == 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':';
}

// Runs one line; a batch file that the line names comes back to be run next.
static std::optional<BatchJob> run_line(Session& session, const std::string& line, bool in_batch) {
    std::size_t start = line.find_first_not_of(" \t@");
    if (start == std::string::npos || line[start] == ':') return {};
    std::string command = line.substr(start);
    Builtin builtin;
    std::string rest;
    if (find_builtin(command, builtin, rest)) {
        builtin(session, rest);
        return {};
    }
    std::vector<Word> words = split_words(command);
    if (is_drive(words[0].text)) return {};
    Found found = find_program(words[0].text);
    if (found.kind == FoundKind::nothing) {
        say("Bad command or file name");
        return {};
    }
    if (found.kind == FoundKind::batch) {
        if (!in_batch) session.echo_on = true;
        BatchJob job{found.path, {words[0].text}};
        for (std::size_t i = 1; i < words.size(); ++i) job.params.push_back(words[i].raw);
        return job;
    }
    std::vector<std::string> args;
    for (std::size_t i = 1; i < words.size(); ++i) args.push_back(platform::host_separators(words[i].text));
    run_program(found.path, args);
    return {};
}

// The lines of a batch file: CR LF or LF ends a line, Ctrl-Z ends the text.
static std::vector<std::string> batch_lines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

static std::string current_dir() {
    char here[4096];
    return getcwd(here, sizeof here) ? here : "";
}

static std::optional<BatchJob> run_batch(Session& session, const BatchJob& job) {
    for (const std::string& line : batch_lines(job.path)) {
        std::string text = substitute(line, job.params);
        std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == ':') continue;
        if (session.echo_on && text[start] != '@') {
            say("");
            say(current_dir() + ">" + text);
        }
        if (std::optional<BatchJob> next = run_line(session, text, true)) return next;
    }
    return {};
}

static int run(int argc, char** argv) {
    if (argc < 2) {
        say("Usage: doscmd /C command | doscmd file.bat [parameters] | doscmd --version");
        return 0;
    }
    Session session;
    std::string first = argv[1];
    if (first == "--version") {
        say("doscmd " ORV_VERSION);
        return 0;
    }
    std::optional<BatchJob> job;
    if (first == "/C" || first == "/c") {
        std::string line;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) line += ' ';
            line += argv[i];
        }
        job = run_line(session, line, false);
    } else {
        // The batch file named here is looked for in the current directory only.
        Found found = find_program(first.find_first_of("/\\") == std::string::npos ? "./" + first : first);
        if (found.kind == FoundKind::batch) job = BatchJob{found.path, std::vector<std::string>(argv + 1, argv + argc)};
        else say("Bad command or file name");
    }
    while (job) job = run_batch(session, *job);
    flush_output();
    return 0;
}

}  // namespace doscmd

int main(int argc, char** argv) { return doscmd::run(argc, argv); }
