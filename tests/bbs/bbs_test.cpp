// The editor set-up of the sysop's guide, run the way the BBS runs it: the BBS
// stand-in (editor_call.h) expands the guide's command line, writes the drop
// file as the BBS on that host does and takes the message back from the
// BBS's own message file, on an installed sample BBS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/bbs/editor_call.h"
#include "tests/support/guide.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

using harness::read_file;
using harness::TempDir;
using harness::visible;
using sample_bbs::expect_body_and_tagline;
using sample_bbs::sample;
using sample_bbs::sample_path;

namespace {

namespace fs = std::filesystem;

TEST(EditorSettings, TheGuideGivesTheCommandLinesThatTheTestsRun) {
    std::string section = guide::section(bbs::guide_section);
    ASSERT_FALSE(section.empty()) << guide::path() << " has no section " << bbs::guide_section;
    for (const bbs::EditorSettings* settings : {&bbs::module_settings, &bbs::windows_settings, &bbs::linux_settings}) {
        EXPECT_NE(section.find("\n" + settings->command_line + "\n"), std::string::npos)
            << "the guide's section lacks, on a line of its own: " << settings->command_line;
        EXPECT_LE(settings->command_line.size(), bbs::command_line_field_length) << settings->command_line;
    }
}

TEST(EditorSettings, SpecifiersExpandAsTheBbsExpandsThem) {
    bbs::Session session;
    session.bbs_dir = "/srv/sbbs";
    session.node = 2;
    session.caller = {7, "Ada Lovell", 30, 'F'};
    struct Case {
        bbs::Host host;
        std::string line, expanded;
    } cases[] = {
        {bbs::Host::linux, "%!x %n %g %#", "/srv/sbbs/exec/x /srv/sbbs/node2/ /srv/sbbs/node2/temp/ 2"},
        {bbs::Host::windows, "%!x %N %G", "Z:\\srv\\sbbs\\exec\\x Z:\\srv\\sbbs\\node2\\ Z:\\srv\\sbbs\\node2\\temp\\"},
        {bbs::Host::linux, "%f %w %r %l", "/srv/sbbs/node2/temp/INPUT.MSG 80 24 500"},
        {bbs::Host::windows, "%F %y", "Z:\\srv\\sbbs\\node2\\temp\\INPUT.MSG C:\\windows\\system32\\cmd.exe"},
        {bbs::Host::linux, "%a %A %%1 %3", "\"Ada Lovell\" Ada Lovell %1 007"},
        // The line of an older set-up: %C is the connection, %1 to %9 the user
        // number, and "% " gives nothing, so no node directory reaches the wrapper.
        {bbs::Host::windows, "%COMSPEC% /C w.bat %1 %9", "TelnetOMSPEC/C w.bat 7 000000007"},
    };
    for (const Case& c : cases) {
        session.host = c.host;
        const bbs::EditorSettings& settings = bbs::settings_for(c.host);
        EXPECT_EQ(bbs::expand_specifiers(c.line, session, settings), c.expanded) << c.line;
    }
}

TEST(EditorSettings, DropFileAsTheBbsWritesItOnEachHost) {
    bbs::Session session;
    session.bbs_dir = "/srv/sbbs";
    session.caller = {7, "Ada Lovell", 30, 'f'};
    session.host = bbs::Host::linux;
    std::string lf = bbs::chain_txt(session, bbs::linux_settings);
    EXPECT_EQ(lf.substr(0, 26), "7\nADA LOVELL\nADA LOVELL\n\n3") << visible(lf);
    EXPECT_EQ(lf.find('\r'), std::string::npos) << "a native program on Linux gets bare LF";
    session.host = bbs::Host::windows;
    std::string crlf = bbs::chain_txt(session, bbs::windows_settings);
    EXPECT_EQ(crlf.substr(0, 36), "7\r\nADA LOVELL\r\nADA LOVELL\r\n\r\n30\r\nF\r\n") << visible(crlf);
}

// Runs the sample BBS driver for the host under test; a failed run ends the test.
void run_sample_bbs(const std::vector<std::string>& args) {
    harness::RunResult result = sample_bbs::run(args);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
}

// The host file of a program of the build under test.
std::string program_file(const std::string& name) { return harness::program_command(name).back(); }

void copy_program(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
}

class EditorCall : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run_sample_bbs({"install", dir.path()}));
        // The sysop's editor, under the name the command line runs, in the
        // exec directory (the installation put doscmd there). The signature files
        // keep the sample's names (Ada Lovell) while the BBS hands over the
        // user name in capitals (ADA LOVELL).
        std::string exec = dir / "sbbs/exec/";
        bool wine = harness::testing_win32_build();
        copy_program(program_file("SYNCEDIT"), exec + (wine ? "SYNCEDIT.exe" : "SYNCEDIT"));
    }

    bbs::Session session_of(int node, const std::string& user) { return bbs::session_on(dir / "sbbs", node, user); }

    bbs::Outcome message_of(int node, const std::string& user, const std::string& typed_text) {
        bbs::Session session = session_of(node, user);
        bbs::Outcome outcome = bbs::write_message(session, bbs::settings_for(session.host), typed_text);
        EXPECT_TRUE(outcome.saved) << "the BBS takes no message from node " << node << ": " << outcome.command
                                   << "\nstatus " << outcome.run.status << "\n" << outcome.run.out << outcome.run.err;
        return outcome;
    }

    void expect_no_message_left_behind(int node) {
        EXPECT_FALSE(harness::exists(dir / "sbbs/exec/i.msg"));
        EXPECT_FALSE(harness::exists(dir / "sbbs/exec/input.msg"));
        EXPECT_FALSE(harness::exists(dir / ("sbbs/node" + std::to_string(node) + "/input.msg")))
            << "the finished message stays in the node directory instead of the BBS's message file";
    }

    TempDir dir;
};

TEST_F(EditorCall, CallerGetsTextBothSignaturesAndOneTagline) {
    bbs::Outcome ada = message_of(1, "Ada Lovell", sample_path("message-ada.txt"));
    expect_body_and_tagline(ada.message,
                            sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                            "message, .ans signature, plain signature");
    expect_no_message_left_behind(1);
}

TEST_F(EditorCall, CallerWithoutSignatureFilesGetsTextAndTagline) {
    bbs::Outcome carol = message_of(1, "Carol Nobody", sample_path("message-bob.txt"));
    expect_body_and_tagline(carol.message, sample("message-bob.txt"), "no signatures");
}

TEST_F(EditorCall, TwoNodesOneAfterTheOtherEachGetTheirOwn) {
    bbs::Outcome ada = message_of(1, "Ada Lovell", sample_path("message-ada.txt"));
    expect_no_message_left_behind(1);
    bbs::Outcome bob = message_of(2, "Bob Marten", sample_path("message-bob.txt"));
    expect_no_message_left_behind(2);
    expect_body_and_tagline(ada.message,
                            sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                            "Ada on node 1");
    expect_body_and_tagline(bob.message, sample("message-bob.txt") + sample("sigs/Bob Marten"),
                            "Bob on node 2: his own text and signature, nothing of Ada's");
}

TEST_F(EditorCall, AbortedEditorPostsNothing) {
    bbs::Session session = session_of(1, "Ada Lovell");
    bbs::Outcome aborted = bbs::write_message(session, bbs::settings_for(session.host), "");
    EXPECT_FALSE(aborted.saved) << "the BBS took a message the caller never saved:\n" << visible(aborted.message);
    expect_no_message_left_behind(1);
}

TEST_F(EditorCall, TheInterpreterNeverTalksToTheCaller) {
    bbs::Outcome ada = message_of(1, "Ada Lovell", sample_path("message-ada.txt"));
    EXPECT_EQ(ada.run.out + ada.run.err, "") << "reached the caller's terminal";
}

}  // namespace
