/*
 * Plays a caller at a terminal over TCP, either to a bbs process that it starts itself or to a
 * server already listening on a local port. Raw bytes collect in one buffer, which is turned into
 * plain text afresh for each search, while a position in that text marks what earlier waits have
 * used up. Waiting for a text is also what reads the socket, answers prompts and replies to cursor
 * queries, so nothing is received between waits unless read_for is called. Hanging up closes the
 * socket before it waits for the process.
 */
#include "tests/support/telnet_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace harness {

namespace {

// A connected pair of TCP sockets on 127.0.0.1: WWIV asks its socket for
// the peer's address, which a Unix socket pair has not.
void loopback_pair(int& ours, int& theirs) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so the system picks a free port at bind, and getsockname reads it
    // back for the connect below.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no loopback listener");
    }
    // One thread can make both ends: the listener's queue completes the connect before accept is
    // called.
    ours = socket(AF_INET, SOCK_STREAM, 0);
    if (ours < 0 || connect(ours, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        throw std::runtime_error("no loopback connection");
    }
    theirs = accept(listener, nullptr, nullptr);
    close(listener);
    if (theirs < 0) throw std::runtime_error("no loopback connection accepted");
}

// The stream as a terminal's text: telnet commands and escape sequences out.
std::string as_text(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = bytes[i];
        if (c == 0xff && i + 1 < bytes.size()) {
            unsigned char command = bytes[i + 1];
            // Commands 0xfb to 0xfe carry an option byte. For ff fb 01 this adds 2 and the loop's
            // ++i passes the third byte; other commands take two bytes.
            i += (command >= 0xfb && command <= 0xfe) ? 2 : 1;
        } else if (c == 0x1b && i + 1 < bytes.size()) {
            char kind = bytes[i + 1];
            if (kind == '[') {
                // Skips to the letter that ends the sequence, and the loop's ++i passes that
                // letter: "\x1b[1;31mHi" becomes "Hi".
                i += 2;
                while (i < bytes.size() && !((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z'))) ++i;
            } else if (kind == '(' || kind == ')') {
                i += 2;
            } else {
                i += 1;
            }
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

}  // namespace

// The bbs inherits its end of the connection through fork and exec, and learns the descriptor's
// number from the -H argument.
TelnetCaller::TelnetCaller(const std::string& bbs_dir, int instance, const std::string& log) {
    int theirs = -1;
    loopback_pair(socket_, theirs);
    std::string handle = "-H" + std::to_string(theirs);
    std::string node = "-N" + std::to_string(instance);
    pid_ = fork();
    if (pid_ == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(out, 1);
        dup2(out, 2);
        // If the child kept this copy, closing the caller's socket in the parent would not end the
        // connection, and the bbs would not notice the hang-up.
        close(socket_);
        if (chdir(bbs_dir.c_str()) != 0) _exit(127);
        // As a service starts it: no terminal type in the environment.
        unsetenv("TERM");
        execl("./bbs", "bbs", "-XT", handle.c_str(), node.c_str(), static_cast<char*>(nullptr));
        // _exit leaves out the exit handlers and buffered output that the child copied from the
        // test process.
        _exit(127);
    }
    close(theirs);
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

TelnetCaller::TelnetCaller(int port) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (socket_ < 0 || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A constructor that throws gets no destructor call, so the socket has to be closed here.
        if (socket_ >= 0) close(socket_);
        socket_ = -1;
        throw std::runtime_error("no connection to 127.0.0.1:" + std::to_string(port));
    }
}

TelnetCaller::~TelnetCaller() { hang_up(); }

// The process gets 200 waits of 50 ms, about ten seconds, to end by itself before it is killed.
// Both fields go back to -1, so the destructor can follow an explicit call without harm.
void TelnetCaller::hang_up() {
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    if (pid_ <= 0) return;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void TelnetCaller::type(const std::string& keys) {
    std::size_t sent = 0;
    while (socket_ >= 0 && sent < keys.size()) {
        // MSG_NOSIGNAL turns a dropped connection into an error instead of a SIGPIPE; the
        // remaining keys are then discarded without notice.
        ssize_t n = send(socket_, keys.data() + sent, keys.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void TelnetCaller::read_for(int milliseconds) {
    if (socket_ < 0) return;
    pollfd p{socket_, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return;
    char buffer[65536];
    ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    received_.append(buffer, static_cast<std::size_t>(n));
    const std::string where = "\x1b[6n";
    // Answers each cursor query once, as row 25, column 80. Searching the collected bytes rather
    // than the latest chunk also finds a query split over two reads.
    for (std::size_t at = received_.find(where, cursor_reports_); at != std::string::npos;
         at = received_.find(where, cursor_reports_)) {
        type("\x1b[25;80R");
        cursor_reports_ = at + where.size();
    }
}

// Whichever comes first after seen_ decides: a prompt standing before `text` is answered and the
// search goes on behind it, so it is answered again only if it appears again. At the same position
// `text` wins. The deadline is checked only when neither is found, so text already received
// succeeds even with zero seconds.
bool TelnetCaller::wait_for(const std::string& text, const std::map<std::string, std::string>& answers,
                            double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
        std::string all = shown();
        std::size_t found = all.find(text, seen_);
        std::size_t first_prompt = std::string::npos;
        const std::pair<const std::string, std::string>* prompt = nullptr;
        for (const auto& answer : answers) {
            std::size_t at = all.find(answer.first, seen_);
            if (at < first_prompt) {
                first_prompt = at;
                prompt = &answer;
            }
        }
        if (prompt && first_prompt < found) {
            seen_ = first_prompt + prompt->first.size();
            type(prompt->second);
            continue;
        }
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        read_for(50);
    }
}

std::string TelnetCaller::shown() const { return as_text(received_); }

std::string TelnetCaller::tail() const {
    std::string all = shown();
    return all.substr(all.size() > 1500 ? all.size() - 1500 : 0);
}

}  // namespace harness
