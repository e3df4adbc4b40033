// A command interpreter for the installer's tests: it writes down how it was
// started and does the little that the installer asks of it, "mkdir DIR"
// and "del FILE" on one plain path, printing a DOS-style message when that
// fails. The record goes to the file named by ORV_COMMAND_LOG: per start
// the number of arguments, then each argument on a line of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_path.h"

int main(int argc, char** argv) {
    if (const char* log_name = std::getenv("ORV_COMMAND_LOG")) {
        if (FILE* log = std::fopen(log_name, "ab")) {
            std::fprintf(log, "%d\n", argc - 1);
            for (int i = 1; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
            std::fclose(log);
        }
    }
    if (argc != 3 || std::string(argv[1]) != "/C") return 0;
    std::string command = argv[2];
    // Names reach the host as they reach the system's own programs.
    using platform::host_path;
    if (command.rfind("mkdir ", 0) == 0) {
        if (mkdir(host_path(command.substr(6)).c_str(), 0777) != 0) std::printf("Unable to create directory\r\n");
    } else if (command.rfind("del ", 0) == 0) {
        if (unlink(host_path(command.substr(4)).c_str()) != 0) std::printf("File not found\r\n");
    }
    return 0;
}
