// DOS names on a POSIX file system (dos_paths.h).
#include "doscmd/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_path.h"

namespace doscmd {

std::string dir_part(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_part(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool has_wildcard(const std::string& path) { return name_part(path).find_first_of("*?") != std::string::npos; }

static bool glob(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (glob(pattern + 1, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*pattern != '?' && platform::folded(*pattern) != platform::folded(*name)) return false;
    }
    return !*name;
}

// Name and extension, split at the last dot; a name without a dot has an empty extension.
static std::pair<std::string, std::string> split_extension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
    if (pattern.find('.') == std::string::npos) return glob(pattern.c_str(), name.c_str());
    auto [pattern_base, pattern_ext] = split_extension(pattern);
    auto [base, ext] = split_extension(name);
    return glob(pattern_base.c_str(), base.c_str()) && glob(pattern_ext.c_str(), ext.c_str());
}

std::vector<std::string> matching_names(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names = names_in(dir);
    std::erase_if(names, [&](const std::string& name) { return !wildcard_match(pattern, name); });
    return names;
}

// One part of a rename template: ? takes the character at its place, * the rest.
static std::string fill(const std::string& templ, const std::string& source) {
    std::string out;
    std::size_t at = 0;
    for (char c : templ) {
        if (c == '*') {
            if (at < source.size()) out += source.substr(at);
            at = source.size();
        } else {
            if (c != '?') out += c;
            else if (at < source.size()) out += source[at];
            ++at;
        }
    }
    return out;
}

std::string apply_template(const std::string& templ, const std::string& name) {
    if (templ.find('.') == std::string::npos) return fill(templ, name);
    auto [templ_base, templ_ext] = split_extension(templ);
    auto [base, ext] = split_extension(name);
    std::string new_ext = fill(templ_ext, ext);
    return fill(templ_base, base) + (new_ext.empty() ? "" : "." + new_ext);
}

}  // namespace doscmd
