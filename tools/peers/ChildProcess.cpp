/*
 * Starts a program as a child in its own process group, with stdout and stderr going to a log
 * file, and lets the caller feed its stdin, poll or wait for its exit, read its log and stop it.
 * start forks and execs, and learns of a failed exec through a close-on-exec pipe. isRunning reaps
 * the child with a non-blocking waitpid and records its exit code, which waitForExit and stop both
 * rely on. pid_ and stdinWriter_ hold the running state: isRunning sets pid_ to -1 once the child
 * is reaped, and stop, which the destructor also runs, clears both.
 */
#include "peers/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvanta::test {

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& logFile, Input input,
                         const std::vector<std::string>& extraEnvironment)
{
    logFile_ = logFile;
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The child gets the parent's whole environment, with the extra entries appended after it.
    std::vector<std::string> envStore;
    for (char** entry = environ; *entry; ++entry)
        envStore.emplace_back(*entry);
    envStore.insert(envStore.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : envStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    // Only OpenPipe creates a stdin pipe; otherwise the child reads /dev/null.
    if (input == Input::OpenPipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    // Tells the parent why exec failed; closed by a successful exec.
    int execReport[2] = {-1, -1};
    // The report pipe is close-on-exec, so a successful exec closes the write end and the parent's
    // read sees end of file (0 bytes). A failure writes errno first, so a positive read means the
    // child never ran the program.
    if (::pipe2(execReport, O_CLOEXEC) != 0) {
        for (const int end : pipeEnds)
            if (end >= 0)
                ::close(end);
        return false;
    }
    const pid_t parent = ::getpid();
    startedAt_ =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. A group of its
        // own, so a terminal's Ctrl-C reaches the test, not the peer; and
        // the peer dies with the test, so a test killed by a time limit
        // leaves no peer behind (an orphaned baresip spins).
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come, so the
        // child exits at once instead of living on.
        if (::getppid() != parent)
            ::_exit(127);
        // These descriptors are close-on-exec, but dup2 copies to 0, 1 and 2 are not, so only the
        // standard streams survive exec.
        const int in = pipeEnds[0] >= 0 ? pipeEnds[0] : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(out, STDERR_FILENO) < 0) {
            const int error = errno;
            (void)!::write(execReport[1], &error, sizeof error);
            ::_exit(127);
        }
        ::execvpe(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!::write(execReport[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(execReport[1]);
    if (pipeEnds[0] >= 0)
        ::close(pipeEnds[0]);
    int error = 0;
    ssize_t got = 0;
    if (pid > 0) {
        do {
            // Blocks until exec succeeds or the child reports an error, and retries when a signal
            // interrupts the read.
            got = ::read(execReport[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
    }
    ::close(execReport[0]);
    // On a fork failure or a reported exec failure, the failed child is reaped so no zombie
    // remains, and the parent's stdin end is closed; pid_ keeps its previous value.
    if (pid < 0 || got > 0) {
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
        return false;
    }
    stdinWriter_ = pipeEnds[1];
    pid_ = pid;
    return true;
}

// Writes once, so a partial write counts as failure; it fails when no pipe was opened or after
// stop.
bool ChildProcess::writeInput(const std::string& text)
{
    if (stdinWriter_ < 0)
        return false;
    return ::write(stdinWriter_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Non-blocking reap. On exit it stores the exit status (-1 after a death by signal or a waitpid
// error) and clears pid_, so later calls return false at once.
bool ChildProcess::isRunning()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return true;
    exitCode_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
}

// Returns -1 both on timeout and for a child that did not exit normally.
int ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (!waitUntil([this] { return !isRunning(); }, timeout))
        return -1;
    return exitCode_;
}

// Closing stdin first lets a child that reads input see end of file. The signals go to the
// negative pid, the whole group set up in start, so processes the program forked are stopped too.
void ChildProcess::stop()
{
    if (stdinWriter_ >= 0)
        ::close(stdinWriter_);
    stdinWriter_ = -1;
    if (pid_ <= 0)
        return;
    const pid_t group = pid_;
    ::kill(-group, SIGTERM);
    if (waitUntil([this] { return !isRunning(); }, std::chrono::milliseconds(2000))) {
        ::kill(-group, SIGKILL);  // stragglers of the group
        return;
    }
    ::kill(-group, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Re-reads the whole log on every call, so callers that poll for text see output written since the
// last call.
std::string ChildProcess::output() const
{
    std::ifstream in(logFile_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}
