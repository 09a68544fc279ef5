/*
 * Reacts to one connectivity check. When connected, it re-enables calling and, once after each
 * loss, restores the idle status. When disconnected, it ends the selected line's call, shows the
 * no-internet text and frees that line straight away.
 */
#include "telephony/InternetWatch.h"

namespace orvanta {

void InternetWatch::check(bool connected)
{
    PhoneState& s = c_.state;
    if (connected) {
        s.internetAvailable = true;
        c_.view.setCallButtonEnabled(true);
        if (s.internetFailureSeen) {
            c_.view.setHangUpEnabled(true);
            // readyShown limits the restore to the first connected check after a loss; the loss
            // branch resets it.
            if (!s.readyShown) {
                c_.view.setStatusLine(idleStatusLine(s));
                s.internetLost = false;
                c_.view.setInternetText({});
                s.readyShown = true;
            }
        }
        return;
    }

    s.internetAvailable = false;
    if (s.selected().inUse()) {
        calls_.EndCall();
    }
    s.internetLost = true;
    c_.view.setInternetText(texts::noInternet);
    c_.view.setStatusLine({});
    c_.view.setCallTimerText({});
    c_.view.setHangUpEnabled(true);
    s.internetFailureSeen = true;
    // The engine may never report the end without a network: free the line now.
    s.selected().lineStatus = texts::readyToCall;
    calls_.clearLine(s.currentLine);
    s.readyShown = false;
}

}
