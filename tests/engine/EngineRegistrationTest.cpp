/*
 * Parameterised and plain tests drive the engine through EngineFixture against scripted or silent
 * SIP peers, and check the final registration code that each attempt reports. The SippRegistrar
 * cases pair a registrar reply and a password with the expected code. Each of those tests also
 * checks that no further event follows within 300 ms. The other tests cover failure paths:
 * unanswered or unreachable registrars, unusable account URIs, calls refused before registration
 * or after shutdown, removal of leftover work folders at start, and the codec list with its
 * truncating copy.
 */
#include "engine/EngineFixture.h"

#include <algorithm>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanta::test {
namespace {

// One row of the registrar table. The name becomes the test's suffix, the reply is what the
// scripted registrar answers, the password is what the engine sends, and expectedCode is the final
// code registerAt must return.
struct RegistrarCase {
    const char* name;
    SippRegistrar::Reply reply;
    const char* password;
    int expectedCode;
};

class RegistrationWithSipp : public EngineFixture,
                             public ::testing::WithParamInterface<RegistrarCase> {};

// The registrar always expects alice/secret. So the DigestRejected row, which sends "wrong",
// expects 403 after the challenge, while DigestAccepted expects 200. The registrar's output is
// streamed on failure to show the exchanged messages.
TEST_P(RegistrationWithSipp, ReportsTheRegistrarsFinalCode)
{
    const auto& param = GetParam();
    SippRegistrar registrar(param.reply, {"alice", "secret"});
    EXPECT_EQ(registerAt(registrar.hostPort(), "alice", param.password), param.expectedCode)
        << registrar.output();
    // One final result per attempt, not one per retransmission.
    EXPECT_TRUE(events().quietFor(300ms));
    // The registrar must still be running after the exchange.
    EXPECT_TRUE(registrar.isRunning()) << registrar.output();
}

// The lambda turns each row's name into the test name, e.g.
// Replies/RegistrationWithSipp.DigestRejected.
INSTANTIATE_TEST_SUITE_P(
    Replies, RegistrationWithSipp,
    ::testing::Values(
        RegistrarCase{"Ok", SippRegistrar::Reply::Ok, "secret", 200},
        RegistrarCase{"DigestAccepted", SippRegistrar::Reply::Challenge, "secret", 200},
        RegistrarCase{"DigestRejected", SippRegistrar::Reply::Challenge, "wrong", 403},
        RegistrarCase{"Forbidden", SippRegistrar::Reply::Forbidden, "secret", 403},
        RegistrarCase{"NotFound", SippRegistrar::Reply::NotFound, "secret", 404},
        RegistrarCase{"RequestTimeout", SippRegistrar::Reply::RequestTimeout, "secret", 408},
        RegistrarCase{"ServiceUnavailable", SippRegistrar::Reply::ServiceUnavailable, "secret",
                      503}),
    [](const auto& info) { return std::string(info.param.name); });

using RegistrationUnanswered = EngineFixture;

// The peer never answers, so the 408 must come from the engine's own timeout, and the attempt must
// end within kRegisterTimeout plus 1.5 s of slack.
TEST_F(RegistrationUnanswered, SilentRegistrarIsReportedAs408InBoundedTime)
{
    SilentUdpPeer silent;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(registerAt("127.0.0.1:" + std::to_string(silent.port()), "alice", "secret"), 408);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kRegisterTimeout + 1500ms);
}

TEST_F(RegistrationUnanswered, UnreachableRegistrarIsReportedAs408)
{
    // freePort gives a port with nothing bound to it, yet the expected result is the same 408 as
    // for a silent peer.
    EXPECT_EQ(registerAt("127.0.0.1:" + std::to_string(freePort()), "alice", "secret"), 408);
}

using UnusableAddress = EngineFixture;

// The engine cannot even start these registrations: each is reported once,
// with the engine's own code, instead of leaving the caller waiting.
TEST_F(UnusableAddress, IsReportedWithItsOwnCode)
{
    // The three URIs are a user part with non-ASCII UTF-8 bytes, text with no sip scheme, and a
    // scheme with an empty host. Events are cleared for each URI so that every wait sees only that
    // account's report.
    for (const char* uri : {"sip:j\xc3\xb6rg@127.0.0.1", "no address at all", "sip:alice@"}) {
        events().clear();
        // An account id above zero is still returned; the refusal arrives later as a registration
        // event.
        const int account = api().registerAccount(uri, uri, "*", "alice", "x", nullptr, 1, 0, 0, 0);
        ASSERT_GT(account, 0) << uri;
        EXPECT_EQ(events().waitForRegistration(account, 2s), ORVANTA_REG_ADDRESS_REFUSED) << uri;
        EXPECT_TRUE(events().quietFor(300ms)) << uri;
    }
}

using EngineWithoutAccount = EngineFixture;

// The checks run in order: a second init while running, a conference with no account, and a null
// account URI all return -1. A call on unknown account 7 still gets an id and then disconnects.
TEST_F(EngineWithoutAccount, RefusesWhatNeedsAnAccountOrARunningEngine)
{
    EXPECT_EQ(api().init(0, 0), -1) << "already running";
    EXPECT_EQ(api().callConference(1), -1) << "no registered account";
    EXPECT_EQ(api().registerAccount(nullptr, nullptr, "*", "alice", "x", nullptr, 1, 0, 0, 0), -1);
    const int call = api().makeCall(7, "sip:bob@127.0.0.1");
    ASSERT_GT(call, 0);
    EXPECT_TRUE(events().waitForCallState(call, ORVANTA_CALL_DISCONNECTED, 2s))
        << "unknown account";

    // dialDtmf rejects both the non-digit "x" and an empty string.
    EXPECT_EQ(api().dialDtmf(call, "x", 1), -1);
    EXPECT_EQ(api().dialDtmf(call, "", 1), -1);

    ASSERT_EQ(api().shutdown(), 0);
    // Cleared so the fixture sees the engine as stopped after this explicit shutdown.
    running_ = false;
    EXPECT_EQ(api().makeCall(1, "sip:bob@127.0.0.1"), -1);
    EXPECT_EQ(api().releaseCall(call), -1);
    EXPECT_EQ(api().shutdown(), -1);

    // The peer holds its UDP port, so init asked to use that port must return -1.
    SilentUdpPeer taken;
    EXPECT_EQ(api().init(0, taken.port()), -1) << "port in use";
}

// A killed process leaves its engine's work folder behind; the next start
// removes those of processes that no longer exist, and only those.
TEST_F(EngineWithoutAccount, AStartRemovesTheWorkFoldersOfEndedProcesses)
{
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    // The child exits at once and is reaped with waitpid, which leaves a pid with no living
    // process.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    // Three folders are made: one named for the ended pid, one for this live process, and one
    // whose pid part has a trailing "x". Only the first may be removed.
    const auto abandoned = temp / ("orvanta-engine-" + std::to_string(ended) + "-1");
    const auto alive = temp / ("orvanta-engine-" + std::to_string(getpid()) + "-999");
    const auto other = temp / ("orvanta-engine-" + std::to_string(ended) + "x");
    for (const auto& dir : {abandoned, alive, other})
        std::filesystem::create_directories(dir / "plugins");

    ASSERT_EQ(api().shutdown(), 0);
    // Restarting the engine starts the sweep. Removal is awaited for up to 5 s because it may
    // finish after init returns.
    ASSERT_EQ(api().init(0, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(abandoned); }, 5s));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(other));
    // The kept folders are removed by hand so they do not pile up in the temp directory.
    std::filesystem::remove_all(alive);
    std::filesystem::remove_all(other);
}

TEST_F(EngineWithoutAccount, ListsItsCodecs)
{
    // The list comes once the engine thread has started the core.
    ASSERT_TRUE(waitUntil([] { return api().getNumOfCodecs() > 3; }, 5s));
    // The count is read again after the wait and sizes the loop. Each name is copied into a
    // 64-byte buffer, and getCodec must return a positive length.
    const int count = api().getNumOfCodecs();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[64];
        ASSERT_GT(api().getCodec(i, name, sizeof(name)), 0);
        names.emplace_back(name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "PCMU/8000/1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "PCMA/8000/1"), names.end());
    // Index count is one past the end, so -1.
    EXPECT_EQ(api().getCodec(count, nullptr, 0), -1);
    // A 5-byte buffer holds four characters and the terminator, while getCodec still returns the
    // full length. For a name like "PCMU/8000/1" it returns 11 and the buffer holds "PCMU".
    char tiny[5];
    EXPECT_EQ(api().getCodec(0, tiny, sizeof(tiny)), static_cast<int>(names[0].size()));
    EXPECT_EQ(std::string(tiny), names[0].substr(0, 4));
}

}
}
