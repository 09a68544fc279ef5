/*
 * Checks the bench probe helpers against hand-written inputs: a Kamailio xlog excerpt for
 * registeredAt and ackAt, a probe log for longestStallMs, and pairs of ProcessSample for
 * cpuSecondsBetween and switchesBetween. The expected values follow from the prefix and window
 * rules in Probe.cpp, traced case by case below.
 */
#include "Probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvanta::bench {
namespace {

// Lines as Kamailio's xlog writes them to its log, other users and methods
// interleaved.
const std::string kKamailioLog =
    " 0(311) ERROR: <script>: registered demo2 over udp at 1700000001.100000\n"
    " 0(311) ERROR: <script>: registered demo over udp at 1700000001.200000\n"
    " 0(312) ERROR: <script>: registered demo over udp at 1700000005.500000\n"
    " 0(312) ERROR: <script>: ack from engine10 at 1700000006.000000\n"
    " 0(313) ERROR: <script>: ack from engine1 at 1700000006.250000\n"
    " 0(313) ERROR: <script>: registered baresip1 over tcp at\n";

// The "demo2" line does not match "demo" because the prefix ends in " over ", and "engine10" does
// not match "engine1" because the ack prefix ends in a space. The baresip1 line ends in " at" with
// no trailing space or stamp, so the search for " at " fails and the line is skipped.
TEST(BenchProbe, FindsTheFirstStampOfTheUserAtOrAfterTheStart)
{
    struct Case {
        const char* what;
        std::optional<double> found;
        std::optional<double> expected;
    };
    for (const auto& [what, found, expected] : {
             Case{"first registration after the start",
                  registeredAt(kKamailioLog, "demo", 1700000001.0), 1700000001.2},
             Case{"an earlier registration is not this run's",
                  registeredAt(kKamailioLog, "demo", 1700000002.0), 1700000005.5},
             Case{"a longer name is another user", registeredAt(kKamailioLog, "demo", 0),
                  1700000001.2},
             Case{"ack of the user, not of one whose name starts alike",
                  ackAt(kKamailioLog, "engine1", 1700000000.0), 1700000006.25},
             Case{"nothing after the start", ackAt(kKamailioLog, "engine1", 1700000007.0),
                  std::nullopt},
             Case{"a line without its time stamp", registeredAt(kKamailioLog, "baresip1", 1.0),
                  std::nullopt},
         }) {
        // Presence is asserted before the value is compared, so an empty optional is never
        // dereferenced. A failed ASSERT returns from the test, which leaves the remaining cases
        // unchecked.
        ASSERT_EQ(found.has_value(), expected.has_value()) << what;
        if (expected) {
            EXPECT_DOUBLE_EQ(*found, *expected) << what;
        }
    }
}

TEST(BenchProbe, LongestStallCountsOnlyTheWindow)
{
    const std::string probe = "stall 100.000 250.0\n"
                              "stall 101.000 12.5\n"
                              "stall 101.500 40.25\n"
                              "stall 103.000 99.0\n";
    // Both bounds are inclusive: [100.5, 102.0] admits the stamps 101.0 and 101.5, giving 40.25;
    // [100.0, 103.0] takes 250.0 at 100.000; and [101.6, 102.9] admits no stamp.
    EXPECT_EQ(longestStallMs(probe, 100.5, 102.0), 40.25);
    EXPECT_EQ(longestStallMs(probe, 100.0, 103.0), 250.0);
    EXPECT_EQ(longestStallMs(probe, 101.6, 102.9), std::nullopt);
    EXPECT_EQ(longestStallMs("", 0, 1e12), std::nullopt);
}

TEST(BenchProbe, CpuTimeKeepsWhatThreadsThatEndedMeanwhileUsed)
{
    ProcessSample before;
    before.threadCpuSeconds = {{100, 1.0}, {101, 0.25}};
    before.tickCpuSeconds = 1.25;
    ProcessSample after = before;
    // 102 started meanwhile: every thread is still there, precise counts.
    after.threadCpuSeconds = {{100, 1.5}, {101, 0.25}, {102, 0.125}};
    after.tickCpuSeconds = 1.87;
    // Every thread of before is still in after, so the per-thread counts are used: 0.5 + 0 + 0.125
    // = 0.625, and the ticks are ignored.
    EXPECT_DOUBLE_EQ(cpuSecondsBetween(before, after), 0.625);
    // 101 ended meanwhile: its time is gone from the counts, not from the
    // process's ticks.
    after.threadCpuSeconds = {{100, 1.5}};
    after.tickCpuSeconds = 1.80;
    // Thread 101 is missing from after, so the result falls back to the ticks, 1.80 - 1.25 = 0.55.
    EXPECT_DOUBLE_EQ(cpuSecondsBetween(before, after), 1.80 - 1.25);
}

TEST(BenchProbe, SwitchesCountThreadsThatStartedMeanwhileInFull)
{
    ProcessSample before;
    before.voluntarySwitches = {{100, 40}, {101, 7}, {102, 3}};
    ProcessSample after;
    // 102 ended (its switches are lost), 103 started.
    after.voluntarySwitches = {{100, 45}, {101, 7}, {103, 2}};
    // 45 - 40 = 5, 7 - 7 = 0, thread 103 has no earlier count and adds its full 2, and thread 102,
    // absent from after, adds nothing.
    EXPECT_EQ(switchesBetween(before, after), 5 + 0 + 2);
}

}
}
