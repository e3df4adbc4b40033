// A stand-in program for the doscmd tests. Every run appends one line to the
// file named by PROBE_LOG: "argv[0]|current directory|arg1|arg2...". By its
// file name it also plays a part: "syncedit" leaves a message in input.msg,
// "orvcopy" appends input.msg to i.msg, "orvmotto" appends a tagline to i.msg,
// "reader" logs what it can read of standard input, "failer" exits with 7.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

static void append(const char* path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

int main(int argc, char** argv) {
    std::string self = argv[0];
    std::string name = self.substr(self.rfind('/') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char here[4096];
    std::string line = self + "|" + (getcwd(here, sizeof here) ? here : "?");
    for (int i = 1; i < argc; ++i) {
        line += '|';
        line += argv[i];
    }
    if (name == "reader") {
        std::string input((std::istreambuf_iterator<char>(std::cin.rdbuf())), std::istreambuf_iterator<char>());
        line += "|stdin:" + input;
    }
    if (const char* log = std::getenv("PROBE_LOG")) append(log, line + "\n");

    if (name == "syncedit") append("input.msg", "Caller's message\r\n");
    if (name == "orvcopy") {
        std::ifstream message("input.msg", std::ios::binary);
        append("i.msg", std::string((std::istreambuf_iterator<char>(message)), std::istreambuf_iterator<char>()));
    }
    if (name == "orvmotto") append("i.msg", "\r\n... a tagline\r\n");
    return name == "failer" ? 7 : 0;
}
