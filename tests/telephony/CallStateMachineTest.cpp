/*
 * Drives the call controller through engine events and user actions, and checks what the view,
 * line state, timers, call log, sounds and engine journal show. Most tests use the CallFixture
 * helpers on one fixture. Table-driven cases build a fresh CallRig each, so no state carries over
 * between cases. The last two suites build a CallController by hand: one on an engine library that
 * is not there, and one whose controller is destroyed before a delayed timer fires.
 */
#include "CallFixture.h"
#include "telephony/EngineHost.h"

#include <optional>

namespace orvanta::test {
namespace {

using Journal = std::vector<std::string>;

// An empty subclass, so these tests are reported under their own suite name.
class CallStates : public CallFixture {};

TEST_F(CallStates, OutgoingCallWalksThroughItsTextsAndLogsItsDuration)
{
    type(QStringLiteral("5551234"));
    phone.entry().MakeCall();
    // The typed digits go to the engine as a SIP URI on the domain, and the engine's first call id
    // here is 7.
    EXPECT_EQ(journal(), (Journal{"makeCall(11,\"sip:5551234@sip.example\")"}));
    EXPECT_EQ(line(0).callId, 7);

    event(7, ORVANTA_CALL_CALLING);
    EXPECT_EQ(view.status, "Calling...");
    EXPECT_TRUE(view.hangUpEnabled);
    EXPECT_TRUE(line(0).outgoing());
    event(7, ORVANTA_CALL_RINGING);
    EXPECT_EQ(view.status, "Ringing...");
    event(7, ORVANTA_CALL_CONNECTED);
    EXPECT_EQ(view.status, "Connected...");
    EXPECT_EQ(line(0).origin, CallOrigin::Placed);
    EXPECT_EQ(timers.running, std::set<int>{0});

    // Each tick shows the count so far and then adds one, so 62 ticks from zero show 61 seconds,
    // which is 00:01:01.
    ticks(0, 62);
    EXPECT_EQ(view.timerText, "00:01:01");

    event(7, ORVANTA_CALL_DISCONNECTED);
    EXPECT_EQ(view.status, "Disconnected...");
    EXPECT_EQ(view.callTooltip, "ReDial");
    EXPECT_FALSE(view.hangUpEnabled);
    EXPECT_EQ(view.timerText, "");
    EXPECT_TRUE(timers.running.empty());
    // A placed call is logged with kind 'D' and the last duration shown.
    EXPECT_EQ(log.entries, (std::vector<LogEntry>{{"5551234", "00:01:01", 'D'}}));
    EXPECT_EQ(line(0).lineStatus, "Ready To Call...");
    EXPECT_EQ(line(0).callId, -1);
    EXPECT_FALSE(line(0).inUse());
    EXPECT_EQ(line(0).dialledNumber, "5551234");  // kept for redial
    EXPECT_EQ(view.number, "");

    // The balance follows 300 ms later, then the status line is ready again.
    EXPECT_EQ(balance.queries, 0);
    // The balance query is scheduled on a single 300 ms timer, not run at once.
    ASSERT_EQ(timers.pending.size(), 1u);
    EXPECT_EQ(timers.pending[0].first, 300);
    timers.firePending();
    EXPECT_EQ(balance.queries, 1);
    EXPECT_EQ(view.status, kReady);
}

// tickLine shows the current elapsedSeconds as HH:MM:SS, then increments it. For example, 36061 s
// is 10 h, 1 min and 1 s.
TEST_F(CallStates, TimerTextCountsHoursMinutesAndSeconds)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},    {59, "00:00:59"},   {60, "00:01:00"},
                 {3599, "00:59:59"}, {3600, "01:00:00"}, {36061, "10:01:01"}};
    // A connected line is needed for ticks to update the view.
    connectOutgoing(QStringLiteral("200"));
    for (const auto& c : cases) {
        line(0).elapsedSeconds = c.seconds;
        phone.calls().tickLine(0);
        EXPECT_EQ(view.timerText, c.text);
        EXPECT_EQ(line(0).durationText, c.text);
        EXPECT_EQ(line(0).elapsedSeconds, c.seconds + 1);
    }
}

TEST_F(CallStates, EachEndingGetsItsLogKindAndStatus)
{
    struct Case {
        const char* name;
        std::function<void(CallRig&)> run;
        LogEntry entry;
        const char* status;
    };
    const Case cases[] = {
        {"unanswered outgoing",
         [](CallRig& t) {
             t.type(QStringLiteral("300"));
             t.phone.entry().MakeCall();
             // The call never connects, so it is logged with an empty duration.
             t.events(7, {ORVANTA_CALL_CALLING, ORVANTA_CALL_RINGING, ORVANTA_CALL_DISCONNECTED});
         },
         {"300", "", 'D'},
         "Disconnected..."},
        {"incoming answered",
         [](CallRig& t) {
             t.connectIncoming(7, QStringLiteral("400"));
             // Five ticks show 0 to 4 seconds, so the logged duration is 00:00:04.
             t.ticks(0, 5);
             t.event(7, ORVANTA_CALL_DISCONNECTED);
         },
         {"400", "00:00:04", 'R'},
         "Disconnected..."},
        {"missed",
         [](CallRig& t) {
             t.phone.calls().OnIncomingCall(7, QStringLiteral("sip:500@sip.example"));
             t.event(7, ORVANTA_CALL_DISCONNECTED);
         },
         {"500", "", 'M'},
         "Disconnected..."},
        {"rejected by do-not-disturb",
         [](CallRig& t) {
             t.phone.features().setDoNotDisturb(true);
             // With do-not-disturb on, the call is released at once without a line ringing, and
             // the ending shows as "Missed Call...".
             t.phone.calls().OnIncomingCall(7, QStringLiteral("sip:600@sip.example"));
             EXPECT_EQ(t.journal(), (Journal{"releaseCall(7)"}));
             t.event(7, ORVANTA_CALL_DISCONNECTED);
         },
         {"600", "", 'M'},
         "Missed Call..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps each ending's log and status separate.
        CallRig rig;
        c.run(rig);
        EXPECT_EQ(rig.log.entries, std::vector<LogEntry>{c.entry});
        EXPECT_EQ(rig.view.status, c.status);
        EXPECT_FALSE(rig.line(0).inUse());
        EXPECT_FALSE(rig.view.flashing);
    }
}

TEST_F(CallStates, IncomingCallRingsFlashesAndIsAnsweredByTheCallButton)
{
    // The display name is dropped, and only the user part of the URI is shown as the number.
    phone.calls().OnIncomingCall(7, QStringLiteral("\"Ann\" <sip:4711@sip.example>"));
    EXPECT_EQ(view.status, "Incoming...");
    EXPECT_EQ(view.number, "4711");
    EXPECT_EQ(view.tooltips[0], "INCOMING CALL");
    EXPECT_TRUE(view.flashing);
    EXPECT_TRUE(view.hangUpEnabled);
    EXPECT_EQ(sounds.events.back(), "ring");

    // The call button answers a ringing call instead of dialling.
    phone.entry().MakeCall();
    EXPECT_EQ(journal(), (Journal{"answerCall(7,200)"}));
    events(7, {ORVANTA_CALL_ANSWERING, ORVANTA_CALL_CONNECTED});
    EXPECT_EQ(view.status, "Connected...");
    EXPECT_EQ(line(0).origin, CallOrigin::Received);
    EXPECT_FALSE(view.flashing);
    EXPECT_EQ(sounds.events.back(), "stop");
    EXPECT_EQ(view.tooltips[0], "Line1");
}

TEST_F(CallStates, AutoAnswerTakesTheCallAtOnce)
{
    phone.features().setAutoAnswer(true);
    phone.calls().OnIncomingCall(7, QStringLiteral("sip:4711@sip.example"));
    EXPECT_EQ(journal(), (Journal{"answerCall(7,200)"}));
}

TEST_F(CallStates, SecondIncomingCallWhileConnectedIsReleasedWithoutTrace)
{
    connectOutgoing(QStringLiteral("200"));
    journal().clear();
    phone.calls().OnIncomingCall(8, QStringLiteral("sip:999@sip.example"));
    event(8, ORVANTA_CALL_DISCONNECTED);
    EXPECT_EQ(journal(), (Journal{"releaseCall(8)"}));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(view.status, "Connected...");
    for (int n = 1; n < PhoneState::kCallLines; ++n) {
        EXPECT_FALSE(line(n).inUse());
    }
}

TEST_F(CallStates, SelectingAHeldLineRetrievesItAndHoldsTheOther)
{
    connectOutgoing(QStringLiteral("200"));
    phone.lines().SelectLine(1);
    EXPECT_EQ(journal().back(), "holdCall(7)");
    EXPECT_EQ(view.tooltips[0], "ON HOLD");
    EXPECT_EQ(view.status, "Ready To Call...");
    // The second call gets id 8, one past the first.
    const int second = connectOutgoing(QStringLiteral("300"));
    EXPECT_EQ(second, 8);

    journal().clear();
    phone.lines().SelectLine(0);
    // The chosen line's call is retrieved before the other is held.
    EXPECT_EQ(journal(), (Journal{"retrieveCall(7)", "holdCall(8)"}));
    EXPECT_FALSE(line(0).held);
    EXPECT_TRUE(line(1).held);
    EXPECT_EQ(view.faces[0], LineFace::Normal);
    EXPECT_EQ(view.faces[1], LineFace::Held);
    EXPECT_EQ(view.status, "Connected...");
    EXPECT_EQ(view.number, "200");
}

TEST_F(CallStates, HangUpButtonFollowsTheSelectedLine)
{
    connectOutgoing(QStringLiteral("200"));
    phone.lines().SelectLine(1);
    EXPECT_FALSE(view.hangUpEnabled) << "line 2 is free";
    connectOutgoing(QStringLiteral("300"));
    phone.lines().SelectLine(0);
    EXPECT_TRUE(view.hangUpEnabled);

    // Line 1's far end hangs up while it is selected: the button goes off
    // with it, and comes back for the call still up on line 2.
    event(7, ORVANTA_CALL_DISCONNECTED);
    EXPECT_FALSE(view.hangUpEnabled);
    phone.lines().SelectLine(1);
    EXPECT_TRUE(view.hangUpEnabled);
    journal().clear();
    // Hang-up acts on the selected line's call, id 8, not on the ended one.
    phone.calls().EndCall();
    EXPECT_EQ(journal(), (Journal{"releaseCall(8)"}));
}

TEST_F(CallStates, RunningCallTimersCountTheRemainingTimeDown)
{
    const struct {
        const char* name;
        std::optional<int> remaining;
        int lines;  // connected lines, each with its running timer
        int seconds;
        QString shown;
    } cases[] = {
        {"unknown stays empty", std::nullopt, 1, 3, ""},
        {"one line", 120, 1, 3, "00:01:57"},
        {"each line's timer counts", 120, 2, 3, "00:01:54"},
        {"never below zero", 2, 1, 5, "00:00:00"},
    };
    // Remaining time drops by one for each tick of each running timer. With two lines over 3 s,
    // 120 − 6 gives 00:01:54, and 2 − 5 is clamped to zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.phone.calls().setRemainingTime(c.remaining);
        for (int n = 0; n < c.lines; ++n) {
            rig.phone.lines().SelectLine(n);
            rig.connectOutgoing(QString::number(200 + n));
        }
        for (int second = 0; second < c.seconds; ++second) {
            for (int n : rig.timers.running) {
                rig.phone.calls().tickLine(n);
            }
        }
        EXPECT_EQ(rig.view.remainingTime, c.shown);
    }
}

TEST_F(CallStates, CallEndingOnAnotherLineFreesAndLogsThatLine)
{
    connectOutgoing(QStringLiteral("200"));
    // Three ticks leave the shown duration at 00:00:02.
    ticks(0, 3);
    phone.lines().SelectLine(1);
    view.statusHistory.clear();

    event(7, ORVANTA_CALL_DISCONNECTED);
    EXPECT_FALSE(line(0).inUse());
    EXPECT_EQ(line(0).callId, -1);
    EXPECT_EQ(line(0).lineStatus, "Ready To Call...");
    EXPECT_EQ(view.tooltips[0], "Line1");
    EXPECT_EQ(log.entries, (std::vector<LogEntry>{{"200", "00:00:02", 'D'}}));
    EXPECT_TRUE(timers.running.empty());
    EXPECT_TRUE(view.statusHistory.isEmpty());  // line 2 is what the user sees

    timers.firePending();
    EXPECT_EQ(balance.queries, 1);
    // The freed line takes calls again.
    phone.lines().SelectLine(0);
    connectOutgoing(QStringLiteral("300"));
    // The freed line takes the next call id, 8.
    EXPECT_EQ(line(0).callId, 8);
}

TEST_F(CallStates, IncomingCallOnAnotherLineWaitsThere)
{
    phone.lines().SelectLine(2);
    phone.calls().OnIncomingCall(7, QStringLiteral("sip:4711@sip.example"));
    EXPECT_EQ(line(0).callId, 7);
    EXPECT_EQ(line(0).lineStatus, "Incoming...");
    EXPECT_EQ(view.tooltips[0], "INCOMING CALL");
    EXPECT_TRUE(view.flashing);

    phone.lines().SelectLine(0);
    EXPECT_EQ(view.number, "4711");
    EXPECT_EQ(sounds.events.back(), "ring");
}

TEST_F(CallStates, HangUpReleasesTheCallAndTheLineWaitsForTheEngine)
{
    connectOutgoing(QStringLiteral("200"));
    journal().clear();
    // Hang-up only asks the engine to release; the line stays in use until the engine reports the
    // end.
    phone.calls().EndCall();
    EXPECT_EQ(journal(), (Journal{"releaseCall(7)"}));
    EXPECT_FALSE(view.hangUpEnabled);
    EXPECT_EQ(view.callTooltip, "ReDial");
    EXPECT_TRUE(line(0).inUse());
    // A second Enter does not hang up twice.
    phone.entry().keyPress(KeyPress::of(KeyPress::Kind::Enter));
    EXPECT_EQ(journal().size(), 1u);
    event(7, ORVANTA_CALL_DISCONNECTED);
    EXPECT_FALSE(line(0).inUse());
}

TEST_F(CallStates, QuitIsRefusedOnlyWhileTheSelectedLineIsInUse)
{
    // With no call up, quitting only needs confirmation.
    EXPECT_EQ(phone.checkQuit(), CallController::QuitCheck::Confirm);
    connectOutgoing(QStringLiteral("200"));
    EXPECT_TRUE(phone.selectedLineInUse());
    EXPECT_EQ(phone.checkQuit(), CallController::QuitCheck::Refused);
    EXPECT_EQ(view.messages, QStringList{"Please disconnect call first"});
    phone.lines().SelectLine(1);
    EXPECT_FALSE(phone.selectedLineInUse());
    EXPECT_EQ(phone.checkQuit(), CallController::QuitCheck::Confirm);
}

TEST_F(CallStates, InternetLossEndsTheCallAndItsReturnShowsReadyOnce)
{
    connectOutgoing(QStringLiteral("200"));
    journal().clear();
    // Losing the connection releases the call at once, and a repeated loss report releases nothing
    // more.
    phone.internet().check(false);
    EXPECT_EQ(journal(), (Journal{"releaseCall(7)"}));
    EXPECT_EQ(view.internetText, "! No Internet Access");
    EXPECT_EQ(view.status, "");
    EXPECT_FALSE(phone.selectedLineInUse());
    phone.internet().check(false);
    EXPECT_EQ(journal().size(), 1u);

    event(7, ORVANTA_CALL_DISCONNECTED);
    // The late disconnect and its delayed refresh must not bring back "Disconnected...".
    timers.firePending();
    EXPECT_FALSE(view.statusHistory.contains("Disconnected..."));
    EXPECT_EQ(view.status, "");

    view.statusHistory.clear();
    // Two reports of the connection coming back show "Ready" only once.
    phone.internet().check(true);
    phone.internet().check(true);
    EXPECT_EQ(view.statusHistory, QStringList{kReady});
    EXPECT_EQ(view.internetText, "");
}

// The engine may report the end late or never: the line is free at once,
// its timer stops and a late report does not touch what was typed since.
TEST_F(CallStates, InternetLossFreesTheLineWithoutWaitingForTheEngine)
{
    connectOutgoing(QStringLiteral("200"));
    ticks(0, 5);
    ASSERT_TRUE(timers.running.contains(0));
    phone.internet().check(false);
    EXPECT_FALSE(timers.running.contains(0));
    EXPECT_EQ(line(0).callId, -1);
    // The line's call id and elapsed count are cleared without waiting for the engine.
    EXPECT_EQ(line(0).elapsedSeconds, 0);

    phone.internet().check(true);
    type(QStringLiteral("55"));
    event(7, ORVANTA_CALL_DISCONNECTED);
    timers.firePending();
    // The late disconnect must not clear digits typed after the loss.
    EXPECT_EQ(view.number, "55");
    phone.lines().SelectLine(1);
    phone.lines().SelectLine(0);
    EXPECT_EQ(view.status, "Ready To Call...");
}

TEST_F(CallStates, ResetLinesFreesEveryLineAndRefusesCalls)
{
    connectOutgoing(QStringLiteral("200"));
    phone.features().setAutoAnswer(true);
    // Resetting also turns auto-answer off and refuses calls until the session is ready again.
    phone.calls().ResetLines();
    EXPECT_FALSE(state().callsAllowed);
    EXPECT_FALSE(state().autoAnswer);
    EXPECT_FALSE(line(0).inUse());
    EXPECT_EQ(line(0).lineStatus, "Ready To Call...");
    EXPECT_TRUE(timers.running.empty());
    EXPECT_FALSE(view.bannerVisible);

    phone.lines().SelectLine(1);
    EXPECT_EQ(view.status, "Registering...");
    view.messages.clear();
    // Calls are refused with a message while not registered.
    phone.entry().MakeCall();
    EXPECT_EQ(view.messages, QStringList{"You are not Registered"});
}

}
}

namespace orvanta::test {
namespace {

TEST(CallControllerWithoutEngine, RefusesCallsInsteadOfCrashing)
{
    FakeCallView view;
    FakeSounds sounds;
    FakeTimers timers;
    FakeCallLog log;
    FakeBalance balance;
    // The library path does not exist, so the host never loads and every engine call is refused.
    EngineHost missing("/nonexistent/libOrvanta.so");
    CallController phone{missing, CallPorts{view, sounds, timers, log, balance}};
    phone.calls().SessionReady(QStringLiteral("u"));
    phone.entry().keyPress(KeyPress::of(QLatin1Char('5')));
    phone.entry().MakeCall();
    phone.features().Record();
    // No call id is taken and recording stays off, although SessionReady, a key press, MakeCall
    // and Record were all called.
    EXPECT_EQ(phone.state().selected().callId, -1);
    EXPECT_FALSE(phone.state().recording);
}

}
}

namespace orvanta::test {
namespace {

// The controller is destroyed inside the block, and only its delayed 300 ms refresh outlives it.
TEST(CallStateMachineLifetime, DelayedRefreshAfterTheControllerIsGoneDoesNothing)
{
    FakeCallView view;
    FakeSounds sounds;
    FakeTimers timers;
    FakeCallLog log;
    FakeBalance balance;
    {
        FakeEngine engine;
        engine.load();
        CallController phone{engine, CallPorts{view, sounds, timers, log, balance}};
        phone.calls().SessionReady(QStringLiteral("u"));
        phone.state().number = QStringLiteral("12");
        phone.entry().MakeCall();
        const int id = phone.state().selected().callId;
        for (int s : {ORVANTA_CALL_CALLING, ORVANTA_CALL_CONNECTED, ORVANTA_CALL_DISCONNECTED}) {
            phone.calls().OnCallState(id, s);
        }
    }
    ASSERT_EQ(timers.pending.size(), 1u);
    // Firing the leftover timer must not reach the destroyed controller, so no balance query is
    // made.
    timers.firePending();
    EXPECT_EQ(balance.queries, 0);
}

}
}
