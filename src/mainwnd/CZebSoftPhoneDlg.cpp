/*
 * Runs the main phone window. It builds a MainWindowFace whose button callbacks forward to the
 * call controller parts and the main window model, registers the face as the call view relay's
 * view, and registers itself as the model's view. Keys are turned into KeyPress values and offered
 * to the dial entry first. The menu and the tray icon are built from the model's command list. The
 * face's flashing signal drives a timer that asks the desktop for attention. The destructor undoes
 * both registrations made in the constructor.
 */
#include "mainwnd/CZebSoftPhoneDlg.h"

#include "controls/MessageBox.h"
#include "controls/WebPage.h"
#include "mainwnd/BalanceModel.h"
#include "telephony/CallController.h"
#include "telephony/CallViewRelay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace orvanta {

namespace {

// Size of the painted phone body the skinned dialog is drawn from, passed to phoneBodyImage
// together with two colours.
const QSize kWindowSize(340, 700);
// Period of the attention timer: while the face reports flashing, the desktop is alerted every
// half second.
constexpr std::chrono::milliseconds kFlashInterval{500};

// Named keys are checked first, then F1 to F6 become function numbers 1 to 6, then a single
// printable character; anything else gives nullopt so the key goes to the base dialog handler.
std::optional<KeyPress> keyPressOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return KeyPress::of(KeyPress::Kind::Backspace);
    case Qt::Key_Delete:
        return KeyPress::of(KeyPress::Kind::Delete);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyPress::of(KeyPress::Kind::Enter);
    case Qt::Key_Escape:
        return KeyPress::of(KeyPress::Kind::Escape);
    case Qt::Key_Tab:
        return KeyPress::of(KeyPress::Kind::Tab);
    case Qt::Key_Backtab:
        return KeyPress::of(KeyPress::Kind::BackTab);
    default:
        break;
    }
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F6) {
        // F1 starts the range, so F4 gives Key_F4 - Key_F1 + 1 = 4.
        return KeyPress::functionKey(event.key() - Qt::Key_F1 + 1);
    }
    const QString text = event.text();
    // Empty text, text of several characters or a non-printable character gives no KeyPress.
    if (text.size() == 1 && text[0].isPrint()) {
        return KeyPress::of(text[0]);
    }
    return std::nullopt;
}

}

// The Actions built by faceActions capture this, and they reach calls_ and model_ only when the
// face later calls them, not during construction.
CZebSoftPhoneDlg::CZebSoftPhoneDlg(const Parts& parts, QWidget* parent)
        : SkinnedDialog(phoneBodyImage(kWindowSize, QColor(30, 60, 100), QColor(191, 239, 255)),
                        parent),
          model_(parts.model), calls_(parts.calls), callView_(parts.callView),
          face_(*this, faceActions())
{
    setWindowTitle(QStringLiteral("Orvanta"));
    setFocusPolicy(Qt::StrongFocus);
    // Centres the window on the available area of its screen; the move is skipped when no screen
    // is known.
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Both registrations are undone in the destructor, so neither side keeps a pointer to this
    // window or its face.
    callView_.attach(&face_);
    model_.attachView(this);
    connect(&model_, &MainWindowModel::ended, this, &CZebSoftPhoneDlg::onEnded);
    connect(&face_, &MainWindowFace::flashingChanged, this, &CZebSoftPhoneDlg::onFlashing);
    flashTimer_.setInterval(kFlashInterval);
    // Each timeout asks the desktop to alert for 400 ms, so the alert repeats for as long as the
    // timer runs.
    connect(&flashTimer_, &QTimer::timeout, this, [this] { QApplication::alert(this, 400); });
    bindBalance(parts.balance);
    buildMenuAndTray();
}

CZebSoftPhoneDlg::~CZebSoftPhoneDlg()
{
    callView_.attach(nullptr);
    model_.attachView(nullptr);
}

// Maps each model message to its user text; a value outside the listed cases gives an empty
// string.
QString CZebSoftPhoneDlg::messageText(MainMessage message)
{
    switch (message) {
    case MainMessage::NotRegistered:
        return QStringLiteral("You are not Registered");
    case MainMessage::CallInProgress:
        return QStringLiteral("Call is in progress");
    case MainMessage::CheckInternet:
        return QStringLiteral("Please check your Internet and Re-login");
    case MainMessage::RechargeUnavailable:
        return QStringLiteral("Request cannot be processed,Please contact support");
    case MainMessage::WrongCredentials:
        return QStringLiteral("Wrong Username/Password \nPlease contact support team");
    case MainMessage::RequestTimedOut:
        return QStringLiteral("Request Timedout \nPlease contact support team");
    case MainMessage::PortalError:
        return QStringLiteral("Error in OpenURL");
    case MainMessage::PortalException:
        return QStringLiteral("Received Exception from OpenURL()");
    }
    return {};
}

// Each callback forwards one face button to calls_ or model_. The settings callback opens the menu
// at (30, 210) in window coordinates, and does nothing while the selected line is in use.
MainWindowFace::Actions CZebSoftPhoneDlg::faceActions()
{
    MainWindowFace::Actions a;
    a.dialKey = [this](QChar key) { calls_.entry().pressDialKey(key); };
    a.selectLine = [this](int line) { calls_.lines().SelectLine(line); };
    a.toggle = [this](Toggle toggle, bool pressed) { onToggle(toggle, pressed); };
    a.call = [this] { calls_.entry().MakeCall(); };
    a.hangUp = [this] { calls_.calls().EndCall(); };
    a.clear = [this] { calls_.entry().Clear(); };
    a.back = [this] { calls_.entry().Back(); };
    a.redial = [this] { calls_.entry().Redial(); };
    a.settings = [this] {
        if (!calls_.selectedLineInUse()) {
            menu_->popup(mapToGlobal(QPoint(30, 210)));
        }
    };
    a.help = [this] { model_.run(CommandId::About); };
    a.minimize = [this] { showMinimized(); };
    // The Close button passes false, as the ConfirmQuit key result does, while closeEvent passes
    // true.
    a.close = [this] { model_.requestQuit(false); };
    a.myAccount = [this] { model_.openMyAccount(); };
    return a;
}

// A shown balance replaces the label text only when an answer came with it; with no answer, the
// label is shown with whatever text it already had. An Unreachable failure maps to
// PortalException, and any other failure to PortalError.
void CZebSoftPhoneDlg::bindBalance(BalanceModel& balance)
{
    connect(&balance, &BalanceModel::balanceShown, this,
            [this](const std::optional<BalanceAnswer>& answer) {
                if (answer) {
                    face_.setBalanceText(QStringLiteral("Balance :") + answer->balance +
                                         answer->currency);
                }
                face_.balance()->show();
            });
    connect(&balance, &BalanceModel::balanceFailed, this, [this](BalanceFailure failure) {
        showMessage(failure == BalanceFailure::Unreachable ? MainMessage::PortalException
                                                           : MainMessage::PortalError);
    });
}

// Only commands marked inMenu get a menu entry, and each entry runs its own id through the model
// when chosen.
void CZebSoftPhoneDlg::buildMenuAndTray()
{
    menu_ = new QMenu(QStringLiteral("Menu"), this);
    for (const Command& command : model_.commands().commands()) {
        if (command.inMenu) {
            const CommandId id = command.id;
            menu_->addAction(command.label, this, [this, id] { model_.run(id); });
        }
    }
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Orvanta"));
    // The tray image is the skin background scaled to fit 32 by 32, with its aspect ratio kept.
    tray_->setIcon(QIcon(QPixmap::fromImage(
        background().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // A sign-in dialog (at start-up or Account Login) stands in
                // for the window meanwhile.
                if (!model_.active()) {
                    return;
                }
                // A single click toggles the window and a double click shows and raises it, and
                // both then ask the side windows to hide. A context click raises the window and
                // opens the command menu at the cursor.
                switch (why) {
                case QSystemTrayIcon::Trigger:
                    setVisible(!isVisible());
                    emit sideWindowsToHide();
                    break;
                case QSystemTrayIcon::DoubleClick:
                    QDialog::show();
                    raise();
                    emit sideWindowsToHide();
                    break;
                case QSystemTrayIcon::Context:
                    raise();
                    menu_->popup(QCursor::pos());
                    break;
                default:
                    break;
                }
            });
    // Added as the window opens, also without a tray at that moment: the
    // icon joins a tray that appears later.
    connect(&model_, &MainWindowModel::opened, tray_, &QSystemTrayIcon::show);
}

// Hold, transfer, conference and record are forwarded without the pressed state. Only auto answer
// and do-not-disturb set the face button back here, because the face reverts every press and waits
// for setToggle.
void CZebSoftPhoneDlg::onToggle(Toggle toggle, bool pressed)
{
    CallFeatures& features = calls_.features();
    switch (toggle) {
    case Toggle::Hold:
        features.Hold();
        break;
    case Toggle::Transfer:
        features.ToggleTransfer();
        break;
    case Toggle::Conference:
        features.Conference();
        break;
    case Toggle::Record:
        features.Record();
        break;
    case Toggle::AutoAnswer:
        features.setAutoAnswer(pressed);
        face_.setToggle(toggle, pressed);
        break;
    case Toggle::DoNotDisturb:
        features.setDoNotDisturb(pressed);
        face_.setToggle(toggle, pressed);
        break;
    }
}

void CZebSoftPhoneDlg::onFlashing(bool flashing)
{
    // The timer is started only when inactive, so repeated true reports do not restart the
    // interval; QTimer::start would restart a running timer.
    if (flashing && !flashTimer_.isActive()) {
        flashTimer_.start();
    } else if (!flashing) {
        flashTimer_.stop();
    }
}

void CZebSoftPhoneDlg::onEnded()
{
    // Flashing stops first, so no alert fires after the window is done.
    flashTimer_.stop();
    // The sign-in dialog that takes over may open the window again.
    if (!model_.handedOverToSignIn()) {
        tray_->hide();
    }
    done(QDialog::Accepted);
}

// The window closes only once the model has finished. Before that, the close is refused and the
// model is asked to quit, with true marking that the request came from closing the window.
void CZebSoftPhoneDlg::closeEvent(QCloseEvent* event)
{
    if (model_.finished()) {
        event->accept();
        return;
    }
    event->ignore();
    model_.requestQuit(true);
}

void CZebSoftPhoneDlg::keyPressEvent(QKeyEvent* event)
{
    // While the model waits, keys are accepted and so consumed rather than kept for later.
    if (model_.waiting()) {
        event->accept();  // a wait drops the keys made meanwhile
        return;
    }
    const std::optional<KeyPress> key = keyPressOf(*event);
    if (!key) {
        // Keys with no KeyPress go to the base handler unchanged.
        SkinnedDialog::keyPressEvent(event);
        return;
    }
    // The dial entry decides first: handled keys are consumed, ConfirmQuit asks the model to quit
    // with false, and PassOn goes to the base handler.
    switch (calls_.entry().keyPress(*key)) {
    case KeyResult::Handled:
        event->accept();
        break;
    case KeyResult::ConfirmQuit:
        model_.requestQuit(false);
        break;
    case KeyResult::PassOn:
        // Escape is withheld from the base handler, where QDialog would turn it into reject().
        if (key->kind != KeyPress::Kind::Escape) {
            SkinnedDialog::keyPressEvent(event);
        }
        break;
    }
}

void CZebSoftPhoneDlg::reject()
{
    // Escape belongs to the dial pad, never to closing the window.
}

// Any status other than InvalidDialer shows the inactive text.
void CZebSoftPhoneDlg::showDialerStatus(DialerStatus status)
{
    face_.setStatusLine(status == DialerStatus::InvalidDialer ? QStringLiteral("Invalid Dialer")
                                                              : QStringLiteral("Inactive Dialer"));
}

void CZebSoftPhoneDlg::showProvisionedTexts(const QString& header, const QString& footer)
{
    face_.setBanner(header);
    face_.setFooter(footer);
}

void CZebSoftPhoneDlg::showMessage(MainMessage message)
{
    orvanta::showMessage(this, messageText(message));
}

// The caller says whether the request came from closing the window, and the answer from the
// confirm box is returned.
bool CZebSoftPhoneDlg::confirmQuit(bool fromWindowClose)
{
    const QString question =
        fromWindowClose ? QStringLiteral("Are you sure you want to close the Application ?")
                        : QStringLiteral("Are you sure you want to close the Application?");
    return confirm(this, question, QStringLiteral("Confirm to Quit"));
}

void CZebSoftPhoneDlg::showDialPanel()
{
    face_.showDialPanel();
}

void CZebSoftPhoneDlg::setWaiting(bool waiting)
{
    face_.setWaiting(waiting);
}

void CZebSoftPhoneDlg::showIncomingMessage(const QString& sender, const QString& text)
{
    // For sender 1001 and text hi, lastMessage_ becomes "1001: hi" and the banner reads "Message
    // from 1001: hi".
    lastMessage_ = sender + QStringLiteral(": ") + text;
    face_.setBanner(QStringLiteral("Message from ") + lastMessage_);
}

void CZebSoftPhoneDlg::openUrl(const QString& url)
{
    // The window is passed as parent, so a browser failure message appears over it.
    openWebPage(this, url);
}

}
