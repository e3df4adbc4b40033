// The names a stage builds: joining, and which user names are plain file names.
#include <gtest/gtest.h>

#include "common/names.h"
#include "platform/dos_device_names.h"

namespace {

// Rejected names sit beside close neighbours that pass. "..." is an ordinary name while ".." is
// the parent directory, and blanks or inner dots are fine, but a slash, a backslash or the colon
// after a drive letter would lead out of the directory.
TEST(PlainFileName, AcceptsOneNameInADirectoryOnly) {
    struct Case {
        std::string_view name;
        bool plain;
    } cases[] = {
        {"Bob", true},
        {"Ada Lovell", true},
        {"  trailing blanks  ", true},
        {"name.with.dots", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\orvand.cfg", false},
        {"../../etc/passwd", false},
        {"sub/dir", false},
        {"C:CONFIG", false},
        {"a\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_plain_file_name(c.name), c.plain) << c.name;
}

// A signature file is the user name plus an extension. With none added, a user called "Ada
// Lovell.ans" would get the very file that holds the colour signature of "Ada Lovell", so names
// ending in ".ans" in any case lose the plain form. They keep the colour one, which becomes "Ada
// Lovell.ans.ans".
TEST(SignatureName, ThePlainSignatureIsNeverAnotherCallersColourOne) {
    struct Case {
        std::string_view user_name;
        bool colour, plain;  // may name the signature with ".ans", without extension
    } cases[] = {
        {"Ada Lovell", true, true},
        {"Ada Lovell.ans", true, false},
        {"Ada Lovell.ANS", true, false},
        {"ADA LOVELL.aNs", true, false},
        {".ans", true, false},
        {"ans", true, true},
        {"Ada Lovell.ans ", true, true},  // the host decides what the tail blank means
        {"Ada Lovell.an", true, true},
        {"Ada Lovell.asc", true, true},
        {"Ada Lovell.ans.txt", true, true},
        {"i.msg", true, true},
        {"", false, false},
        {"..", false, false},
        {"..\\x.ans", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(may_name_signature(c.user_name, colour_signature_extension), c.colour) << c.user_name;
        EXPECT_EQ(may_name_signature(c.user_name, ""), c.plain) << c.user_name;
    }
}

TEST(JoinName, PutsThePartsTogetherUnchanged) {
    static FileName name;
    // Parts are not normalised: the directory's own backslash and the separator both stay, as does
    // the blank after "Bob".
    EXPECT_STREQ(join_name(name, {"C:\\SIGS\\", "\\", "Bob ", ".ans"}), "C:\\SIGS\\\\Bob .ans");
    // The same buffer is reused, so nothing of the longer first result may remain.
    EXPECT_STREQ(join_name(name, {"", "\\", "x"}), "\\x");
}

// Only the last path component counts, after either kind of slash, and only up to its dot, less
// blanks: "AUX .ans" is AUX. The rest must match whole, so COM1 is a device but COM10 and NULL are
// not.
TEST(DosDeviceNames, AreKnownInAnyCaseWithAnyExtension) {
    struct Case {
        std::string_view name;
        bool device;
    } cases[] = {
        {"CON", true},          {"sigs\\con", true},   {"sigs\\Nul.ans", true}, {"C:\\x\\COM1", true},
        {"sigs\\lpt9.txt", true}, {"AUX .ans", true},   {"prn", true},          {"sigs/CONOUT$", true},
        {"Con Rad", false},     {"Conrad", false},       {"COM0", false},        {"COM10", false},
        {"sigs\\NULL", false},  {"LPT", false},          {"", false},            {"Bob.ans", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::names_dos_device(c.name), c.device) << c.name;
}

}  // namespace
