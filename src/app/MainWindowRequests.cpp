#include "app/MainWindowRequests.h"

#include "app/DialerCore.h"
#include "app/DialerWindows.h"
#include "controls/MessageBox.h"
#include "mainwnd/CZebSoftPhoneDlg.h"
#include "signin/CMainLogin.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace orvanta {

MainWindowRequests::MainWindowRequests(DialerCore& core, DialerWindows& windows,
                                       bool startMinimized, QObject* parent)
        : QObject(parent), core_(core), windows_(windows)
{
    const auto tellObserver = [this] {
        if (observer_) {
            observer_();
        }
    };
    connect(&core_.session(), &Session::registrationChanged, this, tellObserver);
    // A sign-in dialog registers before the window allows calls: a dial
    // that waited for it goes out once the window has opened.
    connect(&core_.mainWindow(), &MainWindowModel::readyForCalls, this, tellObserver,
            Qt::QueuedConnection);
    if (startMinimized) {
        qApp->installEventFilter(this);
    }
}

// Only the active main window places calls: while a sign-in dialog runs
// (at start-up or for Account Login) a dial waits, and a failed attempt
// there is the dialog's to report; the user may still sign in.
DialRequestTarget::Registration MainWindowRequests::registration() const
{
    if (!core_.mainWindow().active()) {
        return Registration::Pending;
    }
    switch (core_.session().registrationState()) {
    case RegistrationState::Registered:
        return core_.calls().state().callsAllowed ? Registration::Registered
                                                  : Registration::Pending;
    case RegistrationState::Failed:
        return Registration::Failed;
    case RegistrationState::Unregistered:
    case RegistrationState::Registering:
        break;
    }
    return Registration::Pending;
}

void MainWindowRequests::raiseWindow()
{
    QWidget* front = nullptr;
    if (core_.mainWindow().active()) {
        front = windows_.mainWindow();
    } else if (CMainLogin* dialog = windows_.signInDialog(); dialog && dialog->isVisible()) {
        // The main window is not open yet, or Account Login took its place.
        front = dialog;
    }
    if (front) {
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
        front->show();
        front->raise();
        front->activateWindow();
    }
}

void MainWindowRequests::dial(const QString& number)
{
    CallController& calls = core_.calls();
    // A busy line would ignore the number, transfer mode would transfer to it.
    if (calls.selectedLineInUse() || calls.state().transferMode) {
        orvanta::showMessage(windows_.mainWindow(), QStringLiteral("Call is in progress"));
        return;
    }
    core_.dial(number);
}

void MainWindowRequests::answer()
{
    for (int line = 0; line < PhoneState::kCallLines; ++line) {
        if (core_.calls().state().line(line).incoming()) {
            core_.answerLine(line);
            return;
        }
    }
}

void MainWindowRequests::hangUp()
{
    if (core_.calls().selectedLineInUse()) {
        core_.calls().calls().EndCall();
    }
}

void MainWindowRequests::tellNotRegistered()
{
    orvanta::showMessage(windows_.mainWindow(), QStringLiteral("You are not Registered"));
}

bool MainWindowRequests::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && qobject_cast<CZebSoftPhoneDlg*>(watched)) {
        qApp->removeEventFilter(this);
        // Out of sight in the tray when there is one, else minimised.
        auto* window = static_cast<CZebSoftPhoneDlg*>(watched);
        QTimer::singleShot(0, window, [window] {
            if (QSystemTrayIcon::isSystemTrayAvailable()) {
                window->hide();
            } else {
                window->showMinimized();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

}
