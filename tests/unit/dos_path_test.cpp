// How DOS names reach the POSIX host (platform/dos_path.h): "\" as the
// separator, and parts that do not exist as spelt looked up in their
// directory without regard to case, over a real temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos_path.h"
#include "tests/support/harness.h"

namespace {

TEST(DosPath, TakesTheOneNameOnDiskThatTheDosNameMeans) {
    harness::TempDir dir;
    for (const char* sub : {"sigs", "SBBS", "TWINS", "Twins", "a\\b"}) mkdir((dir / sub).c_str(), 0755);
    for (const char* file : {"sigs/Ada Lovell.ans", "sigs/Ada Lovell", "sigs/ADA", "sigs/ada", "sigs/Bob",
                             "sigs/J\xc3\xb6rg", "sigs/j\x94rg", "TWINS/x", "Twins/x", "SBBS/chain.txt"})
        harness::write_file(dir / file, "");
    const std::string top = dir.path();
    struct Case {
        const char* dos;
        const char* host;  // under the temporary directory
    } cases[] = {
        {"\\sigs\\Ada Lovell.ans", "/sigs/Ada Lovell.ans"},   // spelt as on disk
        {"\\SIGS\\ADA LOVELL.ANS", "/sigs/Ada Lovell.ans"},   // every part in another case
        {"\\sigs\\ada lovell", "/sigs/Ada Lovell"},
        {"/Sigs/bOB", "/sigs/Bob"},                           // "/" is a separator too
        {"\\sbbs\\CHAIN.TXT", "/SBBS/chain.txt"},
        {"\\sigs\\ADA", "/sigs/ADA"},                         // the exact name wins over its twin
        {"\\sigs\\ada", "/sigs/ada"},
        {"\\sigs\\Ada", "/sigs/Ada"},                         // twins and none exact: neither is taken
        {"\\twins\\x", "/twins/x"},                           // nor a twin directory's file
        {"\\sigs\\i.msg", "/sigs/i.msg"},                     // a new file keeps the spelling given
        {"\\NOSUCH\\BOB", "/NOSUCH/BOB"},                     // nothing after a missing part is looked up
        {"\\sigs\\Ada Lovell ", "/sigs/Ada Lovell "},         // a trailing blank is part of the name
        {"\\sigs\\Ada Lovell.", "/sigs/Ada Lovell."},
        {"\\sigs\\..\\SIGS\\bob", "/sigs/../sigs/Bob"},
        {"\\sigs\\\\BOB", "/sigs//Bob"},                      // two separators in a row stay two
        {"\\sigs\\J\xc3\x96RG", "/sigs/J\xc3\x96RG"},        // only A to Z fold: not an UTF-8 \xc3\xb6
        {"\\sigs\\J\x94RG", "/sigs/j\x94rg"},                 // other bytes match only as they are
        {"\\a\\b", "/a/b"},                                   // "\" is never part of a name
    };
    for (const Case& c : cases) {
        char path[platform::host_path_room];
        ASSERT_TRUE(platform::host_path((top + c.dos).c_str(), path, sizeof path)) << c.dos;
        EXPECT_EQ(std::string(path), top + c.host) << c.dos;
        EXPECT_EQ(platform::host_path(top + c.dos), top + c.host) << c.dos;
    }
}

TEST(DosPath, RelativeNamesAreLookedUpFromTheCurrentDirectory) {
    harness::TempDir dir;
    mkdir((dir / "sigs").c_str(), 0755);
    harness::write_file(dir / "sigs/Bob", "");
    char here[platform::host_path_room];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string found = platform::host_path("SIGS\\BOB");
    std::string kept = platform::host_path("sigs\\new");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(found, "sigs/Bob");
    EXPECT_EQ(kept, "sigs/new");
}

TEST(DosPath, ANameThatDoesNotFitIsRefused) {
    const std::string longest(platform::host_path_room - 1, 'x');
    char path[platform::host_path_room];
    EXPECT_TRUE(platform::host_path(longest.c_str(), path, sizeof path));
    EXPECT_FALSE(platform::host_path((longest + "x").c_str(), path, sizeof path));
    EXPECT_FALSE(platform::host_path("abc", path, 3));
}

TEST(DosPath, SeparatorsAloneForWordsHandedOn) {
    EXPECT_EQ(platform::host_separators("C:\\SBBS\\node1\\"), "C:/SBBS/node1/");
    EXPECT_EQ(platform::host_separators("p2"), "p2");
}

TEST(DosPath, CaseFoldsTheLettersAToZOnly) {
    struct Case {
        std::string_view a, b;
        bool same;
    } cases[] = {
        {"Ada Lovell.ANS", "ada lovell.ans", true}, {"i.msg", "I.MSG", true}, {"", "", true},
        {"Ada", "Ada ", false}, {"\x94", "\x99", false},  {"@[`{", "@[`{", true},
        {"@", "`", false},      {"[", "{", false},        {"\xc3\xb6", "\xc3\x96", false},
        {"AZ", "az", true},     {"za", "ZA", true},       {"LIZ", "Liz", true},  // both ends of the range
    };
    for (const Case& c : cases) EXPECT_EQ(platform::same_in_any_case(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
