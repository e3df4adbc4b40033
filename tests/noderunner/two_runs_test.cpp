// Two runs of the node runner on one node: a caller whose chain is still
// running when the next caller on the node saves, and a runner killed
// mid-chain. The node's lock must keep them apart: each caller gets their
// own text, signatures and one tagline, and a killed runner leaves no chain
// behind that could write into the next one.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/noderunner/node_runner.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

namespace {

namespace fs = std::filesystem;
using namespace node_runner;
using harness::read_file;
using harness::write_file;
using sample_bbs::expect_body_and_tagline;
using sample_bbs::sample;
using sample_bbs::sample_path;

// Checks `message` as expect_body_and_tagline does, for a body of megabytes:
// a failure shows the end of the body only.
void expect_own_message(const std::string& message, const std::string& body, const std::string& title) {
    const std::size_t head = body.size() - std::min<std::size_t>(body.size(), 300);
    ASSERT_GE(message.size(), head) << title << ": the message is cut short";
    EXPECT_TRUE(message.compare(0, head, body, 0, head) == 0) << title << ": the message is not the caller's own";
    expect_body_and_tagline(message.substr(head), body.substr(head), title);
}

std::size_t size_of(const std::string& path) {
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

class TwoRunsOnOneNode : public NodeRunner {
protected:
    // A second caller's folder for node 1, where the BBS starts the next
    // editor entry on the node while the first one's chain may still run.
    std::string second_folder(const std::string& user) {
        std::string folder = dir / "bbs-next/node1";
        fs::create_directories(folder);
        write_file(folder + "/CHAIN.TXT", "7\r\n" + user + "\r\n" + user + "\r\n");
        return folder;
    }

    // 8 MB in lines of 80 bytes, which the signature stage copies whole.
    const std::string big_signature = [] {
        std::string lines;
        for (int line = 0; line < 100000; ++line) lines += std::string(78, 'a') + "\r\n";
        return lines;
    }();
};

// Ada's long chain (a signature of 8 MB) is still running when Bob, on the
// same node, saves 20 ms after her: he waits for the node's lock, and
// neither caller's chain touches the other's files.
TEST_F(TwoRunsOnOneNode, EachCallerGetsTheirOwnMessage) {
    write_file(dir / "sigs/Ada Lovell", big_signature);
    std::string ada_folder = node_folder(1, "ADA LOVELL"), bob_folder = second_folder("BOB MARTEN");
    auto ada = std::async(std::launch::async, [&] { return post(1, ada_folder, sample_path(ada_body)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto bob = std::async(std::launch::async, [&] { return post(1, bob_folder, sample_path("message-bob.txt")); });
    harness::RunResult ada_run = ada.get(), bob_run = bob.get();
    EXPECT_EQ(ada_run.status, 0) << ada_run.err;
    EXPECT_EQ(bob_run.status, 0) << bob_run.err;
    expect_own_message(read_file(ada_folder + "/INPUT.MSG"), sample(ada_body) + sample("sigs/Ada Lovell.ans") + big_signature,
                       "Ada, the first on the node");
    expect_own_message(read_file(bob_folder + "/INPUT.MSG"), sample("message-bob.txt") + sample("sigs/Bob Marten"),
                       "Bob, 20 ms after her");
}

// Every process whose command line names `text`: the chain's interpreter
// names the node's stage directory there.
std::vector<int> processes_naming(const std::string& text) {
    std::vector<int> found;
    DIR* all = opendir("/proc");
    if (!all) return found;
    while (dirent* entry = readdir(all)) {
        int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream cmdline(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        if (line.find(text) != std::string::npos) found.push_back(pid);
    }
    closedir(all);
    return found;
}

// The BBS kills Ada's runner while her chain runs (a hang-up, a timeout).
// On Win32 her chain ends with it: nothing of it runs on to write into the
// next caller's. On POSIX hosts her chain runs to its end holding the
// node's lock, and the next caller's run waits for it. Either way Bob, the
// next caller on the node, gets his own message.
TEST_F(TwoRunsOnOneNode, AKilledRunnerLeavesNoChainToMeetTheNext) {
    copy_program(harness::program_command("slow_stage").back(), exec + exe("orvpen1"));
    const std::string beats = dir / "beats";
    const int stage_seconds = 6;
    harness::RunOptions slow;
    slow.environment = {"SLOW_STAGE_BEATS=" + program_path(beats), "SLOW_STAGE_SECONDS=" + std::to_string(stage_seconds)};
    std::promise<int> ada_pid;
    slow.started = [&](int pid) { ada_pid.set_value(pid); };
    std::string ada_folder = node_folder(1, "ADA LOVELL");
    auto ada = std::async(std::launch::async, [&] {
        return run_orvnode_as_is(exec, ada_folder, entry_words("1", exec, ada_folder), sample_path(ada_body), slow);
    });
    const int pid = ada_pid.get_future().get();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (size_of(beats) == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(size_of(beats), 0u) << "the chain never reached orvpen1";
    kill(pid, SIGKILL);
    // Looked at before the run's end is waited for: under Wine a chain that
    // lives on holds the runner's output open, and the wait with it.
    if (harness::testing_win32_build()) {
        // Wine ends the job's processes a moment after the runner's death.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::size_t beaten = size_of(beats);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<int> left = processes_naming(program_path(exec + "nodes"));
        EXPECT_EQ(size_of(beats), beaten) << "the killed runner's chain still runs";
        EXPECT_TRUE(left.empty()) << left.size() << " processes of the killed runner's chain still run";
        for (int survivor : left) kill(survivor, SIGKILL);
    }
    EXPECT_EQ(ada.get().status, 128 + SIGKILL);
    std::string bob_folder = second_folder("BOB MARTEN");
    harness::RunResult bob = post(1, bob_folder, sample_path("message-bob.txt"));
    EXPECT_EQ(bob.status, 0) << bob.err;
    expect_own_message(read_file(bob_folder + "/INPUT.MSG"), sample("message-bob.txt") + sample("sigs/Bob Marten"),
                       "Bob, the next caller on the node");
    const std::string beaten = read_file(beats);
    if (harness::testing_win32_build()) {
        EXPECT_EQ(beaten.find("end"), std::string::npos) << "orvpen1 ran to its end after its runner was killed";
    } else {
        // Bob's run waited for the lock that Ada's chain held to its end.
        EXPECT_TRUE(beaten.size() >= 3 && beaten.compare(beaten.size() - 3, 3, "end") == 0)
            << "Bob's chain ran while Ada's still did: " << beaten;
    }
}

}  // namespace
