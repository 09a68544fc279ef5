/*
 * Drives each call line through the states the engine reports, and keeps the selected line's
 * status, buttons and display in step. OnCallState and OnIncomingCall find the line of a call id.
 * Then they change its LineState, which sits in the shared PhoneState. Only the selected line
 * (currentLine) writes to the view, and other lines just keep their status text for when they are
 * selected. A second outgoing call made while the selected line is busy is tracked as that line's
 * transfer leg in transferCallId. Each finished call is logged, its line cleared, and a balance
 * query runs later through the timer port, guarded by alive_. tickLine, called once a second per
 * line, updates the call duration and counts the remaining talk time down.
 */
#include "telephony/CallStateMachine.h"

#include <exception>

namespace orvanta {

QString durationText(int seconds)
{
    // For example, 3725 seconds gives 1 hour, 125 % 3600 / 60 = 2 minutes and 5 seconds, so
    // "01:02:05". %.2d is a minimum width, so 100 hours or more shows three digits.
    return QString::asprintf("%.2d:%.2d:%.2d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString callerNumber(const QString& callerUri)
{
    // Trace of "Name" <sip:1001@host>: the text inside the angle brackets is "sip:1001@host", the
    // part after the colon starts at "1001", and the text up to '@' gives "1001". With no '<', ':'
    // or '@' the whole remaining text is used. Input is cut to 256 characters and the result to
    // 64.
    QString uri = callerUri.left(CallStateMachine::kMaxCallerUri);
    // A display name may come first: "Name" <sip:user@host>
    const qsizetype open = uri.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = uri.indexOf(QLatin1Char('>'), open + 1);
        // With no closing '>', everything after '<' is kept.
        uri = uri.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    const qsizetype colon = uri.indexOf(QLatin1Char(':'));
    const qsizetype start = colon < 0 ? 0 : colon + 1;
    const qsizetype at = uri.indexOf(QLatin1Char('@'), start);
    const QString number = uri.mid(start, at < 0 ? -1 : at - start);
    return number.left(CallStateMachine::kMaxCallerNumber);
}

CallStateMachine::CallStateMachine(CallContext& context, LineSelector& selector,
                                   CallFeatures& features)
        : c_(context), selector_(selector), features_(features)
{
    // Every line starts out showing the ready text.
    for (LineState& line : c_.state.lines) {
        line.lineStatus = texts::readyToCall;
    }
}

void CallStateMachine::ResetLines()
{
    // Each timer is stopped before the line is reset. The reset zeroes timerId, and stopTimer
    // would then skip a timer that is still running.
    for (int i = 0; i < PhoneState::kCallLines; ++i) {
        stopTimer(i);
        c_.state.line(i) = LineState{};
        c_.state.line(i).lineStatus = texts::readyToCall;
        selector_.ShowLine(i);
    }
    c_.state.currentLine = 0;
    selector_.markLine(0);
    c_.state.callsAllowed = false;
    c_.state.autoAnswer = false;
    c_.state.doNotDisturb = false;
    c_.state.conferenceActive = false;
    c_.state.transferMode = false;
    c_.view.setToggle(Toggle::AutoAnswer, false);
    c_.view.setToggle(Toggle::DoNotDisturb, false);
    c_.view.setToggle(Toggle::Conference, false);
    c_.view.setToggle(Toggle::Transfer, false);
    c_.view.setBannerVisible(false);
}

void CallStateMachine::SessionReady(const QString& userName)
{
    c_.state.userName = userName;
    c_.state.registrationProblem.clear();
    // readyShown must be set here, because showIdleStatus writes nothing before it.
    c_.state.readyShown = true;
    c_.view.setBannerVisible(true);
    c_.view.setStatusLine(texts::readyPrefix + userName);
    c_.state.callsAllowed = true;
}

void CallStateMachine::RegistrationLost(const QString& problem)
{
    c_.state.registrationProblem = problem;
    showIdleStatus();
}

void CallStateMachine::RegistrationRestored()
{
    // Nothing is recorded, so the status line is left as it is when a restore is reported again.
    if (c_.state.registrationProblem.isEmpty()) {
        return;
    }
    c_.state.registrationProblem.clear();
    showIdleStatus();
}

// A call in progress keeps its own status; so does a lost internet.
void CallStateMachine::showIdleStatus()
{
    // Nothing is written before SessionReady, while the internet is lost, or while the selected
    // line has a call.
    if (c_.state.readyShown && !c_.state.internetLost && !c_.state.selected().inUse()) {
        c_.view.setStatusLine(idleStatusLine(c_.state));
    }
}

bool CallStateMachine::isSelectedCall(int callId) const
{
    // A callId of -1 never counts as a match, even when the selected line holds -1.
    return callId != -1 && callId == c_.state.selected().callId;
}

bool CallStateMachine::isTransferLeg(int callId) const
{
    return callId != -1 && callId == c_.state.selected().transferCallId;
}

int CallStateMachine::OnCallState(int callId, int state)
{
    // Returns 1 once the state is handled. Returns 0 after showing the error text when a handler
    // throws a std::exception. Other exception types are not caught here.
    try {
        switch (state) {
        case ORVANTA_CALL_CALLING:
            onCalling(callId);
            break;
        case ORVANTA_CALL_RINGING:
            onRinging(callId);
            break;
        case ORVANTA_CALL_ANSWERING:
            onAnswering(callId);
            break;
        case ORVANTA_CALL_CONNECTED:
            onConnected(callId);
            break;
        case ORVANTA_CALL_DISCONNECTED:
            onDisconnected(callId);
            break;
        default:  // ORVANTA_CALL_INCOMING comes through OnIncomingCall
            break;
        }
    } catch (const std::exception&) {
        c_.view.showMessage(texts::handlerError);
        return 0;
    }
    return 1;
}

void CallStateMachine::onCalling(int callId)
{
    LineState& l = c_.state.selected();
    // An outgoing call reported while the selected line already holds a different call becomes
    // that line's transfer leg. It only changes the banner, since its id differs from l.callId
    // below.
    if (l.busy() && callId != l.callId) {
        l.transferCallId = callId;
        l.transferText = texts::transferLeg;
        c_.view.setBanner(l.transferText);
    }
    // A free selected line claims the new call, so the check below takes effect.
    if (!l.busy()) {
        l.callId = callId;
    }
    if (callId == l.callId) {
        l.phase = LinePhase::Calling;
        l.origin = CallOrigin::Placed;
        c_.state.hangUpPressed = false;
        c_.setSelectedStatus(texts::calling);
        c_.view.setHangUpEnabled(true);
    }
}

void CallStateMachine::onRinging(int callId)
{
    // Ringing on the transfer leg is ignored. Call ids found on no line are ignored as well.
    if (isTransferLeg(callId)) {
        return;
    }
    if (isSelectedCall(callId)) {
        c_.state.selected().phase = LinePhase::Ringing;
        c_.setSelectedStatus(texts::ringing);
    } else if (const int n = c_.state.lineOfCall(callId); n >= 0) {
        c_.state.line(n).phase = LinePhase::Ringing;
        c_.state.line(n).lineStatus = texts::ringing;
    }
}

void CallStateMachine::onAnswering(int callId)
{
    LineState& l = c_.state.selected();
    // Reaching this state on the transfer leg ends the original call. Its release later arrives as
    // a disconnect of the selected call, which onDisconnected handles while transferCallId is
    // still set.
    if (isTransferLeg(callId)) {
        // The transfer target took the call: our own leg is done.
        c_.engine.releaseCall(l.callId);
    } else if (isSelectedCall(callId)) {
        l.phase = LinePhase::Answering;
        c_.setSelectedStatus(texts::answer);
    } else if (const int n = c_.state.lineOfCall(callId); n >= 0) {
        c_.state.line(n).phase = LinePhase::Answering;
        c_.state.line(n).lineStatus = texts::answer;
    }
}

void CallStateMachine::onConnected(int callId)
{
    // A connected transfer leg replaces the line's call, and the transfer state is cleared.
    if (isTransferLeg(callId)) {
        LineState& l = c_.state.selected();
        l.callId = l.transferCallId;
        l.transferCallId = -1;
        c_.setSelectedStatus(texts::connected);
        c_.state.wasConnected = true;
        l.transferText = texts::transferSucceeded;
        c_.view.setBanner(l.transferText);
        l.transferring = false;
        features_.ToggleTransfer();
        return;
    }
    // The selected line is checked first. Otherwise the call is searched on every line, and ids
    // found nowhere are ignored.
    const int n = isSelectedCall(callId) ? c_.state.currentLine : c_.state.lineOfCall(callId);
    if (n < 0) {
        return;
    }
    LineState& l = c_.state.line(n);
    const bool placedHere = l.outgoing();
    l.phase = LinePhase::Connected;
    c_.state.wasConnected = true;
    if (n == c_.state.currentLine) {
        c_.setSelectedStatus(texts::connected);
    } else {
        l.lineStatus = texts::connected;
    }
    // startTimer stops any running timer of the line first, so a repeated connect report restarts
    // the count without starting a second timer.
    startTimer(n);
    c_.sounds.stop();
    selector_.ShowLine(n);
    // A call placed on a line the user has since left waits on hold.
    if (n != c_.state.currentLine && placedHere) {
        selector_.holdLine(n);
    }
    c_.view.setFlashing(false);
}

void CallStateMachine::onDisconnected(int callId)
{
    LineState& l = c_.state.selected();
    // Four cases. A failed transfer leg drops only the leg. The original call ending while a leg
    // is pending hands the line to the leg. The selected call ending with no leg gets full
    // cleanup. A call on another line is freed quietly. finishDisconnect runs after each case.
    if (isTransferLeg(callId)) {
        l.transferText = texts::transferFailed;
        c_.view.setBanner(l.transferText);
        l.transferCallId = -1;
        l.transferring = false;
        features_.ToggleTransfer();
    } else if (isSelectedCall(callId) && l.transferCallId != -1) {
        c_.view.setBanner(texts::transferLeg);
        l.callId = l.transferCallId;
        l.transferCallId = -1;
    } else if (isSelectedCall(callId)) {
        disconnectSelected();
    } else if (const int n = c_.state.lineOfCall(callId); n >= 0) {
        disconnectOther(n);
    }
    finishDisconnect();
}

void CallStateMachine::disconnectSelected()
{
    const int n = c_.state.currentLine;
    LineState& l = c_.state.selected();
    // An incoming call ended while do-not-disturb is on shows only "Missed Call...". The timer,
    // buttons and delayed balance query are skipped.
    if (c_.state.doNotDisturb && l.incoming()) {
        c_.view.setStatusLine(texts::missedCall);
    } else {
        if (!c_.state.internetLost) {
            c_.view.setStatusLine(texts::disconnected);
        }
        c_.view.setCallTooltip(texts::redial);
        stopTimer(n);
        c_.view.setCallTimerText({});
        c_.view.setHangUpEnabled(false);
        // The delayed action checks the weak reference first, so it does nothing once this object
        // is destroyed.
        c_.timers.runLater(kBalanceDelayMs, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) {
                return;
            }
            refreshBalanceIfConnected();
            // A call placed in the meantime keeps its own status.
            if (!c_.state.internetLost && !c_.state.selected().inUse()) {
                c_.view.setStatusLine(idleStatusLine(c_.state));
            }
        });
    }

    // This cleanup runs in both branches above.
    l.lineStatus = texts::readyToCall;
    c_.setNumber({});
    c_.view.setContactName({});
    l.transferText.clear();
    l.rateText.clear();
    c_.view.setRateText({});
    c_.sounds.stop();
    c_.view.setFlashing(false);

    // The call is logged before clearLine, since logCall skips a line that is no longer busy.
    logCall(l);
    clearLine(n);
    selector_.ShowLine(n);
    features_.ToggleTransfer();

    if (l.transferring) {
        c_.view.setBanner(texts::callTransferred);
        l.transferring = false;
    }
    c_.state.hangUpPressed = false;
    if (l.inConference) {
        features_.memberCallEnded(n);
    }
}

// A line the user is not looking at: it is freed and logged all the same,
// without touching what the selected line shows.
void CallStateMachine::disconnectOther(int n)
{
    LineState& l = c_.state.line(n);
    // Conference membership is read before the line is cleared.
    const bool member = l.inConference;
    l.lineStatus = texts::readyToCall;
    l.transferText.clear();
    l.rateText.clear();
    l.transferring = false;
    logCall(l);
    clearLine(n);
    if (member) {
        features_.leaveConference(n);
        if (c_.state.selected().inConference) {
            c_.view.setStatusLine(c_.state.conferenceText);
        }
    }
    selector_.ShowLine(n);
    // Also delayed, so several calls ending close together still make at most one balance query,
    // through refreshBalanceIfConnected.
    c_.timers.runLater(kBalanceDelayMs, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) {
            refreshBalanceIfConnected();
        }
    });
}

void CallStateMachine::finishDisconnect()
{
    bool offered = false;
    for (int i = 0; i < PhoneState::kCallLines; ++i) {
        // Flashing stops only when no line still offers an incoming call. A second line that is
        // still ringing keeps it on.
        offered = offered || c_.state.line(i).incoming();
    }
    if (!offered) {
        c_.view.setFlashing(false);
    }
    features_.stopRecordingIfIdle();
    features_.endConferenceIfAlone();
}

void CallStateMachine::refreshBalanceIfConnected()
{
    // wasConnected is set on every connect. Clearing it here means only the first delayed refresh
    // after a connected call queries the balance.
    if (c_.state.wasConnected) {
        c_.balance.QueryBalance();
        c_.state.wasConnected = false;
    }
}

void CallStateMachine::logCall(const LineState& l)
{
    if (!l.busy()) {
        return;  // already freed, as after a lost connection
    }
    // Log letters: 'R' is a received call that connected, 'M' a received call that never
    // connected, and 'D' a dialled call, with a duration only when it connected.
    const bool received = l.origin == CallOrigin::Received;
    const QString& number = received ? l.remoteNumber : l.dialledNumber;
    if (l.connected()) {
        c_.callLog.AddCallLogEntry(number, l.durationText, received ? 'R' : 'D');
    } else {
        c_.callLog.AddCallLogEntry(number, {}, received ? 'M' : 'D');
    }
}

void CallStateMachine::clearLine(int n)
{
    stopTimer(n);
    c_.state.line(n).clearCall();
}

void CallStateMachine::startTimer(int n)
{
    // A line has at most one timer. timerId is 4000 + n, which is nonzero for every line n ≥ 0, so
    // stopTimer sees it as running.
    stopTimer(n);
    c_.timers.startLineTimer(n);
    c_.state.line(n).timerId = 4000 + n;
}

void CallStateMachine::stopTimer(int n)
{
    LineState& l = c_.state.line(n);
    if (l.timerId != 0) {
        c_.timers.stopLineTimer(n);
        l.timerId = 0;
    }
}

void CallStateMachine::tickLine(int n)
{
    // Line numbers outside 0..kCallLines-1 are ignored.
    if (n < 0 || n >= PhoneState::kCallLines) {
        return;
    }
    LineState& l = c_.state.line(n);
    // The text is made before the increment, so the first tick shows "00:00:00" and the second
    // "00:00:01".
    const QString text = durationText(l.elapsedSeconds);
    if (n == c_.state.currentLine && l.connected()) {
        c_.view.setCallTimerText(text);
    }
    l.durationText = text;
    ++l.elapsedSeconds;
    countDownRemainingTime();
}

void CallStateMachine::setRemainingTime(std::optional<int> seconds)
{
    c_.state.remainingSeconds = seconds;
    // No value clears the label.
    c_.view.setRemainingTime(seconds ? durationText(*seconds) : QString());
}

void CallStateMachine::countDownRemainingTime()
{
    std::optional<int>& left = c_.state.remainingSeconds;
    // The count stops at 0, and an unknown remaining time stays unknown.
    if (left && *left > 0) {
        setRemainingTime(*left - 1);
    }
}

int CallStateMachine::firstFreeLine() const
{
    // Returns the lowest free line, which may not be the selected one, or -1 when every line is
    // busy.
    for (int i = 0; i < PhoneState::kCallLines; ++i) {
        if (!c_.state.line(i).busy()) {
            return i;
        }
    }
    return -1;
}

int CallStateMachine::OnIncomingCall(int callId, const QString& callerUri)
{
    const LineState& l = c_.state.selected();
    const int n = firstFreeLine();
    // The call is released when the selected line is offered, placing or in a call, or when no
    // line is free. Every path returns 1.
    if (l.incoming() || l.outgoing() || l.connected() || n < 0) {
        c_.engine.releaseCall(callId);
        return 1;
    }
    c_.state.lastCaller = callerUri.left(kMaxCallerUri);
    c_.state.line(n).remoteNumber = callerNumber(callerUri);
    placeIncoming(callId, n);

    // Under do-not-disturb the call is placed on a line and then released. Its disconnect report
    // then logs it as missed.
    if (c_.state.doNotDisturb) {
        c_.engine.releaseCall(callId);
    } else if (c_.state.autoAnswer) {
        // The call button answers the selected line; a call that landed on
        // another line is answered by selecting that line.
        if (n == c_.state.currentLine) {
            selector_.pressCallButton();
        } else {
            selector_.SelectLine(n);
        }
    } else {
        c_.view.setHangUpEnabled(true);
    }
    return 1;
}

void CallStateMachine::placeIncoming(int callId, int n)
{
    LineState& l = c_.state.line(n);
    l.callId = callId;
    l.phase = LinePhase::Offered;
    l.origin = CallOrigin::Received;
    // Only the selected line shows the number, changes the status line and rings. Another line
    // just keeps its status text.
    if (n == c_.state.currentLine) {
        c_.state.hangUpPressed = false;
        c_.setNumber(l.remoteNumber);
        c_.setSelectedStatus(texts::incoming);
        c_.sounds.playRingLoop();
    } else {
        l.lineStatus = texts::incoming;
    }
    selector_.ShowLine(n);
    c_.view.setFlashing(true);
}

void CallStateMachine::EndCall()
{
    c_.state.hangUpPressed = true;
    c_.view.setHangUpEnabled(false);
    const LineState& l = c_.state.selected();
    // Ending a conference releases every member that has a call id. A non-conference call clears
    // the number, name and rate shown instead.
    if (l.inConference) {
        for (int i = 0; i < PhoneState::kCallLines; ++i) {
            const LineState& member = c_.state.line(i);
            if (member.inConference && member.callId != -1) {
                c_.engine.releaseCall(member.callId);
            }
        }
    } else {
        c_.setNumber({});
        c_.view.setContactName({});
        c_.view.setCallTooltip(texts::redial);
        c_.view.setRateText({});
    }
    // The line itself is cleared when the engine reports the end.
    if (l.busy() && l.callId != -1) {
        // A conference call was already released in the loop above.
        if (!l.inConference) {
            c_.engine.releaseCall(l.callId);
        }
        c_.sounds.stop();
        c_.view.setFlashing(false);
        // A pending transfer leg is released as well.
        if (l.transferCallId != -1) {
            c_.engine.releaseCall(l.transferCallId);
        }
    }
}

}
