// Starting programs on Win32 hosts (program.h).
#include "platform/program.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace platform {

const std::string_view interpreter_beside_programs = "";

namespace {

// Call this before any other Win32 call can replace the thread's last error. The line end and full
// stop of the system's text are cut, so "Access is denied.\r\n" becomes "Access is denied" and
// fits behind a name and a colon.
std::string last_error_text() {
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(GetLastError());
}

// One word of a command line, quoted as the C runtime splits it again.
std::string quoted(const std::string& word) {
    // An empty word still gets its quotes, since without them it would vanish from the command
    // line and shift the words after it.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // The C runtime takes backslashes literally unless a quote follows them. Before a quote
        // each is doubled and one more escapes the quote: one backslash and a quote become three
        // backslashes and a quote. Before another character the count stays as it was.
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    // Backslashes at the end stand before the closing quote, so they are doubled too; a single one
    // would escape that quote and draw the next word into this one.
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// The environment of this program with PATH replaced, as a block.
std::string environment_with_path(const std::string& search_path) {
    std::string block;
    char* strings = GetEnvironmentStringsA();
    for (const char* entry = strings; entry && *entry; entry += std::strlen(entry) + 1) {
        // Windows names ignore case, so "Path=" is dropped as well. The "=" is part of the
        // comparison, which keeps "PATHEXT=".
        if (_strnicmp(entry, "PATH=", 5) != 0) block.append(entry).push_back('\0');
    }
    if (strings) FreeEnvironmentStringsA(strings);
    block.append("PATH=").append(search_path).push_back('\0');
    // Each entry ends with its own NUL; this second one ends the block.
    block.push_back('\0');
    return block;
}

// Every program started from here ends when this one ends, however it ends.
HANDLE job_of_this_program() {
    // Made at the first call and kept for the life of the process. The handle is not closed here:
    // closing the last one kills the programs in the job, which the system does when this process
    // ends.
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectA(nullptr, nullptr);
        if (made) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return made;
    }();
    return job;
}

HANDLE inheritable(HANDLE handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

}  // namespace

ProgramRun run_program(const ProgramStart& start) {
    std::string line = quoted(start.program);
    for (const std::string& word : start.arguments) line.append(" ").append(start.words_as_given ? word : quoted(word));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // With this flag the new program takes all three handles from startup, so those that are not
    // redirected must be filled in as well.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    HANDLE nothing = INVALID_HANDLE_VALUE, output = INVALID_HANDLE_VALUE;
    ProgramRun run;
    if (start.input_from_nothing) {
        nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
        startup.hStdInput = nothing;
    }
    if (!start.output_file.empty()) {
        output = CreateFileA(start.output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) {
            run.why_not = start.output_file + ": " + last_error_text();
            if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
            return run;
        }
        // Both streams share one handle and thus one file position, so neither overwrites the
        // other.
        startup.hStdOutput = startup.hStdError = output;
    }
    std::string environment;
    if (!start.search_path.empty()) environment = environment_with_path(start.search_path);

    PROCESS_INFORMATION process{};
    // The program is found as the command line names it: ".exe" added when
    // it has no extension, as the BBS starts its own editor lines.
    BOOL made = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                               environment.empty() ? nullptr : environment.data(),
                               start.directory.empty() ? nullptr : start.directory.c_str(), &startup, &process);
    if (!made) {
        run.why_not = start.program + ": " + last_error_text();
    } else {
        // The program is still suspended, so it is in the job before it runs its first instruction
        // and can start programs of its own.
        if (HANDLE job = job_of_this_program()) AssignProcessToJobObject(job, process.hProcess);
        ResumeThread(process.hThread);
        run.started = true;
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        run.status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return run;
}

// The command interpreter runs the batch file, so the directory is not used: /Q turns echo off and
// /C ends the interpreter after the batch.
ProgramStart batch_file_start(const std::string&, const std::string& batch_file, const std::vector<std::string>& words) {
    const char* comspec = std::getenv("COMSPEC");
    ProgramStart start;
    start.program = comspec && *comspec ? comspec : "C:\\Windows\\System32\\cmd.exe";
    start.arguments = {"/Q", "/C", batch_file};
    start.arguments.insert(start.arguments.end(), words.begin(), words.end());
    return start;
}

std::string program_directory() {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer means a path cut short, which would give a wrong directory.
    if (n == 0 || n >= sizeof path) return {};
    std::string self(path, n);
    return self.substr(0, self.find_last_of("\\/"));
}

char path_separator() { return '\\'; }

bool hold_lock(const std::string& path, std::string& why_not) {
    // Never closed: the lock goes with this process. The programs it starts
    // end with it (its job), so none outlives the lock.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why_not = path + ": " + last_error_text();
        return false;
    }
    // The zeroed offset and a length of 1 lock the first byte, which need not exist in the file.
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until another holder lets go; the share
    // modes above let a second process open the file and get as far as this wait.
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        why_not = path + ": " + last_error_text();
        CloseHandle(file);
        return false;
    }
    return true;
}

}  // namespace platform
