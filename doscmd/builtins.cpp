// The commands that the interpreter carries out itself (builtins.h). Their
// messages are DOS's own short lines on standard output; none of them stops
// the batch. A file with the read-only mark is kept: "del" does not remove it,
// and "copy" and "move" do not replace it; each says "Access denied" for it and
// goes on with the other names. Deviations from DOS: "del" of a directory is
// refused rather than emptying it, "del *.*" asks no question, "move" prints
// nothing when it succeeds, "copy" and "move" take cmd.exe's /Y and /-Y but
// never ask before they replace a file, and "cd" takes the rest of its line as
// cmd.exe does.
#include "doscmd/builtins.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/dos_path.h"
#include "doscmd/command_line.h"
#include "doscmd/console.h"
#include "doscmd/dos_paths.h"

namespace doscmd {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> switches) {
    for (const char* known : switches) {
        if (strcasecmp(word.c_str(), known) == 0) return true;
    }
    return false;
}

// The words after a command's name, with host separators, less the switches
// that the command takes; each is looked up by the DOS name rule where it is
// used.
std::vector<std::string> paths(const std::string& rest, std::initializer_list<const char*> switches = {}) {
    std::vector<std::string> names;
    for (const Word& word : split_words(rest)) {
        if (!is_one_of(word.text, switches)) names.push_back(platform::host_separators(word.text));
    }
    return names;
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory_entry(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The read-only mark of a DOS file is a regular file with no write permission
// at all, the rule of the system's own file layer (platform/file_posix.cpp).
// DOS refuses to delete or replace such a file, and so does root here, for
// whom the permissions stop neither.
bool is_marked_read_only(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

bool has_read_only_mark(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && is_marked_read_only(st);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The regular files that a wildcard names, or every regular file of a directory.
std::vector<std::string> files_of(const std::string& path) {
    bool whole_dir = !has_wildcard(path);
    std::string dir = whole_dir ? path : dir_part(path);
    std::vector<std::string> files;
    for (const std::string& name : matching_names(dir, whole_dir ? "*" : name_part(path))) {
        std::string file = join(dir, name);
        if (is_regular_file(file)) files.push_back(file);
    }
    return files;
}

// Copies the bytes of `from` exactly, and its permissions with them: the
// install script copies the stage programs, which must stay runnable.
const char* copy_bytes(const std::string& from, const std::string& to, bool append) {
    int in = open(from.c_str(), O_RDONLY);
    if (in < 0) return "File not found";
    struct stat source, target;
    fstat(in, &source);
    const char* refused = nullptr;
    if (stat(to.c_str(), &target) == 0) {
        bool itself = target.st_dev == source.st_dev && target.st_ino == source.st_ino;
        if (itself) refused = "File cannot be copied onto itself";
        else if (is_marked_read_only(target)) refused = "Access denied";
    }
    if (refused) {
        close(in);
        return refused;
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666);
    if (out < 0) {
        int error = errno;
        close(in);
        return error == ENOENT || error == ENOTDIR ? "Invalid directory" : "Access denied";
    }
    if (!append) fchmod(out, source.st_mode & 0777);
    const char* error = nullptr;
    char block[65536];
    while (!error) {
        ssize_t got = read(in, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            if (errno != EINTR) error = "Read fault";
            continue;
        }
        for (ssize_t done = 0; done < got && !error;) {
            ssize_t wrote = write(out, block + done, static_cast<std::size_t>(got - done));
            if (wrote > 0) done += wrote;
            else if (errno != EINTR) error = "Insufficient disk space";
        }
    }
    if (close(out) != 0 && !error) error = "Insufficient disk space";
    close(in);
    return error;
}

// The directory is the whole rest of the line, as cmd.exe takes it, so that
// a BBS path with blanks in it names one directory.
void cd(Session&, const std::string& rest) {
    std::string name = one_word(rest);
    if (name.empty()) {
        char here[4096];
        say(getcwd(here, sizeof here) ? here : "");
    } else if (chdir(platform::host_path(name).c_str()) != 0) {
        say("Invalid directory");
    }
}

void copy(Session&, const std::string& rest) {
    std::vector<std::string> names = paths(rest, {"/Y", "/-Y", "/B", "/A", "/V"});
    if (names.empty()) return say("Required parameter missing");
    if (names.size() > 2) return say("Too many parameters");
    std::string source = platform::host_path(without_trailing_slash(names[0]));
    std::string target = names.size() > 1 ? platform::host_path(names[1]) : "";
    bool listed = has_wildcard(source) || is_directory(source);
    std::vector<std::string> sources = listed ? files_of(source) : std::vector<std::string>{source};
    bool into_dir = target.empty() || is_directory(target);
    int count = 0;
    if (sources.empty() || (!listed && !is_regular_file(source))) {
        say("File not found");
        sources.clear();
    }
    // Several files to one file name join into that file, as DOS does.
    for (const std::string& from : sources) {
        if (listed) say(name_part(from));
        std::string to = into_dir ? platform::host_path(join(target, name_part(from))) : target;
        if (const char* error = copy_bytes(from, to, !into_dir && count > 0)) say(error);
        else if (into_dir || count == 0) ++count;
    }
    say("        " + std::to_string(count) + " file(s) copied");
}

void del(Session&, const std::string& rest) {
    std::vector<std::string> names = paths(rest);
    if (names.empty()) return say("Required parameter missing");
    for (const std::string& name : names) {
        std::string path = platform::host_path(name);
        std::vector<std::string> files;
        if (has_wildcard(path)) files = files_of(path);
        else if (exists(path)) files.push_back(path);
        if (files.empty()) say("File not found");
        for (const std::string& file : files) {
            if (is_directory_entry(file) || has_read_only_mark(file) || unlink(file.c_str()) != 0) say("Access denied");
        }
    }
}

const char* move_one(const std::string& from, const std::string& to) {
    // rename() replaces a file whatever its permissions; a DOS move keeps a
    // file with the read-only mark.
    if (has_read_only_mark(to) && !same_file(from, to)) return "Access denied";
    if (rename(from.c_str(), to.c_str()) == 0) return nullptr;
    int error = errno;
    if (error == EXDEV && is_regular_file(from)) {
        if (const char* copy_error = copy_bytes(from, to, false)) return copy_error;
        unlink(from.c_str());
        return nullptr;
    }
    return error == ENOENT || error == ENOTDIR ? "Invalid directory" : "Access denied";
}

void move(Session&, const std::string& rest) {
    std::vector<std::string> names = paths(rest, {"/Y", "/-Y"});
    if (names.size() < 2) return say("Required parameter missing");
    if (names.size() > 2) return say("Too many parameters");
    std::string source = platform::host_path(without_trailing_slash(names[0]));
    std::string target = platform::host_path(names[1]);
    std::vector<std::string> sources;
    if (has_wildcard(source)) sources = files_of(source);
    else if (exists(source)) sources.push_back(source);
    if (sources.empty()) return say("File not found");
    bool into_dir = is_directory(target);
    if (!into_dir && sources.size() > 1) return say("Cannot move multiple files to a single file");
    for (const std::string& from : sources) {
        std::string to = into_dir ? platform::host_path(join(target, name_part(from))) : target;
        if (const char* error = move_one(from, to)) say(error);
    }
}

void ren(Session&, const std::string& rest) {
    std::vector<std::string> names = paths(rest);
    if (names.size() < 2) return say("Required parameter missing");
    if (names.size() > 2) return say("Too many parameters");
    if (names[1].find('/') != std::string::npos || names[1].empty()) return say("Invalid parameter");
    std::string source = platform::host_path(without_trailing_slash(names[0]));
    std::string dir = dir_part(source);
    std::vector<std::string> sources;
    if (has_wildcard(source)) {
        for (const std::string& name : matching_names(dir, name_part(source))) sources.push_back(join(dir, name));
    } else if (exists(source)) {
        sources.push_back(source);
    }
    if (sources.empty()) return say("Duplicate file name or file not found");
    for (const std::string& from : sources) {
        std::string new_name = has_wildcard(names[1]) ? apply_template(names[1], name_part(from)) : names[1];
        std::string to = join(dir, new_name);
        // DOS names differ only beyond case; a new name that is only a new case of the old one is fine.
        std::string present = platform::host_path(to);
        if (exists(present) && !same_file(present, from)) say("Duplicate file name or file not found");
        else if (rename(from.c_str(), to.c_str()) != 0) say("Access denied");
    }
}

void md(Session&, const std::string& rest) {
    std::vector<std::string> names = paths(rest);
    if (names.empty()) return say("Required parameter missing");
    for (const std::string& name : names) {
        if (mkdir(platform::host_path(name).c_str(), 0777) != 0) say("Unable to create directory");
    }
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void echo(Session& session, const std::string& rest) {
    // "echo." and its kin print what follows as it stands, even nothing at all.
    if (!rest.empty() && !is_blank(rest[0])) return say(rest.substr(1));
    std::string text = rest.empty() ? "" : rest.substr(1);
    std::string word = trimmed(text);
    if (word.empty()) say(session.echo_on ? "ECHO is on" : "ECHO is off");
    else if (strcasecmp(word.c_str(), "off") == 0) session.echo_on = false;
    else if (strcasecmp(word.c_str(), "on") == 0) session.echo_on = true;
    else say(text);
}

void pause(Session&, const std::string&) {
    show("Press any key to continue . . .");
    wait_for_key();
    say("");
}

void cls(Session&, const std::string&) { clear_screen(); }

void rem(Session&, const std::string&) {}

struct Entry {
    const char* name;
    Builtin command;
};

const Entry builtins[] = {
    {"cd", cd},     {"chdir", cd},      {"copy", copy}, {"del", del},     {"erase", del},
    {"move", move}, {"rename", ren},    {"ren", ren},   {"mkdir", md},    {"md", md},
    {"echo", echo}, {"pause", pause},   {"cls", cls},   {"rem", rem},
};

}  // namespace

bool find_builtin(const std::string& line, Builtin& command, std::string& rest) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    for (const Entry& entry : builtins) {
        std::size_t end = start + std::strlen(entry.name);
        if (end > line.size() || strncasecmp(line.c_str() + start, entry.name, end - start) != 0) continue;
        if (end < line.size() && !std::strchr(" \t.\\/", line[end])) continue;
        command = entry.command;
        rest = line.substr(end);
        return true;
    }
    return false;
}

}  // namespace doscmd
