// Starting programs on Win32 hosts (program.h).
#include "platform/program.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/last_error.h"

namespace platform {

namespace {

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

// Every program started from here ends when this one ends, however it ends:
// the job's one handle is this program's and is never inherited, and the
// system kills what is in the job when that handle closes.
HANDLE job_of_this_program() {
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made && !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

// How a program started from here comes into the job. Its creation must put
// it there: a program put there afterwards is outside it for a moment, and a
// kill of this one in that moment leaves it running (or, started suspended,
// waiting) for ever.
enum class JobEntry {
    at_creation,     // named to the system at its creation (Windows 10 on)
    with_this_one,   // this program is in the job, and each program it starts with it
    after_creation,  // neither can be had: put there while suspended, the one gap left
};

JobEntry this_programs_job_entry() {
    static JobEntry entry = [] {
        HANDLE job = job_of_this_program();
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> space(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(space.data());
        bool named = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                     UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr);
        if (named) DeleteProcThreadAttributeList(list);
        if (named) return JobEntry::at_creation;
        // Earlier systems: this program joins the job itself (a job within
        // the BBS's, from Windows 8 on).
        return AssignProcessToJobObject(job, GetCurrentProcess()) ? JobEntry::with_this_one : JobEntry::after_creation;
    }();
    return entry;
}

// What the program inherits: its three standard handles and nothing else
// of this program's. Each is a copy made for it alone, so that this
// program's own handles stay as they are, uninheritable.
class Inheritance {
public:
    Inheritance(HANDLE input, HANDLE output, HANDLE error) : handles_{pass(input), pass(output), pass(error)} {}
    ~Inheritance() {
        for (HANDLE copy : copies_) CloseHandle(copy);
    }
    Inheritance(const Inheritance&) = delete;
    Inheritance& operator=(const Inheritance&) = delete;
    HANDLE input() const { return handles_[0]; }
    HANDLE output() const { return handles_[1]; }
    HANDLE error() const { return handles_[2]; }
    /// The handles the system passes on: none may be a console handle of
    /// Windows 7 (the console passes those on itself).
    std::vector<HANDLE>& listed() { return listed_; }
    /// True when every handle passed on is such a console handle.
    bool console_only() const { return listed_.empty() && !copies_.empty(); }

private:
    HANDLE pass(HANDLE handle) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return handle;
        for (std::size_t i = 0; i < originals_.size(); ++i) {
            if (originals_[i] == handle) return copies_[i];
        }
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
            return INVALID_HANDLE_VALUE;
        }
        originals_.push_back(handle);
        copies_.push_back(copy);
        bool windows7_console = (reinterpret_cast<ULONG_PTR>(copy) & 3) == 3 && GetFileType(copy) == FILE_TYPE_CHAR;
        if (!windows7_console) listed_.push_back(copy);
        return copy;
    }
    std::vector<HANDLE> originals_, copies_, listed_;
    HANDLE handles_[3];
};

// A file opened for the program alone (never inherited as it is).
HANDLE open_for_the_program(const std::string& path, bool writing) {
    return writing ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)
                   : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
}

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE && value != nullptr) CloseHandle(value);
    }
};

// The program, created in this program's job with only its standard
// handles; suspended while it cannot be in the job from the start. A
// program that cannot be in the job is not started at all: it would outlive
// this one when this one is killed. Empty when it runs, else why not.
std::string create_in_the_job(std::string& line, const ProgramStart& start, std::string& environment,
                              Inheritance& inherited, PROCESS_INFORMATION& process) {
    HANDLE job = job_of_this_program();
    if (!job) return "no job to start it in: " + last_error_text();
    const bool job_named = this_programs_job_entry() == JobEntry::at_creation;
    const bool handles_named = !inherited.listed().empty();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    std::vector<char> space(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(space.data());
    if (!InitializeProcThreadAttributeList(attributes, 2, 0, &size)) return last_error_text();
    bool named = (!job_named || UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job,
                                                          nullptr, nullptr)) &&
                 (!handles_named || UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                              inherited.listed().data(),
                                                              inherited.listed().size() * sizeof(HANDLE), nullptr, nullptr));
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited.input();
    startup.StartupInfo.hStdOutput = inherited.output();
    startup.StartupInfo.hStdError = inherited.error();
    startup.lpAttributeList = attributes;
    const bool suspended = this_programs_job_entry() == JobEntry::after_creation;
    // Inheriting without a list passes on every inheritable handle of this
    // program; only Windows 7's console handles, which no list may name, need it.
    const BOOL inherit = handles_named || inherited.console_only();
    // The program is found as the command line names it: ".exe" added when
    // it has no extension, as the BBS starts its own editor lines.
    BOOL made = named && CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit,
                                        EXTENDED_STARTUPINFO_PRESENT | (suspended ? CREATE_SUSPENDED : 0),
                                        environment.empty() ? nullptr : environment.data(),
                                        start.directory.empty() ? nullptr : start.directory.c_str(), &startup.StartupInfo,
                                        &process);
    std::string why_not = made ? "" : last_error_text();
    DeleteProcThreadAttributeList(attributes);
    if (made && suspended) {
        if (!AssignProcessToJobObject(job, process.hProcess)) {
            why_not = "it cannot be put in this program's job: " + last_error_text();
            // Suspended, it has run nothing yet.
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return why_not;
        }
        ResumeThread(process.hThread);
    }
    return why_not;
}

}  // namespace

ProgramRun run_program(const ProgramStart& start) {
    std::string line = quoted(start.program);
    for (const std::string& word : start.arguments) line.append(" ").append(start.words_as_given ? word : quoted(word));

    ProgramRun run;
    Handle nothing, output;
    if (start.input_from_nothing) nothing.value = open_for_the_program("NUL", false);
    if (!start.output_file.empty()) {
        output.value = open_for_the_program(start.output_file, true);
        if (output.value == INVALID_HANDLE_VALUE) {
            run.why_not = start.output_file + ": " + last_error_text();
            return run;
        }
    }
    std::string environment;
    if (!start.search_path.empty()) environment = environment_with_path(start.search_path);

    PROCESS_INFORMATION process{};
    std::string why_not;
    {
        Inheritance inherited(start.input_from_nothing ? nothing.value : GetStdHandle(STD_INPUT_HANDLE),
                              start.output_file.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : output.value,
                              start.output_file.empty() ? GetStdHandle(STD_ERROR_HANDLE) : output.value);
        why_not = create_in_the_job(line, start, environment, inherited, process);
    }
    if (!why_not.empty()) {
        run.why_not = start.program + ": " + why_not;
        return run;
    }
    CloseHandle(process.hThread);
    run.started = true;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    run.status = static_cast<int>(status);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace platform
