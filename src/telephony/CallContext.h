/*
 * Bundles references to the shared PhoneState, the engine and the view, sound, timer, call-log and
 * balance ports that the call handling classes share, plus the status texts they show. Its helpers
 * write a value into the state and the view in one step, so the two stay in step. idleStatusLine
 * picks what the status line shows when no call needs it.
 */
#pragma once

#include "telephony/CallPorts.h"
#include "telephony/Engine.h"
#include "telephony/PhoneState.h"

namespace orvanta {

// The shared state and the ports that the call handling classes work on.
struct CallContext {
    // Every member is a reference, so the context owns nothing and each referenced object must
    // outlive it.
    PhoneState& state;
    Engine& engine;
    CallView& view;
    CallSounds& sounds;
    CallTimers& timers;
    CallLogSink& callLog;
    BalanceQuery& balance;

    // Status of the selected line, kept for when it is selected again.
    void setSelectedStatus(const QString& text)
    {
        // The text is stored on the selected line before it is shown, so selecting this line again
        // can show it again.
        state.selected().lineStatus = text;
        view.setStatusLine(text);
    }
    void setNumber(const QString& number)
    {
        // The dialled number in the state and the number shown are always set together here.
        state.number = number;
        view.setNumberDisplay(number);
    }
    // Message boxes of the dial pad and call button never stack: while one
    // is open, a second is dropped.
    void showGuardedMessage(const QString& text)
    {
        // The flag is set only while view.showMessage runs, so only a message asked for from
        // inside that call is dropped.
        if (state.messageBoxOpen) {
            return;
        }
        state.messageBoxOpen = true;
        view.showMessage(text);
        state.messageBoxOpen = false;
    }
};

namespace texts {
// The fixed texts of the status line, banner, tooltips and message boxes, shared by the call
// handling classes.
inline const QString readyToCall = QStringLiteral("Ready To Call...");
inline const QString calling = QStringLiteral("Calling...");
inline const QString incoming = QStringLiteral("Incoming...");
inline const QString ringing = QStringLiteral("Ringing...");
inline const QString answer = QStringLiteral("Answer...");
inline const QString connected = QStringLiteral("Connected...");
inline const QString disconnected = QStringLiteral("Disconnected...");
inline const QString missedCall = QStringLiteral("Missed Call...");
inline const QString onHold = QStringLiteral("On Hold...");
inline const QString registering = QStringLiteral("Registering...");
inline const QString readyPrefix = QStringLiteral("Ready : ");
inline const QString requestTimeout = QStringLiteral("Request Timeout");
inline const QString addressRefused = QStringLiteral("The SIP engine refused the account");
inline QString registrationFailed(int sipCode)
{
    // For example, 403 gives "Registration failed (SIP 403)".
    return QStringLiteral("Registration failed (SIP %1)").arg(sipCode);
}
inline const QString transferLeg = QStringLiteral("Transfering...");
inline const QString transferRequested = QStringLiteral("Transferring...");
inline const QString transferSucceeded = QStringLiteral("Transfer Succed...");
inline const QString transferFailed = QStringLiteral("Transfer Failed...");
inline const QString callTransferred = QStringLiteral("Call Transfered");
inline const QString enterTransferTarget = QStringLiteral("Enter Number + Press Call");
inline const QString dial = QStringLiteral("Dial");
inline const QString redial = QStringLiteral("ReDial");
inline const QString noInternet = QStringLiteral("! No Internet Access");
inline const QString notRegistered = QStringLiteral("You are not Registered");
inline const QString digitLimit = QStringLiteral("You can enter upto 25 digits");
inline const QString enterNumber = QStringLiteral("Please Enter Phone Number");
inline const QString invalidNumber = QStringLiteral("Please enter a valid Phone Number");
inline const QString noMicrophone =
    QStringLiteral("Call cannot be processed \nPlease connect a Microphone");
inline const QString handlerError = QStringLiteral("Error occured above updaterecentcall");
inline const QString disconnectFirst = QStringLiteral("Please disconnect call first");
inline const QString shiftTabRefused =
    QStringLiteral("Shif+Tab is not working on this registration page");
}

// What the status line says when no call needs it.
inline QString idleStatusLine(const PhoneState& state)
{
    // With no registration problem and user name "1001" this gives "Ready : 1001"; any recorded
    // problem text replaces it.
    return state.registrationProblem.isEmpty() ? texts::readyPrefix + state.userName
                                               : state.registrationProblem;
}

}
