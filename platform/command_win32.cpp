// The command interpreter on Win32 hosts (command.h): the command line
// "COMSPEC /C command", with the program's own console and standard handles.
#include "platform/command.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

// cmd.exe joins commands with & and |, redirects with < and >, escapes with
// ^ and expands %NAME% on a command line and in a batch line.
const std::string_view special_in_commands = "&|<>^%";

namespace {

std::string last_error_text() {
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(GetLastError());
}

void let_children_inherit(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

}  // namespace

std::vector<std::string> extensions_run_by_name() {
    const char* pathext = std::getenv("PATHEXT");
    std::string names = pathext ? pathext : "";
    std::vector<std::string> extensions;
    for (std::size_t start = 0; start <= names.size();) {
        std::size_t end = std::min(names.find(';', start), names.size());
        std::string extension = names.substr(start, end - start);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!extension.empty()) extensions.push_back(extension);
        start = end + 1;
    }
    return extensions;
}

CommandRun run_command_line(const std::string& command) {
    const char* comspec = std::getenv("COMSPEC");
    std::string interpreter = comspec && *comspec ? comspec : "\\COMMAND.COM";
    std::string line = interpreter.find(' ') == std::string::npos ? interpreter : "\"" + interpreter + "\"";
    line += " /C " + command;

    let_children_inherit(STD_INPUT_HANDLE);
    let_children_inherit(STD_OUTPUT_HANDLE);
    let_children_inherit(STD_ERROR_HANDLE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    CommandRun run;
    if (!CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        run.why_not = interpreter + ": " + last_error_text();
        return run;
    }
    run.started = true;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace platform
