// A caller of a BBS over telnet on the loopback interface: either the WWIV 5
// BBS started for this one caller, as its daemon wwivd hands one over (a
// connected TCP socket given to `bbs -XT -H<socket> -N<instance>`), or a
// call to a BBS that listens on a port of 127.0.0.1 itself, as Synchronet's
// terminal server does. The test types keys into the socket and waits for
// text on the stream the BBS sends back, with the telnet negotiation and the
// terminal's escape sequences left out. The BBS asks the terminal where its
// cursor is (ESC [ 6 n) to learn the screen size; the caller answers as an
// 80 x 25 terminal. WWIV starts without TERM in its environment, as wwivd
// started by the system starts it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace harness {

class TelnetCaller {
public:
    /// Starts the BBS in `bbs_dir` for one caller on `instance`; the BBS's
    /// own output goes to `log`.
    TelnetCaller(const std::string& bbs_dir, int instance, const std::string& log);
    /// Calls the BBS that listens on `port` of 127.0.0.1; throws when no
    /// connection is made.
    explicit TelnetCaller(int port);
    /// Hangs up and, for a BBS started for this caller, waits for it to end
    /// (killing it after a while).
    ~TelnetCaller();
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    void type(const std::string& keys);

    /// Waits until `text` shows after the last text waited for, answering
    /// each prompt of `answers` (prompt, keys) that shows first. False
    /// after `seconds`.
    bool wait_for(const std::string& text, const std::map<std::string, std::string>& answers = {},
                  double seconds = 20);

    /// Everything shown so far, as text.
    std::string shown() const;
    /// Everything the BBS sent so far, escape sequences and all.
    const std::string& received() const { return received_; }
    /// The last part of it, for a failure's message.
    std::string tail() const;

    /// Closes the connection, as a caller who hangs up, and waits for the BBS.
    void hang_up();

private:
    void read_for(int milliseconds);

    int socket_ = -1;
    pid_t pid_ = -1;
    std::string received_;
    std::size_t cursor_reports_ = 0;
    std::size_t seen_ = 0;
};

}  // namespace harness
