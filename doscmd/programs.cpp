// Programs named on a command line (programs.h).
#include "doscmd/programs.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/program.h"
#include "doscmd/console.h"
#include "doscmd/dos_paths.h"


namespace doscmd {

bool is_batch_name(const std::string& name) {
    // The length test keeps the pointer arithmetic inside the string, and a bare ".bat" with no
    // stem does not count.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bat") == 0;
}

static std::vector<std::string> search_dirs(const std::string& name) {
    if (name.find('/') != std::string::npos) return {dir_part(name)};
    std::vector<std::string> dirs = {""};
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "";
    std::size_t start = 0;
    // Empty entries are kept: "/bin::/usr" gives "/bin", "" and "/usr". An unset PATH skips the
    // loop, while an empty one adds a single "".
    while (path) {
        std::size_t end = entries.find(':', start);
        dirs.push_back(entries.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return dirs;
}

Found find_program(const std::string& name) {
    std::string host = platform::host_separators(name);
    std::string base = name_part(host);
    if (base.empty() || base == "." || base == "..") return {};
    for (const std::string& dir : search_dirs(host)) {
        std::vector<std::string> candidates = {base};
        // For "install" each directory is tried with "install", then "install.bat", before the
        // next directory gets its turn.
        if (!is_batch_name(base)) candidates.push_back(base + ".bat");
        for (const std::string& candidate : candidates) {
            std::string path = platform::host_path(join(dir, candidate));
            if (!is_regular_file(path)) continue;
            // The slash pins the path to this file; an execvp-style start would search PATH for a
            // bare name.
            if (path.find('/') == std::string::npos) path = "./" + path;
            // Tested before the execute permission, which a batch file does not need; a plain file
            // without it is passed over and the search continues.
            if (is_batch_name(path)) return {FoundKind::batch, path};
            if (access(path.c_str(), X_OK) == 0) return {FoundKind::program, path};
        }
    }
    return {};
}

void run_program(const std::string& path, const std::vector<std::string>& args) {
    platform::ProgramStart program;
    program.program = path;
    program.arguments = args;
    // Text said so far must go out before the program writes its own, or the two would appear out
    // of order.
    flush_output();
    if (!platform::run_program(program).started) say("Bad command or file name");
}

}  // namespace doscmd
