/*
 * Reads process figures from Linux /proc and picks time stamps out of text logs. sampleProcess
 * builds one ProcessSample from four sources: CPU ticks from stat, per-thread scheduler time and
 * voluntary switches from each task directory, and memory from status and smaps_rollup.
 * cpuSecondsBetween and switchesBetween then difference two samples taken around a window.
 * registeredAt and ackAt only build a line prefix and share stampAfter, while longestStallMs scans
 * probe records of the form "stall <seconds> <ms>".
 */
#include "Probe.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace orvanta::bench {

namespace {

// A file that cannot be opened gives an empty string, which callers treat as absent.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The field must start a line, which is why callers prepend "\n" so that the first line can match
// too. The colon in the search keeps "Pss" from matching "Pss_Anon". The offset skips the newline
// and the colon, and atol skips the blanks and stops at " kB", so "\nVmRSS:   1234 kB" gives 1234;
// an absent field gives -1.
long fieldKb(const std::string& text, const std::string& name)
{
    const auto at = text.find("\n" + name + ":");
    if (at == std::string::npos)
        return -1;
    return std::atol(text.c_str() + at + name.size() + 2);
}

// Lines "<prefix><user> ... at <seconds>", the first at or after notBefore.
std::optional<double> stampAfter(const std::string& log, const std::string& prefix,
                                 double notBefore)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind takes the last " at ", and only a " at " after the prefix counts. So "registered
        // demo over udp at 1700000001.2" parses the text after it, while a line ending in a bare "
        // at" is skipped.
        const auto start = line.find(prefix);
        const auto at = line.rfind(" at ");
        if (start == std::string::npos || at == std::string::npos || at < start)
            continue;
        const double stamp = std::atof(line.c_str() + at + 4);
        // Lines are taken in log order, so an older line of the same user stamped before notBefore
        // is passed over and the first one at or after it wins.
        if (stamp >= notBefore)
            return stamp;
    }
    return std::nullopt;
}

}

// Seconds since the epoch as a double, the scale the log stamps use, so the two can be subtracted
// directly.
double wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<ProcessSample> sampleProcess(int pid)
{
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const std::string stat = readFile(proc / "stat");
    // The command name sits in parentheses and may itself hold spaces or ')', so the last ')' ends
    // it. Skipping ") " leaves the text starting at field 3, the state.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Fields after the command name: state is field 3; utime and stime are
    // fields 14 and 15.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // index tracks the stat field number, starting at 3, and the loop stops after field 15 or when
    // fields run out, in which case utime and stime stay at zero.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::atol(field.c_str());
        if (index == 15)
            stime = std::atol(field.c_str());
    }
    ProcessSample sample;
    sample.tickCpuSeconds =
        static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code error;
    // The error_code overload makes a missing task directory yield no entries instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        const int thread = std::atoi(task.path().filename().c_str());
        const std::string schedstat = readFile(task.path() / "schedstat");
        if (!schedstat.empty())
            sample.threadCpuSeconds[thread] = std::atof(schedstat.c_str()) / 1e9;
        const long switches =
            fieldKb("\n" + readFile(task.path() / "status"), "voluntary_ctxt_switches");
        // A missing switch count comes back as -1, and that thread is left out of the map.
        if (switches >= 0)
            sample.voluntarySwitches[thread] = switches;
    }
    // A field that is missing, for example when the file could not be read, is stored as -1.
    sample.rssKb = fieldKb("\n" + readFile(proc / "status"), "VmRSS");
    const std::string rollup = "\n" + readFile(proc / "smaps_rollup");
    sample.pssKb = fieldKb(rollup, "Pss");
    sample.anonymousKb = fieldKb(rollup, "Anonymous");
    return sample;
}

double cpuSecondsBetween(const ProcessSample& before, const ProcessSample& after)
{
    // Clock ticks are 10 ms: too coarse for an idle process, so the
    // scheduler's counts serve whenever they cover every thread.
    bool threadEnded = before.threadCpuSeconds.empty();
    for (const auto& [thread, seconds] : before.threadCpuSeconds)
        threadEnded = threadEnded || !after.threadCpuSeconds.count(thread);
    if (threadEnded)
        return after.tickCpuSeconds - before.tickCpuSeconds;
    double total = 0;
    for (const auto& [thread, seconds] : after.threadCpuSeconds) {
        const auto earlier = before.threadCpuSeconds.find(thread);
        // A thread that started after before counts from zero, so its whole time is added.
        total += seconds - (earlier == before.threadCpuSeconds.end() ? 0 : earlier->second);
    }
    return total;
}

long switchesBetween(const ProcessSample& before, const ProcessSample& after)
{
    long total = 0;
    // Only threads in after are summed, so a thread that ended in between adds nothing.
    for (const auto& [thread, switches] : after.voluntarySwitches) {
        const auto earlier = before.voluntarySwitches.find(thread);
        total += switches - (earlier == before.voluntarySwitches.end() ? 0 : earlier->second);
    }
    return total;
}

std::optional<double> registeredAt(const std::string& kamailioLog, const std::string& user,
                                   double notBefore)
{
    // The trailing " over " makes "demo" match only that user, never "demo2".
    return stampAfter(kamailioLog, "registered " + user + " over ", notBefore);
}

std::optional<double> ackAt(const std::string& kamailioLog, const std::string& user,
                            double notBefore)
{
    // The trailing space makes "engine1" not match "engine10".
    return stampAfter(kamailioLog, "ack from " + user + " ", notBefore);
}

std::optional<double> longestStallMs(const std::string& probeLog, double from, double to)
{
    std::istringstream lines(probeLog);
    std::string word;
    double stamp = 0, stall = 0;
    std::optional<double> longest;
    // Every record is read as a word and two numbers, and records with another word are ignored. A
    // token that does not parse as a number ends the whole scan.
    while (lines >> word >> stamp >> stall) {
        if (word == "stall" && stamp >= from && stamp <= to && (!longest || stall > *longest))
            longest = stall;
    }
    return longest;
}

}
