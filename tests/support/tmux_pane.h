// A program in a real terminal, for the tests of the installer, orvview
// and orvcheck: tmux runs a shell command in an 80 x 25 pane on a server of its
// own, keys are typed with send-keys, the screen is read with capture-pane
// and pipe-pane keeps the raw output. Every wait polls the pane with a time
// limit.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace harness {

// Where a terminal that reads UTF-8 would meet a C1 control in `out`: a
// code point U+0080 to U+009F, or a byte 0x80 to 0x9F outside any UTF-8
// character, which a terminal may take for the 8-bit control; npos if none.
inline std::size_t c1_control_at(const std::string& out) {
    for (std::size_t i = 0; i < out.size();) {
        unsigned char byte = static_cast<unsigned char>(out[i]);
        std::size_t length = byte < 0x80                ? 1
                             : (byte & 0xe0) == 0xc0 ? 2
                             : (byte & 0xf0) == 0xe0 ? 3
                             : (byte & 0xf8) == 0xf0 ? 4
                                                     : 0;
        bool whole = length > 0 && i + length <= out.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(out[i + k]) & 0xc0) == 0x80;
        if (!whole) {
            if (byte >= 0x80 && byte <= 0x9f) return i;
            ++i;
            continue;
        }
        if (byte == 0xc2 && static_cast<unsigned char>(out[i + 1]) <= 0x9f) return i;
        i += length;
    }
    return std::string::npos;
}

class TmuxPane {
public:
    /// Starts `script` under sh in a new pane once pipe-pane keeps its raw
    /// output; the test's own files (raw output, markers) live in `control`.
    /// The pane's shell outlives a Ctrl-C that reaches the whole foreground
    /// group.
    TmuxPane(const std::string& control, const std::string& script) : control_(control) {
        static int sessions = 0;
        socket_ = "orvinst-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
        std::string held = "trap : INT; while [ ! -e " + file("go") + " ]; do sleep 0.02; done; " + script;
        tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "sh", "-c", held});
        tmux({"pipe-pane", "-o", "cat >> " + file("raw")});
        harness::write_file(file("go"), "");
    }
    ~TmuxPane() { tmux({"kill-server"}); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string file(const std::string& name) const { return control_ + "/" + name; }

    /// The bytes of control file `name`; empty while it does not exist.
    std::string control_file(const std::string& name) const {
        return harness::exists(file(name)) ? harness::read_file(file(name)) : "";
    }

    void type(const std::string& text) { tmux({"send-keys", "-l", text}); }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"send-keys"};
        args.insert(args.end(), names.begin(), names.end());
        tmux(args);
    }

    /// The 25 rows of the pane, trailing blanks dropped; with the escape
    /// sequences of their colours on request.
    std::vector<std::string> rows(bool with_escapes = false) {
        std::vector<std::string> args = {"capture-pane", "-p"};
        if (with_escapes) args.push_back("-e");
        std::string text = tmux(args).out;
        std::vector<std::string> found;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            found.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        found.resize(25);
        return found;
    }

    std::string screen() {
        std::string all;
        for (const std::string& row : rows()) all += row + "\n";
        return all;
    }

    /// Polls until `ready` holds; false after `seconds`.
    bool wait_until(const std::function<bool()>& ready, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ready();
    }

    // The pane drops trailing blanks, so a prompt is looked for without them.
    bool wait_for_text(std::string text, double seconds = 10) {
        text.erase(text.find_last_not_of(' ') + 1);
        return wait_until([&] { return screen().find(text) != std::string::npos; }, seconds);
    }

    bool wait_for_file(const std::string& name, double seconds = 10) {
        return wait_until([&] { return harness::exists(file(name)); }, seconds);
    }

    std::string raw_output() const { return control_file("raw"); }

private:
    harness::RunResult tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        harness::RunOptions options;
        options.timeout_seconds = 10;
        return harness::run(args, options);
    }

    std::string control_;
    std::string socket_;
};

}  // namespace harness
