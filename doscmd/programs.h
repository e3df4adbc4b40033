// Programs named on a command line: finding them as DOS does and running them
// without any shell.
#pragma once

#include <string>
#include <vector>

namespace doscmd {

enum class FoundKind { nothing, program, batch };

struct Found {
    FoundKind kind = FoundKind::nothing;
    std::string path;   ///< host path of the file found
};

/// Finds the program or batch file `name` (DOS form). A name with a directory
/// is looked for only there; a bare name in the current directory, then in
/// each PATH entry. Each place is tried with the name as given and with .bat
/// added, matching names without regard to case.
Found find_program(const std::string& name);

/// Runs the program at `path` with `args` and waits for it to end. Its exit
/// status is of no interest; a file that cannot be started is reported as a
/// bad command.
void run_program(const std::string& path, const std::vector<std::string>& args);

/// True when `name` ends in ".bat", in any case.
bool is_batch_name(const std::string& name);

}  // namespace doscmd
