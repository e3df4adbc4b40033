// The release packages, made by CPack from the native tree (.tar.gz) and the
// Win32 tree (.zip): each holds exactly its layout, under one folder named
// as the archive; the texts are the sources' own, CR LF in the Windows one;
// the manual pages format without a warning and name every option that
// their program's usage text names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/guide.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

using harness::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string source_dir = ORV_SOURCE_DIR;

struct Archive {
    std::string name;
    std::string tree;                  // the build tree that CPack packs
    std::string extension;             // of the archive CPack makes
    std::set<std::string> files;       // every file, below the top folder
    std::set<std::string> programs;    // files that must be executable
    std::string guide;                 // the sysop's guide's name in the archive
    bool crlf_guide;                   // the guide's line ends made CR LF
};

// The programs of install/: the installer, the node runner, the signature
// door and the stages.
const std::vector<std::string> installed = [] {
    std::vector<std::string> programs = {"orvinst", "orvnode", "orvsig"};
    for (const std::string& stage : stage_files::stage_programs()) programs.push_back(stage);
    return programs;
}();

Archive linux_archive() {
    Archive a{"Linux", ORV_NATIVE_TREE, ".tar.gz", {}, {}, "sysop-guide.txt", false};
    for (const std::string& p : installed) a.programs.insert("install/" + p);
    a.programs.insert("install/doscmd");
    a.programs.insert("tools/orvcheck");
    a.programs.insert("tools/orvview");
    a.files = a.programs;
    a.files.insert({"install/taglines.orv", "install/orvedit.js", "sysop-guide.txt", "share/man/man1/orvinst.1",
                    "share/man/man1/orvcheck.1", "share/man/man1/orvview.1", "share/man/man1/doscmd.1",
                    "share/man/man1/orvnode.1", "share/man/man1/orvsig.1"});
    return a;
}

Archive windows_archive() {
    Archive a{"Windows", ORV_WIN32_TREE, ".zip", {}, {}, "sysop-guide.txt", true};
    for (const std::string& p : installed) a.files.insert("install/" + p + ".exe");
    a.files.insert({"install/taglines.orv", "install/orvedit.js", "tools/orvcheck.exe", "tools/orvview.exe", "sysop-guide.txt"});
    return a;
}

std::vector<Archive> archives() {
    std::vector<Archive> all = {linux_archive()};
    if (!std::string(ORV_WIN32_TREE).empty()) all.push_back(windows_archive());
    return all;
}

// One archive packed by CPack and unpacked, kept for every test of the run.
// The tree is installed and CPack packs what it installed: the package
// target would build the tree first, which is the build's job, not a test's.
// Both run under the most careless umask, 000: the archive's modes must not
// depend on the packer's.
struct Unpacked {
    TempDir installed;
    TempDir packed;
    TempDir unpacked;
    std::string archive_file;          // the archive's file name
    std::string top;                   // the one folder everything lies in
    std::map<std::string, std::string> files;   // below `top`, with bytes
    std::string listing;               // the archive's entries, as `tar tv` lists them
};

// Runs `argv` with the umask 000 that it inherits.
harness::RunResult run_without_umask(const std::vector<std::string>& argv) {
    mode_t saved = umask(0);
    harness::RunResult result = harness::run(argv, {});
    umask(saved);
    return result;
}

const Unpacked& unpack(const Archive& archive) {
    static std::map<std::string, std::unique_ptr<Unpacked>> done;
    std::unique_ptr<Unpacked>& u = done[archive.name];
    if (u) return *u;
    u = std::make_unique<Unpacked>();
    harness::RunResult install = run_without_umask({"cmake", "--install", archive.tree, "--prefix", u->installed.path()});
    EXPECT_EQ(install.status, 0) << install.out << install.err;
    harness::RunResult pack = run_without_umask({"cpack", "--config", archive.tree + "/CPackConfig.cmake", "-B",
                                                 u->packed.path(), "-D", "CPACK_INSTALL_CMAKE_PROJECTS=", "-D",
                                                 "CPACK_INSTALLED_DIRECTORIES=" + u->installed.path() + ";."});
    EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
    for (const auto& entry : fs::directory_iterator(u->packed.path())) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(archive.extension)) {
            EXPECT_EQ(u->archive_file, "") << "a second archive: " << name;
            u->archive_file = name;
        }
    }
    EXPECT_NE(u->archive_file, "") << "no " << archive.extension << " archive made: " << pack.out;
    if (u->archive_file.empty()) return *u;
    harness::RunOptions in_unpacked;
    in_unpacked.dir = u->unpacked.path();
    harness::RunResult untar = harness::run({"cmake", "-E", "tar", "xf", u->packed / u->archive_file}, in_unpacked);
    EXPECT_EQ(untar.status, 0) << untar.err;
    harness::RunResult list = harness::run({"cmake", "-E", "tar", "tvf", u->packed / u->archive_file}, {});
    EXPECT_EQ(list.status, 0) << list.err;
    u->listing = list.out;
    for (const auto& [path, bytes] : harness::snapshot(u->unpacked.path())) {
        std::string top = path.substr(0, path.find('/'));
        if (u->top.empty()) u->top = top;
        EXPECT_EQ(top, u->top) << "outside the top folder: " << path;
        u->files[path.substr(top.size() + 1)] = bytes;
    }
    return *u;
}

bool has_crlf_line_ends(const std::string& text) {
    if (text.empty() || !text.ends_with("\r\n")) return false;
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        if (i == 0 || text[i - 1] != '\r') return false;
    return true;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void PrintTo(const Archive& archive, std::ostream* os) { *os << archive.name; }

class Package : public testing::TestWithParam<Archive> {};

TEST_P(Package, HoldsExactlyItsLayoutUnderOneFolder) {
    const Archive& archive = GetParam();
    const Unpacked& u = unpack(archive);
    std::set<std::string> names;
    for (const auto& [name, bytes] : u.files) names.insert(name);
    EXPECT_EQ(names, archive.files);
    EXPECT_EQ(u.top + archive.extension, u.archive_file);
    EXPECT_TRUE(u.top.starts_with("orvandel-" ORV_VERSION "-")) << u.top;
    for (const std::string& program : archive.programs) {
        struct stat st;
        ASSERT_EQ(stat((u.unpacked / (u.top + "/" + program)).c_str(), &st), 0) << program;
        EXPECT_TRUE(st.st_mode & S_IXUSR) << program << " is not executable";
    }
}

// Whoever unpacks the archive as root keeps its modes: a folder that others
// may write to lets them put a program of the wrapper's names into install/.
TEST_P(Package, FoldersAndFilesWritableByTheOwnerAlone) {
    const Archive& archive = GetParam();
    const Unpacked& u = unpack(archive);
    std::size_t folders = 0, files = 0;
    for (std::size_t at = 0, end; at < u.listing.size(); at = end + 1) {
        end = u.listing.find('\n', at);
        if (end == std::string::npos) end = u.listing.size();
        std::string entry = u.listing.substr(at, end - at);
        if (entry.empty()) continue;
        std::string mode = entry.substr(0, 10), name = entry.substr(entry.rfind(' ') + 1);
        std::string below_top = name.substr(name.find('/') + 1);
        if (mode[0] == 'd') {
            ++folders;
            EXPECT_EQ(mode, "drwxr-xr-x") << name;
        } else {
            ++files;
            bool program = archive.programs.count(below_top) || below_top.ends_with(".exe");
            bool text = below_top.ends_with(".orv") || below_top.ends_with(".txt") || below_top.ends_with(".1");
            EXPECT_TRUE(mode == "-rw-r--r--" || mode == "-rwxr-xr-x") << mode << " " << name;
            if (program) {
                EXPECT_EQ(mode, "-rwxr-xr-x") << name;
            }
            if (text) {
                EXPECT_EQ(mode, "-rw-r--r--") << name;
            }
        }
    }
    EXPECT_GE(folders, 2u) << u.listing;
    EXPECT_GE(files, archive.files.size()) << u.listing;
}

TEST_P(Package, TextsAreTheSourcesOwn) {
    const Archive& archive = GetParam();
    const Unpacked& u = unpack(archive);
    ASSERT_TRUE(u.files.count("install/taglines.orv"));
    const std::string& taglines = u.files.at("install/taglines.orv");
    EXPECT_EQ(taglines, harness::read_file(source_dir + "/samples/taglines.orv"));
    EXPECT_TRUE(has_crlf_line_ends(taglines));
    ASSERT_TRUE(u.files.count("install/orvedit.js"));
    EXPECT_EQ(u.files.at("install/orvedit.js"), harness::read_file(source_dir + "/modules/orvedit.js"));
    ASSERT_TRUE(u.files.count(archive.guide));
    const std::string& shipped = u.files.at(archive.guide);
    std::string source = harness::read_file(guide::path());
    std::string expected = archive.crlf_guide ? with_crlf(source) : source;
    auto [got_end, expected_end] = std::mismatch(shipped.begin(), shipped.end(), expected.begin(), expected.end());
    EXPECT_TRUE(shipped == expected) << archive.guide << " differs from the guide from byte "
                                     << (got_end - shipped.begin()) << " on (" << shipped.size() << " bytes, expected "
                                     << expected.size() << "); a tree built before the guide changed?";
    if (archive.crlf_guide) {
        EXPECT_TRUE(has_crlf_line_ends(shipped));
    }
}

// Each program is packed stripped of its symbol table, so smaller than the
// build tree's own, which the tests run and which keeps its symbols.
TEST_P(Package, ProgramsArePackedWithoutTheirSymbols) {
    const Archive& archive = GetParam();
    const Unpacked& u = unpack(archive);
    int programs = 0;
    for (const auto& [name, bytes] : u.files) {
        std::string built = archive.tree + "/bin/" + fs::path(name).filename().string();
        if (!name.starts_with("install/") && !name.starts_with("tools/")) continue;
        if (!fs::is_regular_file(built)) continue;
        ++programs;
        EXPECT_LT(bytes.size(), fs::file_size(built)) << name << " is packed with its symbols";
    }
    EXPECT_GT(programs, 0) << "no program of the tree's bin folder in the archive";
}

INSTANTIATE_TEST_SUITE_P(Archive, Package, testing::ValuesIn(archives()),
                         [](const testing::TestParamInfo<Archive>& info) { return info.param.name; });

// The pages as packed: groff finds nothing to warn about, the header carries
// the release's version, and every --option of the packed program's usage
// text is there.
struct Page {
    std::string program;
    std::vector<std::string> usage_args;   // what shows the usage text; none: no usage text
};

void PrintTo(const Page& page, std::ostream* os) { *os << page.program; }

class ManPage : public testing::TestWithParam<Page> {};

TEST_P(ManPage, FormatsCleanlyAndNamesEveryOption) {
    const Page& page = GetParam();
    const Unpacked& u = unpack(linux_archive());
    std::string file = u.unpacked / (u.top + "/share/man/man1/" + page.program + ".1");
    ASSERT_TRUE(harness::exists(file));
    harness::RunResult shown = harness::run({"groff", "-man", "-Tutf8", "-ww", file}, {});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "") << "groff warns";
    harness::RunResult plain = harness::run({"groff", "-man", "-Tascii", "-P-c", "-P-b", "-P-u", file}, {});
    EXPECT_NE(plain.out.find("Orvandel " ORV_VERSION), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find(page.program + " -"), std::string::npos) << "no NAME line";
    if (page.usage_args.empty()) return;
    std::string folder = page.program == "doscmd" || page.program == "orvsig" ? "/install/" : "/tools/";
    std::vector<std::string> argv = {u.unpacked / (u.top + folder + page.program)};
    argv.insert(argv.end(), page.usage_args.begin(), page.usage_args.end());
    harness::RunResult usage = harness::run(argv, {});
    std::string text = usage.out + usage.err;
    std::regex option("--[a-z]+");
    int options = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it, ++options)
        EXPECT_NE(plain.out.find(it->str()), std::string::npos) << page.program << ".1 lacks " << it->str();
    EXPECT_GT(options, 0) << "no option in the usage text: " << text;
}

// The whitespace-separated words of a text.
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The text after the first `from` up to the next `to`; empty without a `from`.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos) return "";
    start += from.size();
    return text.substr(start, text.find(to, start) - start);
}

// orvcheck's page and its usage text are made from its one table of rules:
// the packed page, as groff shows it, says what the usage text says, rule
// for rule, and gives the same exit statuses. Lines as long as a paragraph,
// so that no word is broken.
TEST(ManPageOfOrvcheck, SaysWhatItsUsageSays) {
    const Unpacked& u = unpack(linux_archive());
    std::string file = u.unpacked / (u.top + "/share/man/man1/orvcheck.1");
    harness::RunResult page =
        harness::run({"groff", "-man", "-Tascii", "-P-c", "-P-b", "-P-u", "-rLL=4000n", "-rHY=0", file}, {});
    ASSERT_EQ(page.status, 0) << page.err;
    harness::RunResult usage = harness::run({u.unpacked / (u.top + "/tools/orvcheck"), "--help"}, {});
    ASSERT_EQ(usage.status, 0);
    std::vector<std::string> rules = words_of(between(usage.out, "exec directory:\n", "\nExit status:"));
    EXPECT_GT(rules.size(), 100u) << usage.out;
    EXPECT_EQ(words_of(between(page.out, "--help lists them:", "\nOPTIONS")), rules) << page.out;
    std::vector<std::string> statuses = words_of(between(usage.out, "\nExit status:", "\n\n"));
    EXPECT_GT(statuses.size(), 10u) << usage.out;
    EXPECT_EQ(words_of(between(page.out, "\nEXIT STATUS", "\nSEE ALSO")), statuses) << page.out;
}

INSTANTIATE_TEST_SUITE_P(Program, ManPage,
                         testing::Values(Page{"orvinst", {}}, Page{"orvcheck", {"--help"}}, Page{"orvview", {"--help"}},
                                         Page{"doscmd", {}}, Page{"orvnode", {}},
                                         Page{"orvsig", {"--help"}}),
                         [](const testing::TestParamInfo<Page>& info) { return info.param.program; });

}  // namespace
