/*
 * End-to-end call tests drive the engine through its C API against a Kamailio registrar and
 * baresip phones, which live for the whole suite. Each test acts through api() and checks two
 * things: the callback events recorded by events(), and what the phones and the proxy report.
 * SetUp registers alice, and TearDown checks that every call seen in the events was reported
 * disconnected exactly once. For that reason most tests wait for each call's end before returning.
 * A derived fixture reaches newer setters by symbol lookup and restarts the engine so they take
 * effect.
 */
#include "engine/EngineFixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::test {
namespace {

// A phone of user with password "<user>pw" registered at registrar.
Baresip::Options peer(const std::string& user, const std::string& registrar)
{
    // The password rule here must match the user list given to Kamailio in SetUpTestSuite, or
    // registration fails.
    Baresip::Options options;
    options.user = user;
    options.password = user + "pw";
    options.registrar = registrar;
    return options;
}

// One Kamailio and two baresip phones (bob, carol) serve the whole suite;
// the engine signs in as alice before each test.
class EngineCalls : public EngineFixture {
public:
    static void SetUpTestSuite()
    {
        // The base suite setup runs first, before any peer process starts.
        EngineFixture::SetUpTestSuite();
        // Any failure while starting the proxy or phones frees whatever was already created. The
        // pointers stay null, so each test's SetUp fails fast instead of touching half-built
        // peers.
        try {
            proxy = new Kamailio({{"alice", "alicepw"},
                                  {"bob", "bobpw"},
                                  {"carol", "carolpw"},
                                  {"dave", "davepw"},
                                  {"erin", "erinpw"}},
                                 true);
            bob = new Baresip(peer("bob", proxy->hostPort()));
            auto carolOptions = peer("carol", proxy->hostPort());
            // Carol's messageTarget is alice's URI, so MessagesTravelBothWays can have carol send
            // straight to the engine's account.
            carolOptions.messageTarget = proxy->uri("alice");
            carol = new Baresip(carolOptions);
        } catch (const std::exception& error) {
            TearDownTestSuite();
            FAIL() << error.what();
        }
    }
    static void TearDownTestSuite()
    {
        // Peers are deleted in reverse order of creation. Nulling the pointers afterwards lets a
        // repeated teardown, or a failed setup calling it, do no harm.
        delete carol;
        delete bob;
        delete proxy;
        carol = bob = nullptr;
        proxy = nullptr;
    }

protected:
    void SetUp() override
    {
        // Carol is created last, so a non-null carol means every peer started.
        if (!carol)
            GTEST_FAIL() << "peers did not start";
        EngineFixture::SetUp();
        // Clearing the recorded phone events stops a previous test's CALL_ESTABLISHED or
        // CALL_CLOSED from satisfying this test's waits.
        bob->clearEvents();
        carol->clearEvents();
        // connectedCallTo switches bob to auto answer, so manual mode is restored each test for
        // tests that accept or decline by hand.
        bob->command("answermode", "manual");
        ASSERT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200) << proxy->output();
    }

    void TearDown() override
    {
        // The phones hang up only after the base teardown. The disconnect check below reads events
        // after both, so disconnects reported during teardown are counted too.
        EngineFixture::TearDown();
        bob->command("hangup");
        carol->command("hangup");
        // Every call the engine knew ended exactly once.
        for (int id : knownCalls()) {
            // A count of zero means the call never ended, and a count of two means it was reported
            // ended twice. Both fail the test.
            const auto states = events().callStates(id);
            EXPECT_EQ(std::count(states.begin(), states.end(), ORVANTA_CALL_DISCONNECTED), 1)
                << "call " << id;
        }
    }

    // Returns each call id that had at least one call-state event, in order of first appearance
    // and without duplicates.
    std::vector<int> knownCalls()
    {
        std::vector<int> ids;
        for (const auto& e : events().all()) {
            if (e.kind == EngineEvents::Kind::CallState &&
                std::find(ids.begin(), ids.end(), e.id) == ids.end())
                ids.push_back(e.id);
        }
        return ids;
    }

    // An outgoing call from alice that the peer answers at once.
    int connectedCallTo(Baresip& peer)
    {
        // Auto answer stays set on the peer after this call; SetUp resets only bob to manual.
        peer.command("answermode", "auto");
        const int callId = api().makeCall(accountId_, peer.uri().c_str());
        // EXPECT rather than ASSERT lets the helper return the id even on failure, so the caller
        // and teardown still see the call.
        EXPECT_GT(callId, 0);
        EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_CONNECTED, 5s))
            << proxy->output();
        // The wait covers both ends: the engine reports connected and the peer reports the call
        // established.
        EXPECT_TRUE(peer.waitForEvent("CALL_ESTABLISHED"));
        return callId;
    }

    // Shared by every test in the suite and owned by SetUpTestSuite/TearDownTestSuite.
    static Kamailio* proxy;
    static Baresip* bob;
    static Baresip* carol;
};

Kamailio* EngineCalls::proxy = nullptr;
Baresip* EngineCalls::bob = nullptr;
Baresip* EngineCalls::carol = nullptr;

TEST_F(EngineCalls, OutgoingCallGoesThroughCallingRingingAnsweringConnected)
{
    const int callId = api().makeCall(accountId_, bob->uri().c_str());
    ASSERT_GT(callId, 0);
    ASSERT_TRUE(bob->waitForEvent("CALL_INCOMING")) << bob->output();
    ASSERT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_RINGING, 3s));
    EXPECT_TRUE(bob->command("accept").ok);
    ASSERT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_CONNECTED, 5s));
    // This is the full ordered state history of the call, so a repeated or skipped state fails the
    // test.
    EXPECT_EQ(events().callStates(callId), (std::vector<int>{1, 3, 4, 5}));

    EXPECT_EQ(api().releaseCall(callId), 0);
    EXPECT_TRUE(bob->waitForEvent("CALL_CLOSED"));
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));

    // Every recorded callback must have run on a thread other than the test thread, so no callback
    // may fire synchronously inside an API call.
    const auto testThread = std::this_thread::get_id();
    for (const auto& e : events().all())
        EXPECT_NE(e.thread, testThread) << "callback ran inside an entry point";
}

TEST_F(EngineCalls, RemoteHangUpEndsTheCallOnce)
{
    const int callId = connectedCallTo(*bob);
    EXPECT_TRUE(bob->command("hangup").ok);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
    // No further events may follow the disconnect; the teardown check then confirms it was the
    // only one.
    EXPECT_TRUE(events().quietFor(300ms));
}

TEST_F(EngineCalls, UnknownTargetEndsTheCall)
{
    // The registrar has no "nobody" user, so the call has to end without ever being answered.
    const int callId = api().makeCall(accountId_, proxy->uri("nobody").c_str());
    ASSERT_GT(callId, 0);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineCalls, PeerDecliningEndsTheCall)
{
    const int callId = api().makeCall(accountId_, bob->uri().c_str());
    ASSERT_TRUE(bob->waitForEvent("CALL_INCOMING"));
    EXPECT_TRUE(bob->command("hangup").ok);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
    // The disconnect has already arrived, so the short wait only checks that an answering state
    // was never reported.
    EXPECT_FALSE(events().waitForCallState(callId, ORVANTA_CALL_ANSWERING, 10ms));
}

TEST_F(EngineCalls, DtmfTravelsBothWays)
{
    const int callId = connectedCallTo(*bob);
    // Sends the single digit "5" (length 1); bob's CALL_DTMF_START event carries the digit as its
    // parameter.
    EXPECT_EQ(api().dialDtmf(callId, "5", 1), 0);
    const auto received = bob->waitForEvent("CALL_DTMF_START");
    ASSERT_TRUE(received) << bob->output();
    EXPECT_EQ(received->param, "5");

    EXPECT_TRUE(bob->command("sndcode", "7").ok);
    // The peer's digit arrives as a Dtmf event, carrying the call id and the digit character.
    const auto digit = events().waitFor(EngineEvents::Kind::Dtmf, 3s);
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->id, callId);
    EXPECT_EQ(digit->value, '7');
}

TEST_F(EngineCalls, HoldIsConfirmedAndRetrieveKeepsTheCall)
{
    const int callId = connectedCallTo(*bob);
    EXPECT_EQ(api().holdCall(callId), 0);
    const auto held = events().waitFor(EngineEvents::Kind::HoldConfirmed, 3s);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->id, callId);
    EXPECT_EQ(api().retrieveCall(callId), 0);
    // For half a second after retrieving, the call must not be reported ended.
    EXPECT_FALSE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 500ms));
    // Still a working call: DTMF gets through after retrieving.
    EXPECT_EQ(api().dialDtmf(callId, "9", 1), 0);
    EXPECT_TRUE(bob->waitForEvent("CALL_DTMF_START"));
}

TEST_F(EngineCalls, IncomingCallIsAnnouncedAndAnswered)
{
    // Bob dials alice, the account the engine registered in SetUp.
    EXPECT_TRUE(bob->command("dial", proxy->uri("alice")).ok);
    const auto incoming = events().waitFor(EngineEvents::Kind::Incoming, 5s);
    ASSERT_TRUE(incoming) << proxy->output();
    // The Incoming event's text carries the caller's URI as it reaches the engine through the
    // proxy.
    EXPECT_EQ(incoming->text, "sip:bob@127.0.0.1");
    ASSERT_TRUE(events().waitForCallState(incoming->id, ORVANTA_CALL_INCOMING, 1s));
    EXPECT_EQ(api().answerCall(incoming->id, 200), 0);
    ASSERT_TRUE(events().waitForCallState(incoming->id, ORVANTA_CALL_CONNECTED, 5s));
    // Incoming calls skip the outgoing states; this is their full expected history up to
    // connected.
    EXPECT_EQ(events().callStates(incoming->id), (std::vector<int>{2, 4, 5}));
    EXPECT_TRUE(bob->waitForEvent("CALL_ESTABLISHED"));
    EXPECT_EQ(api().releaseCall(incoming->id), 0);
    EXPECT_TRUE(bob->waitForEvent("CALL_CLOSED"));
}

TEST_F(EngineCalls, IncomingCallCanBeRejected)
{
    EXPECT_TRUE(bob->command("dial", proxy->uri("alice")).ok);
    const auto incoming = events().waitFor(EngineEvents::Kind::Incoming, 5s);
    ASSERT_TRUE(incoming);
    // Releasing a call that was never answered declines it, and bob sees it closed.
    EXPECT_EQ(api().releaseCall(incoming->id), 0);
    EXPECT_TRUE(bob->waitForEvent("CALL_CLOSED"));
    EXPECT_TRUE(events().waitForCallState(incoming->id, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineCalls, CallerGivingUpEndsTheIncomingCall)
{
    EXPECT_TRUE(bob->command("dial", proxy->uri("alice")).ok);
    const auto incoming = events().waitFor(EngineEvents::Kind::Incoming, 5s);
    ASSERT_TRUE(incoming);
    EXPECT_TRUE(bob->command("hangup").ok);
    // Bob cancelling before an answer must end the engine's incoming call as well.
    EXPECT_TRUE(events().waitForCallState(incoming->id, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineCalls, BlindTransferReportsANewLegAndEndsTheFirstCall)
{
    const int callId = connectedCallTo(*bob);
    // Carol answers the transferred leg on her own.
    carol->command("answermode", "auto");
    EXPECT_EQ(api().xferCall(callId, carol->uri().c_str()), 0);
    // Waits for any call other than the original to reach the calling state; that new call is the
    // transfer leg.
    const auto leg = events().waitForAnyCallState(ORVANTA_CALL_CALLING, {callId}, 2s);
    ASSERT_TRUE(leg);
    EXPECT_TRUE(events().waitForCallState(*leg, ORVANTA_CALL_CONNECTED, 5s)) << bob->output();
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
    EXPECT_TRUE(carol->waitForEvent("CALL_ESTABLISHED")) << carol->output();
    const auto legStates = events().callStates(*leg);
    // Only the first three states are compared, since the leg may already have further states such
    // as a later disconnect.
    ASSERT_GE(legStates.size(), 3u);
    EXPECT_EQ(std::vector<int>(legStates.begin(), legStates.begin() + 3),
              (std::vector<int>{1, 4, 5}));
}

TEST_F(EngineCalls, FailedTransferEndsTheNewLeg)
{
    const int callId = connectedCallTo(*bob);
    EXPECT_EQ(api().xferCall(callId, proxy->uri("nobody").c_str()), 0);
    const auto leg = events().waitForAnyCallState(ORVANTA_CALL_CALLING, {callId}, 2s);
    ASSERT_TRUE(leg);
    EXPECT_TRUE(events().waitForCallState(*leg, ORVANTA_CALL_DISCONNECTED, 8s));
    EXPECT_FALSE(events().waitForCallState(*leg, ORVANTA_CALL_CONNECTED, 10ms));
}

TEST_F(EngineCalls, ConferenceJoinsBothCallsAndSurvivesAMemberLeaving)
{
    const int first = connectedCallTo(*bob);
    const int second = connectedCallTo(*carol);
    // The second call was placed while the first was connected; no hold confirmation may appear
    // for it.
    const auto sofar = events().all();
    EXPECT_TRUE(std::none_of(sofar.begin(), sofar.end(), [](const auto& e) {
        return e.kind == EngineEvents::Kind::HoldConfirmed;
    })) << "a new call put the first on hold";
    // Clearing the phone events makes the SDP waits below see only the renegotiation caused by the
    // conference.
    bob->clearEvents();
    carol->clearEvents();
    EXPECT_EQ(api().callConference(second), 0);
    // Joining the conference renegotiates each member's media.
    EXPECT_TRUE(bob->waitForEvent("CALL_REMOTE_SDP"));
    EXPECT_TRUE(carol->waitForEvent("CALL_REMOTE_SDP"));
    // Joining must not end the first call; then bob leaving must end only his call while carol's
    // continues.
    EXPECT_FALSE(events().waitForCallState(first, ORVANTA_CALL_DISCONNECTED, 500ms));
    EXPECT_TRUE(bob->command("hangup").ok);
    EXPECT_TRUE(events().waitForCallState(first, ORVANTA_CALL_DISCONNECTED, 3s));
    EXPECT_FALSE(events().waitForCallState(second, ORVANTA_CALL_DISCONNECTED, 500ms));
    EXPECT_EQ(api().releaseCall(second), 0);
    EXPECT_TRUE(events().waitForCallState(second, ORVANTA_CALL_DISCONNECTED, 3s));
}

// Voluntary context switches of this process's threads, by thread id.
std::map<int, long> voluntarySwitches()
{
    std::map<int, long> switches;
    std::error_code error;
    // The error_code overload keeps a missing /proc from throwing; the loop then runs zero times
    // and the map stays empty.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // The prefix "voluntary_ctxt_switches:" is 24 characters long, so substr(24) leaves
            // the count, and stol skips the tab before it. The task directory name is the thread
            // id.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                switches[std::stoi(task.path().filename())] = std::stol(line.substr(24));
        }
    }
    return switches;
}

// Registered and idle, the engine's threads sleep until something is due
// instead of ticking.
TEST_F(EngineCalls, IdleEngineWakesAtMostTwiceASecond)
{
    // Restarting gives the engine fresh threads. Threads that already existed before init can be
    // removed from the count, so the test thread and fixture threads do not count.
    ASSERT_EQ(api().shutdown(), 0);
    // running_ is kept in step with the engine after every shutdown and init, here and in the
    // other restarting tests.
    running_ = false;
    const auto before = voluntarySwitches();
    ASSERT_EQ(api().init(0, sipPort_), 0);
    running_ = true;
    ASSERT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200);
    // The wait lets start-up and registration traffic settle before the measured window.
    std::this_thread::sleep_for(1s);

    // The threads the start made (the one that stopped may still be ending).
    auto engineThreads = [&before] {
        auto now = voluntarySwitches();
        std::erase_if(now, [&](const auto& entry) { return before.count(entry.first) > 0; });
        return now;
    };
    const auto first = engineThreads();
    ASSERT_FALSE(first.empty());
    constexpr auto kWindow = 4s;
    std::this_thread::sleep_for(kWindow);
    long wakeUps = 0;
    for (const auto& [thread, switches] : engineThreads())
        wakeUps += switches - (first.count(thread) ? first.at(thread) : 0);
    EXPECT_LE(wakeUps, 2 * std::chrono::duration_cast<std::chrono::seconds>(kWindow).count())
        << "wake-ups of " << first.size() << " engine threads in " << kWindow.count() << " s";
}

TEST_F(EngineCalls, RecordingWritesAnEightKilohertzWav)
{
    TempDir dir;
    const auto wav = dir / "call.wav";
    const int callId = connectedCallTo(*bob);
    // The recording target must be a file in a temporary directory that goes away with the test.
    EXPECT_EQ(api().callRecordingStart(callId, wav.c_str()), 0);
    std::this_thread::sleep_for(1500ms);  // let some audio arrive
    EXPECT_EQ(api().callRecordingStop(), 0);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(wav); }, 3s));
    std::ifstream in(wav, std::ios::binary);
    // 44 bytes is the size of the canonical WAV header: RIFF, then WAVE at offset 8, then a fmt
    // chunk whose sample rate sits at offsets 24 to 27.
    std::string header(44, '\0');
    in.read(header.data(), 44);
    ASSERT_EQ(in.gcount(), 44);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 4), "WAVE");
    const auto byte = [&](size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(header[i]));
    };
    // The sample rate is assembled little-endian from bytes 24 to 27. For 8000, the bytes are
    // 0x40, 0x1F, 0, 0.
    EXPECT_EQ(byte(24) | byte(25) << 8 | byte(26) << 16 | byte(27) << 24, 8000u);
    // The file must hold more than 8000 bytes of audio beyond the header after about 1.5 s of
    // recording.
    EXPECT_GT(std::filesystem::file_size(wav), 44u + 8000u);
}

TEST_F(EngineCalls, MessagesTravelBothWays)
{
    EXPECT_EQ(api().sendMessage(accountId_, bob->uri().c_str(), "hello bob"), 0);
    EXPECT_TRUE(bob->waitForOutput("hello bob")) << bob->output();

    ASSERT_TRUE(carol->sendMessage("hello alice")) << carol->output();
    const auto message = events().waitFor(EngineEvents::Kind::Message, 3s);
    ASSERT_TRUE(message) << carol->output();
    EXPECT_EQ(message->text, "sip:carol@127.0.0.1");
    EXPECT_EQ(message->body, "hello alice");
}

TEST_F(EngineCalls, CodecPrioritiesDecideTheOfferOrder)
{
    SippOfferCatcher callee;
    // A priority of 0 removes PCMU from the offer, and 255 ranks PCMA above G722's 200.
    EXPECT_EQ(api().setCodecPriority("PCMU/8000/1", 0), 0);
    EXPECT_EQ(api().setCodecPriority("G722/8000/1", 200), 0);
    EXPECT_EQ(api().setCodecPriority("PCMA/8000/1", 255), 0);
    EXPECT_EQ(api().setCodecPriority("G723/8000/1", 0), 0);  // not in this build: ignored
    // This account also asks for RTP ports from 41000 on.
    const std::string uri = proxy->uri("erin");
    const int account = api().registerAccount(uri.c_str(), uri.c_str(), "*", "erin", "erinpw",
                                              nullptr, 1, 600, 41000, 0);
    // erin is used because alice is already registered by SetUp, and the extra account carries its
    // own first RTP port.
    ASSERT_EQ(events().waitForRegistration(account, 5s), 200);
    const int callId = api().makeCall(account, ("sip:x@" + callee.hostPort()).c_str());
    const std::string offer = callee.waitForOffer(5s).audioLine;
    ASSERT_FALSE(offer.empty());
    // "m=audio <port> RTP/AVP 8 9 ..." : PCMA, then G722, and no PCMU.
    const int rtpPort = std::stoi(offer.substr(8));
    EXPECT_GE(rtpPort, 41000);
    EXPECT_LE(rtpPort, 41200);
    // Skipping "RTP/AVP " and adding a trailing space lets each format be matched with spaces on
    // both sides, including the last one.
    const auto formats = offer.substr(offer.find("RTP/AVP") + 8) + " ";
    EXPECT_EQ(formats.rfind("8 9 ", 0), 0u) << offer;
    EXPECT_EQ(formats.find(" 0 "), std::string::npos) << offer;
    // Waiting for the end of the call keeps the teardown's one-disconnect check from racing the
    // call.
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

// A telephone call needs no more of opus than mono narrowband, with silence
// sent as DTX: the offer asks the peer for exactly that.
TEST_F(EngineCalls, OpusIsOfferedMonoNarrowbandWithDtx)
{
    SippOfferCatcher callee;
    const int callId = api().makeCall(accountId_, ("sip:x@" + callee.hostPort()).c_str());
    const auto offer = callee.waitForOffer(5s);
    std::string opus;
    for (const auto& map : offer.rtpMaps) {
        if (map.find(" opus/48000/2") != std::string::npos)
            opus = map.substr(0, map.find(' ') + 1);
    }
    ASSERT_FALSE(opus.empty()) << offer.audioLine;
    std::string parameters;
    for (const auto& fmtp : offer.formatParameters) {
        if (fmtp.rfind(opus, 0) == 0)
            parameters = ";" + fmtp.substr(opus.size()) + ";";
    }
    for (const char* wanted : {";maxplaybackrate=8000;", ";stereo=0;", ";sprop-stereo=0;",
                               ";usedtx=1;", ";useinbandfec=0;"})
        EXPECT_NE(parameters.find(wanted), std::string::npos) << wanted << " in " << parameters;
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineCalls, PacketTimeIsOffered)
{
    ASSERT_EQ(api().shutdown(), 0);
    running_ = false;
    // The first init argument is what the offer must show as its packet time; the other tests
    // start with 0.
    ASSERT_EQ(api().init(40, sipPort_), 0);
    running_ = true;
    ASSERT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200);
    SippOfferCatcher callee;
    const int callId = api().makeCall(accountId_, ("sip:x@" + callee.hostPort()).c_str());
    EXPECT_EQ(callee.waitForOffer(5s).packetTime, "40");
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineCalls, ShutdownEndsCallsAndAllowsANewStart)
{
    const int callId = connectedCallTo(*bob);
    ASSERT_EQ(api().shutdown(), 0);
    running_ = false;
    // The disconnect is already recorded when shutdown returns, without any waiting.
    EXPECT_EQ(events().callStates(callId).back(), ORVANTA_CALL_DISCONNECTED);
    // The BYE follows at once, though the engine stops behind the caller.
    EXPECT_TRUE(bob->waitForEvent("CALL_CLOSED", 1s));
    EXPECT_TRUE(events().quietFor(500ms)) << "callback after shutdown";
    // With the engine stopped, makeCall returns -1 rather than queueing the call.
    EXPECT_EQ(api().makeCall(accountId_, bob->uri().c_str()), -1);

    ASSERT_EQ(api().init(0, sipPort_), 0);
    running_ = true;
    EXPECT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200);
    const int next = connectedCallTo(*bob);
    // Call ids are not reused across a restart.
    EXPECT_NE(next, callId);
}

TEST_F(EngineCalls, EncryptionGivesTlsSignallingAndMandatorySrtp)
{
    auto daveOptions = peer("dave", proxy->tlsHostPort());
    daveOptions.tlsAndSrtp = true;
    daveOptions.autoAnswer = true;
    // Dave registers over the proxy's TLS port and exists only for this test.
    Baresip dave(daveOptions);
    EXPECT_EQ(api().setSipEncryption2(1, "key"), 0);
    const std::string uri = proxy->uri("erin");
    const std::string tlsProxy = "sip:" + proxy->tlsHostPort();
    const int account = api().registerAccount(uri.c_str(), uri.c_str(), "*", "erin", "erinpw",
                                              tlsProxy.c_str(), 1, 600, 0, 0);
    ASSERT_EQ(events().waitForRegistration(account, 5s), 200) << proxy->output();
    // The proxy's own log confirms that the registration really arrived over TLS.
    EXPECT_TRUE(proxy->waitForOutput("registered erin over tls")) << proxy->output();

    const int secured = api().makeCall(account, dave.uri().c_str());
    EXPECT_TRUE(events().waitForCallState(secured, ORVANTA_CALL_CONNECTED, 5s)) << dave.output();
    EXPECT_TRUE(dave.waitForEvent("CALL_ESTABLISHED"));
    EXPECT_EQ(api().releaseCall(secured), 0);
    EXPECT_TRUE(events().waitForCallState(secured, ORVANTA_CALL_DISCONNECTED, 3s));

    // A peer without SRTP cannot take the call.
    bob->command("answermode", "auto");
    // Bob uses plain RTP, so with mandatory SRTP the call must end without connecting.
    const int plain = api().makeCall(account, bob->uri().c_str());
    EXPECT_TRUE(events().waitForCallState(plain, ORVANTA_CALL_DISCONNECTED, 5s));
    EXPECT_FALSE(events().waitForCallState(plain, ORVANTA_CALL_CONNECTED, 10ms));
}

TEST_F(EngineCalls, WrongPasswordIsRejectedByTheRegistrar)
{
    const std::string uri = proxy->uri("carol");
    const int account = api().registerAccount(uri.c_str(), uri.c_str(), "*", "carol", "wrong",
                                              nullptr, 1, 600, 0, 0);
    // registerAccount still returns an account id; the failure shows up only later, as the
    // registrar's 401 in the registration event.
    ASSERT_GT(account, 0);
    EXPECT_EQ(events().waitForRegistration(account, 5s), 401);
}

// ---- network settings for the next start ----

// The setters are newer than the dialer's binding, so they are looked up by
// name in the loaded engine.
template <typename Function>
Function engineFunction(const char* name)
{
    const auto path = binDir() / EngineLibrary::kFileName;
    // RTLD_NOLOAD only finds a library that is already loaded, so a null handle means the engine
    // is not loaded. The dlclose only drops the reference this lookup added, so the returned
    // pointer stays usable while the engine stays loaded.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    auto function = handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
    if (handle)
        dlclose(handle);
    return function;
}

// Tries to bind a UDP socket to the port on loopback; a failed bind counts as taken.
bool udpPortTaken(int port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0;
    ::close(fd);
    return taken;
}

class EngineNetworkSettings : public EngineCalls {
protected:
    void TearDown() override
    {
        // Later tests start with the dll_init values again.
        setSipPort(-1);
        setMediaPort(-1);
        setStun(nullptr, 0);
        EngineCalls::TearDown();
    }

    // Stops the engine and starts it again with dll_init(0, initPort).
    void restart(int initPort)
    {
        ASSERT_EQ(api().shutdown(), 0);
        running_ = false;
        // New port and STUN settings take effect only at a start, so each check needs a full
        // shutdown and init.
        ASSERT_EQ(api().init(0, initPort), 0);
        running_ = true;
        ASSERT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200) << proxy->output();
    }

    // These are looked up when the fixture is built; each one is null if the loaded engine does
    // not export it, and tests assert that before use.
    decltype(&::dll_setLocalSipPort) setSipPort =
        engineFunction<decltype(&::dll_setLocalSipPort)>("dll_setLocalSipPort");
    decltype(&::dll_setFirstMediaPort) setMediaPort =
        engineFunction<decltype(&::dll_setFirstMediaPort)>("dll_setFirstMediaPort");
    decltype(&::dll_setStunServer) setStun =
        engineFunction<decltype(&::dll_setStunServer)>("dll_setStunServer");
};

TEST_F(EngineNetworkSettings, RefusesValuesOutOfRange)
{
    struct Case {
        const char* what;
        int result;
        int expected;
    };
    ASSERT_TRUE(setSipPort && setMediaPort && setStun);
    // All setter calls run while the braced list is built, left to right, before the loop compares
    // any result.
    for (const auto& [what, result, expected] : {
             Case{"SIP port 65536", setSipPort(65536), -1},
             Case{"SIP port -2", setSipPort(-2), -1},
             Case{"SIP port 0 (any)", setSipPort(0), 0},
             Case{"media port 70000", setMediaPort(70000), -1},
             Case{"media port 0 (any)", setMediaPort(0), 0},
             Case{"STUN port 65536", setStun("127.0.0.1", 65536), -1},
             Case{"STUN host with a port", setStun("127.0.0.1:3478", 3478), -1},
             Case{"STUN host with a space", setStun("stun example", 3478), -1},
             Case{"STUN off", setStun("", 0), 0},
         })
        EXPECT_EQ(result, expected) << what;
}

// The settings wait for the next start, then win over dll_init's port and
// the registration's first RTP port; -1 gives dll_init its say back.
TEST_F(EngineNetworkSettings, SipAndMediaPortsApplyAtTheNextStart)
{
    ASSERT_TRUE(setSipPort && setMediaPort);
    const int chosenSip = freePort();
    const int initPort = freePort();
    // Clearing the low bit gives an even first media port, with 40000 used when the result is not
    // above 1024.
    const int firstMedia = (freePort() & ~1) > 1024 ? (freePort() & ~1) : 40000;
    ASSERT_EQ(setSipPort(chosenSip), 0);
    ASSERT_EQ(setMediaPort(firstMedia), 0);
    // Setting the SIP port must not bind it while the engine is still running.
    EXPECT_FALSE(udpPortTaken(chosenSip)) << "applied before the next start";

    restart(initPort);
    EXPECT_TRUE(udpPortTaken(chosenSip));
    EXPECT_FALSE(udpPortTaken(initPort));
    auto mediaPortsTaken = [&] {
        int taken = 0;
        // The 201 ports from firstMedia to firstMedia + 200 are probed; a call must take at least
        // two more of them, for RTP and RTCP.
        for (int port = firstMedia; port <= firstMedia + 200; ++port)
            taken += udpPortTaken(port) ? 1 : 0;
        return taken;
    };
    const int takenBefore = mediaPortsTaken();
    const int callId = connectedCallTo(*bob);
    EXPECT_GE(mediaPortsTaken(), takenBefore + 2)
        << "the call's RTP and RTCP ports are not in the range of the first media port";
    api().releaseCall(callId);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));

    // 0 leaves dll_init's port alone too: any free one, and it registers.
    ASSERT_EQ(setSipPort(0), 0);
    restart(initPort);
    // With 0 chosen, neither the init port nor the earlier chosen port is bound, yet registration
    // in restart still succeeds.
    EXPECT_FALSE(udpPortTaken(initPort));
    EXPECT_FALSE(udpPortTaken(chosenSip));

    ASSERT_EQ(setSipPort(-1), 0);
    restart(initPort);
    EXPECT_TRUE(udpPortTaken(initPort));
    EXPECT_FALSE(udpPortTaken(chosenSip));
}

TEST_F(EngineNetworkSettings, CallsAskTheStunServerForTheirMediaAddress)
{
    ASSERT_TRUE(setStun);
    StunServer stun;
    ASSERT_EQ(setStun("127.0.0.1", stun.port()), 0);
    restart(0);
    const int callId = connectedCallTo(*bob);
    // The STUN server counts the requests it answered; any answer during the call passes.
    EXPECT_TRUE(waitUntil([&] { return stun.answered() > 0; }, 3s))
        << "no STUN request reached the server";
    api().releaseCall(callId);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

}
}
