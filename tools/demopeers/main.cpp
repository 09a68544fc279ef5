// orvanta-demo-peers: the SIP side of the demo. Starts a Kamailio registrar
// that knows the scenario's accounts (user and SIP password) and a baresip
// phone registered there that answers every call and plays a tone until it
// is hung up, prints one JSON line with their addresses and waits for
// SIGTERM or SIGINT. Meanwhile "orvanta-demo-peers call [USER]" makes the
// phone call USER (default: the scenario's first account), through a local
// socket only this user can reach.
#include "peers/SipPeers.h"

#include <rapidjson/document.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The phone's own account, appended to the registrar's list beside the scenario's accounts so the
// phone can register. Both parts must stay letters and digits, since Kamailio and Baresip reject
// anything else.
constexpr const char* kCalleeUser = "5551000";
constexpr const char* kCalleePassword = "answer5551000";
// readLine stops at this many bytes, so a client that never sends a newline can add at most 128
// bytes to the line.
constexpr std::size_t kMaxCommand = 128;

// Keeps each entry of the scenario's "accounts" array that is an object with string "user" and
// "sipPassword"; other entries are skipped. An unreadable file, bad JSON or no such array gives an
// empty list, which main reports as "no accounts". Example:
// [{"user":"a"},{"user":"b","sipPassword":"p"}] yields only b.
std::vector<orvanta::test::SipAccount> scenarioAccounts(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document scenario;
    scenario.Parse(text.str().c_str());
    std::vector<orvanta::test::SipAccount> accounts;
    if (scenario.HasParseError() || !scenario.IsObject() || !scenario.HasMember("accounts") ||
        !scenario["accounts"].IsArray()) {
        return accounts;
    }
    for (const auto& account : scenario["accounts"].GetArray()) {
        if (account.IsObject() && account.HasMember("user") && account["user"].IsString() &&
            account.HasMember("sipPassword") && account["sipPassword"].IsString()) {
            accounts.push_back({account["user"].GetString(), account["sipPassword"].GetString()});
        }
    }
    return accounts;
}

// Beside the build's programs: build/demo-peers.socket for build/bin.
std::string defaultControlPath(const char* argv0)
{
    char self[4096] = {};
    // /proc/self/exe names the running binary even when it was started through PATH or a relative
    // path. readlink writes no terminating NUL, so its returned length builds the string; on
    // failure argv[0] is used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::string program = length > 0 ? std::string(self, static_cast<size_t>(length)) : argv0;
    // Keeps everything through the last slash. With no slash, npos + 1 wraps to 0 and the folder
    // is empty, so the socket lands at ../demo-peers.socket from the current directory. Example:
    // /x/build/bin/orvanta-demo-peers gives /x/build/bin/../demo-peers.socket.
    const std::string folder = program.substr(0, program.find_last_of('/') + 1);
    return folder + "../demo-peers.socket";
}

std::optional<sockaddr_un> socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit sun_path; a longer path gives no address, which
    // both callers treat as failure.
    if (path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Accepts 1 to 32 ASCII letters and digits, so a user typed at the control socket cannot add
// parameters or other parts to the SIP URI that answer builds.
bool plainWord(const std::string& text)
{
    if (text.empty() || text.size() > 32) {
        return false;
    }
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The phone's control: one line per connection, "call USER".
class Control {
public:
    // Binds and listens before starting the serving thread, so a constructed Control already
    // accepts connections, and a failure throws before any thread exists. The phone must outlive
    // the Control; main declares control after phone for this.
    Control(const std::string& path, orvanta::test::Baresip& phone, std::string registrar,
            std::string defaultUser)
            : path_(path), phone_(phone), registrar_(std::move(registrar)),
              defaultUser_(std::move(defaultUser))
    {
        const std::optional<sockaddr_un> address = socketAddress(path_);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Removes a socket file left by an earlier run, since bind fails on an existing path.
        unlink(path_.c_str());
        // A mask of 0177 makes bind create the socket file with mode 0600, so only the owner can
        // connect. The old mask comes back right after, and serve also checks each peer's uid.
        const mode_t previous = umask(0177);
        const bool bound = address && bind(fd_, reinterpret_cast<const sockaddr*>(&*address),
                                           sizeof(*address)) == 0;
        umask(previous);
        if (!bound || listen(fd_, 4) != 0) {
            throw std::runtime_error("cannot listen at " + path_ + ": " + std::strerror(errno));
        }
        // The thread captures this; every member it uses is set above, and the destructor joins it
        // before any member is destroyed.
        thread_ = std::thread([this] { serve(); });
    }
    ~Control()
    {
        // Order matters: the flag ends serve's loop, shutdown makes a blocked accept4 fail and
        // return, join waits for the thread, and only then is the descriptor closed and the file
        // removed.
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
        unlink(path_.c_str());
    }

private:
    // Handles one connection at a time: accept, check the peer's uid, read one line, send one
    // reply, close. A failing accept, including the one caused by shutdown, loops back to test
    // stopping_.
    void serve()
    {
        while (!stopping_) {
            const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) {
                continue;
            }
            ucred credentials{};
            socklen_t size = sizeof(credentials);
            // SO_PEERCRED gives the uid of the connecting process; a connection from another user
            // is closed without a reply.
            if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                credentials.uid == getuid()) {
                // A two-second receive limit keeps a silent client from holding the only serving
                // thread; recv then fails, and readLine returns what it has.
                timeval limit{2, 0};
                setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
                const std::string reply = answer(readLine(peer));
                send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            close(peer);
        }
    }
    // Reads one byte at a time until a newline, kMaxCommand bytes, end of stream, a timeout or an
    // error, and drops the newline. Example: "call 42\n" gives "call 42".
    static std::string readLine(int fd)
    {
        std::string line;
        char c = 0;
        while (line.size() < kMaxCommand && recv(fd, &c, 1, 0) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    std::string answer(const std::string& line)
    {
        // Accepts "call" alone or "call " followed by a user. Example: "caller" is unknown, and
        // "call " with nothing after has size 5, so it falls back to the default user.
        if (line != "call" && line.rfind("call ", 0) != 0) {
            return "unknown command\n";
        }
        // Everything after the first space is kept, so "call  x" leaves " x", which plainWord
        // rejects.
        const std::string user = line.size() > 5 ? line.substr(5) : defaultUser_;
        if (!plainWord(user)) {
            return "a user is letters and digits\n";
        }
        const std::string target = "sip:" + user + "@" + registrar_;
        std::fprintf(stderr, "demo-peers: the test phone calls %s\n", target.c_str());
        // Blocks this serving thread, and with it any other client, until the phone replies or the
        // command times out.
        const auto response = phone_.command("dial", target);
        return response.ok ? "ok\n" : "the phone did not dial: " + response.data + "\n";
    }

    std::string path_;
    orvanta::test::Baresip& phone_;
    std::string registrar_;
    std::string defaultUser_;
    int fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void playToneUntilHungUp(orvanta::test::Baresip& phone)
{
    // Replaces the phone's tone file with an endless sine so an answered call lasts until hung up;
    // a failure is not fatal and only warns.
    if (!phone.playEndlessTone()) {
        std::fprintf(stderr, "demo-peers: no endless tone: answered calls end after 20 s\n");
    }
}

// Client side: sends one call line to a running demo and reads one reply. Exit code 0 comes only
// from the exact reply "ok\n". A missing socket, a refused connection or a path too long prints
// the "no demo is running" message and gives 1.
int call(const std::string& controlPath, const std::string& user)
{
    const std::optional<sockaddr_un> address = socketAddress(controlPath);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address ||
        connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        std::fprintf(stderr, "orvanta-demo-peers: no demo is running (%s: %s)\n",
                     controlPath.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string line = user.empty() ? "call\n" : "call " + user + "\n";
    send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    // Zeroed and read one byte short, so the reply is always NUL-terminated for the comparison and
    // for printing; a single recv is taken as the whole reply.
    char reply[256] = {};
    const ssize_t got = recv(fd, reply, sizeof(reply) - 1, 0);
    close(fd);
    if (got <= 0 || std::string(reply) != "ok\n") {
        std::fprintf(stderr, "orvanta-demo-peers: %s", got > 0 ? reply : "no answer\n");
        return 1;
    }
    std::printf("The test phone is calling %s: the dialer rings (or answers by itself with "
                "Auto answer, or stays silent with Do not disturb).\n",
                user.empty() ? "the demo account" : user.c_str());
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: orvanta-demo-peers --scenario FILE [--control SOCKET]\n"
                         "       orvanta-demo-peers call [USER] [--control SOCKET]\n");
    // Misuse gives 2, the same code as a scenario without accounts.
    return 2;
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string controlPath = defaultControlPath(argv[0]);
    // --control and its value may appear anywhere, and only the first pair is removed. Example:
    // "call 42 --control /tmp/s" leaves {"call", "42"}.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--control") {
            controlPath = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    // "call" takes at most one user; with more arguments it falls through to the scenario check
    // and ends in usage.
    if (!args.empty() && args[0] == "call" && args.size() <= 2) {
        return call(controlPath, args.size() == 2 ? args[1] : std::string());
    }
    if (args.size() != 2 || args[0] != "--scenario") {
        return usage();
    }
    std::vector<orvanta::test::SipAccount> accounts = scenarioAccounts(args[1]);
    if (accounts.empty()) {
        std::fprintf(stderr, "orvanta-demo-peers: no accounts in %s\n", args[1].c_str());
        return 2;
    }
    // The default callee of "call" is the scenario's first account, taken before the phone's own
    // account is appended.
    const std::string firstUser = accounts.front().user;
    accounts.push_back({kCalleeUser, kCalleePassword});

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocking SIGTERM and SIGINT before any thread starts makes every later thread inherit the
    // mask. The signals then stay pending for sigwait instead of ending the process, and the
    // destructors of control, phone and registrar run on the way out.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Construction order is start order: the registrar first so the phone can register, then
        // the phone, then the socket that dials through it. Leaving the try block destroys them in
        // reverse, closing the socket before the phone and registrar stop.
        orvanta::test::Kamailio registrar(accounts);
        orvanta::test::Baresip::Options callee;
        callee.user = kCalleeUser;
        callee.password = kCalleePassword;
        callee.registrar = registrar.hostPort();
        callee.autoAnswer = true;
        callee.codec = orvanta::test::Baresip::Options::Codec::Opus;
        orvanta::test::Baresip phone(callee);
        playToneUntilHungUp(phone);
        Control control(controlPath, phone, registrar.hostPort(), firstUser);
        std::printf("{\"event\":\"ready\",\"registrar\":\"%s\",\"callee\":\"%s\","
                    "\"control\":\"%s\"}\n",
                    registrar.hostPort().c_str(), kCalleeUser, controlPath.c_str());
        // The ready line is printed only after all three have started and is flushed at once, so a
        // parent reading a pipe sees it without waiting for the exit.
        std::fflush(stdout);
        int received = 0;
        // Returns when either signal arrives; which one it was is not used.
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        // Any start failure is reported with exit code 1; peers already started are stopped by
        // their destructors as the stack unwinds.
        std::fprintf(stderr, "orvanta-demo-peers: %s\n", error.what());
        return 1;
    }
    return 0;
}
