#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::bench {

// Wall-clock seconds, comparable with Kamailio's $TV(Sn) time stamps.
double wallClock();

// What /proc tells about one running process, all its threads included.
struct ProcessSample {
    // The scheduler's own count per live thread (nanosecond precision).
    std::map<int, double> threadCpuSeconds;
    // The process's clock ticks (10 ms steps), ended threads included.
    double tickCpuSeconds = 0;
    std::map<int, long> voluntarySwitches;  // per live thread
    long rssKb = 0;
    long pssKb = 0;
    long anonymousKb = 0;
};
std::optional<ProcessSample> sampleProcess(int pid);
// CPU time between two samples: from the per-thread counts when no thread
// ended meanwhile (threads that started count in full), else from the
// process's ticks, which keep what the ended threads used.
double cpuSecondsBetween(const ProcessSample& before, const ProcessSample& after);
// Switches between two samples: threads that started meanwhile count in
// full, threads that ended meanwhile are lost (they cannot be read).
long switchesBetween(const ProcessSample& before, const ProcessSample& after);

// Time stamps Kamailio logged: REGISTER answered 200 for a user, and the ACK
// a user sent for a call.
std::optional<double> registeredAt(const std::string& kamailioLog, const std::string& user,
                                   double notBefore);
std::optional<double> ackAt(const std::string& kamailioLog, const std::string& user,
                            double notBefore);

// The longest event-loop stall the dialer's probe logged in [from, to].
std::optional<double> longestStallMs(const std::string& probeLog, double from, double to);

}
