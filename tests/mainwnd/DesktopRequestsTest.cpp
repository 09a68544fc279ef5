// What comes from the desktop rather than the window: dial requests of
// links and second starts, --minimized, and the tray icon, against the
// scripted engine. The sign-in dialog (at start-up or for Account Login)
// stands in for the main window meanwhile.
#include "MainWindowHarness.h"
#include "app/LinkRequests.h"
#include "app/MainWindowRequests.h"

#include <QSystemTrayIcon>

namespace {

using namespace orvanta;
using Kind = platform::InstanceRequest::Kind;

// Each test gets a fresh harness on the scripted engine, whose registrations answer with account
// 21. The request objects are built only when a test calls takeRequests, so a test can wire them
// before or after signing in.
class DesktopRequests : public testing::Test {
protected:
    // The scripted engine is loaded and reset here, so call records from earlier tests do not leak
    // into this one.
    void SetUp() override { harness_.buildOnScriptedEngine(scripted_); }

    // The requests wired as main() wires them.
    void takeRequests(bool startMinimized = false)
    {
        // The startMinimized flag goes straight into the target; only the minimised-start test
        // sets it.
        target_ =
            std::make_unique<MainWindowRequests>(*harness_.core, *harness_.windows, startMinimized);
        // requests_ is built on target_ and is declared after it, so it is destroyed first.
        requests_ = std::make_unique<LinkRequests>(*target_);
        // The observer is set only after requests_ is assigned, so the lambda never reaches an
        // empty pointer. Each registration change from the target then reaches requests_.
        target_->setRegistrationObserver([this] { requests_->registrationChanged(); });
    }
    void take(Kind kind, const char* number = "")
    {
        // A request is a kind plus a Latin-1 number; the default empty number is what Show
        // requests use.
        requests_->take({kind, QString::fromLatin1(number)});
        // Processing events once lets work that the request queued run before the test checks the
        // result.
        QCoreApplication::processEvents();
    }

    // Opens the window as start-up does after the sign-in dialog.
    void openWindow()
    {
        harness_.window()->show();
        // Showing the window and then opening the model is the order start-up uses after the
        // sign-in dialog is accepted.
        harness_.model().open();
    }
    // Opens it signed in from the saved account, registered.
    void openRegistered()
    {
        harness_.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        // The engine must first be asked to register before acceptRegistration has anything to
        // confirm.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !scripted_.callsTo("dll_registerAccount").empty(); }, 2000));
        // The registrar answers 200 for account 21.
        ASSERT_TRUE(harness_.acceptRegistration(scripted_));
        ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.status() == "Ready : alice"; }, 1000));
    }
    CMainLogin* openAccountLogin()
    {
        // The dialog may show from inside the command, so the wait allows up to 4000 ms. The
        // method returns null if no dialog becomes visible in that time.
        harness_.model().run(CommandId::AccountLogin);
        if (!QTest::qWaitFor([this] { return harness_.openDialog() != nullptr; }, 4000)) {
            return nullptr;
        }
        return harness_.openDialog();
    }
    std::vector<test::ScriptedEngine::Call> placedCalls() const
    {
        // Every dll_makeCall the engine has recorded, in order, with its arguments.
        return scripted_.callsTo("dll_makeCall");
    }
    bool waitForCall() const
    {
        // This waits up to 2000 ms for the first placed call.
        return QTest::qWaitFor([this] { return !placedCalls().empty(); }, 2000);
    }

    MainWindowHarness harness_;
    test::ScriptedEngine scripted_;
    std::unique_ptr<MainWindowRequests> target_;
    std::unique_ptr<LinkRequests> requests_;
};

// The dialog registers before the window allows calls; the dial goes out
// once the window has opened, not at the next registration refresh.
TEST_F(DesktopRequests, ADialDuringTheSignInDialogIsPlacedOnceTheWindowOpens)
{
    // The requests are wired before sign-in, so the Dial request arrives while only the dialog is
    // up.
    takeRequests();
    // Taken while the dialog runs: the request runs from its event loop.
    requests_->take({Kind::Dial, QStringLiteral("5551234")});
    // The dialog registers and the registrar accepts account 21. The method returns null if the
    // dialog did not accept in time.
    ASSERT_NE(harness_.signInByDialog(scripted_, QStringLiteral("dave"), QStringLiteral("pw")),
              nullptr);
    EXPECT_FALSE(harness_.window()->isVisible()) << "the dialog is raised, not the window";
    // The 50 ms pause gives a dial that went out too early time to appear among the calls.
    QTest::qWait(50);
    EXPECT_TRUE(placedCalls().empty()) << "not before the window opened";

    // Opening the window is what releases the pending dial.
    openWindow();
    ASSERT_TRUE(waitForCall());
    const auto calls = placedCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The account comes from the dialog's registration, which is 21. The URI is built from the
    // requested number and the registrar host.
    EXPECT_EQ(calls[0].intArg(0), MainWindowHarness::kScriptedAccount);
    EXPECT_EQ(calls[0].textArg(1), "sip:5551234@reg.example");
    EXPECT_TRUE(harness_.window()->isVisible());
}

TEST_F(DesktopRequests, ADialDuringAccountLoginWaitsForTheWindowAndUsesTheNewAccount)
{
    // Here the window is already registered as account 21 before Account Login opens.
    openRegistered();
    takeRequests();
    CMainLogin* dialog = openAccountLogin();
    ASSERT_NE(dialog, nullptr);
    // Both Dial and Show are taken while the dialog is up. Show must not bring the window back
    // over the dialog.
    take(Kind::Dial, "200");
    take(Kind::Show);
    EXPECT_FALSE(harness_.window()->isVisible()) << "the dialog keeps the window's place";
    EXPECT_TRUE(dialog->isVisible());

    // The next registration returns account 22, so a call on the old account 21 would show up in
    // the check below.
    scripted_.setResult("dll_registerAccount", 22);
    dialog->userEdit()->setText(QStringLiteral("bob"));
    dialog->passwordEdit()->setText(QStringLiteral("bobpw"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    // The second registration is the dialog's; the first came from openRegistered.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return scripted_.callsTo("dll_registerAccount").size() == 2; }, 2000));
    // No call is placed while the new account is still unconfirmed.
    EXPECT_TRUE(placedCalls().empty());
    // The registrar confirms account 22, which hands back to the window and releases the dial.
    scripted_.fireRegistration(22, 200);
    ASSERT_TRUE(waitForCall());
    EXPECT_TRUE(harness_.window()->isVisible());
    const auto calls = placedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].intArg(0), 22);
    EXPECT_EQ(calls[0].textArg(1), "sip:200@reg.example");
}

// A busy line would ignore the number; transfer mode would transfer the
// call to it.
TEST_F(DesktopRequests, ADialIsRefusedWhileTheSelectedLineIsInUse)
{
    // Each state in the list is fired in order on the case's call. Transfer mode is switched on
    // only after the call is connected.
    const struct {
        const char* name;
        std::vector<int> states;  // of the call on line 1
        bool transferMode;
    } cases[] = {
        {"calling", {ORVANTA_CALL_CALLING}, false},
        {"connected", {ORVANTA_CALL_CALLING, ORVANTA_CALL_CONNECTED}, false},
        {"transfer mode", {ORVANTA_CALL_CALLING, ORVANTA_CALL_CONNECTED}, true},
    };
    openRegistered();
    takeRequests();
    // The id is incremented before each case, so the cases use calls 31, 32 and 33 and each gets a
    // fresh id.
    int callId = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_.setResult("dll_makeCall", ++callId);
        harness_.click(QStringLiteral("4"));
        harness_.click(QStringLiteral("Dial"));
        for (int state : c.states) {
            scripted_.fireCallState(callId, state);
        }
        // The engine is drained first, and then the test waits until the core sees the selected
        // line as busy.
        ASSERT_TRUE(scripted_.waitIdle());
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return harness_.core->calls().selectedLineInUse(); }, 2000));
        if (c.transferMode) {
            harness_.click(QStringLiteral("Transfer"));
            ASSERT_TRUE(harness_.core->calls().state().transferMode);
        }
        // The counts and the message list are taken here so the checks below see only what this
        // one request does.
        const std::size_t placed = placedCalls().size();
        harness_.messages.clear();

        take(Kind::Dial, "5551234");
        EXPECT_EQ(harness_.messages, std::vector<QString>{"Call is in progress"});
        EXPECT_EQ(placedCalls().size(), placed);
        EXPECT_TRUE(scripted_.callsTo("dll_xferCall").empty());

        if (c.transferMode) {
            harness_.click(QStringLiteral("Transfer"));
        }
        harness_.click(QStringLiteral("Hang Up"));
        scripted_.fireCallState(callId, ORVANTA_CALL_DISCONNECTED);
        ASSERT_TRUE(scripted_.waitIdle());
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !harness_.core->calls().selectedLineInUse(); }, 2000));
    }
}

TEST_F(DesktopRequests, MinimizedStartHidesTheOpeningWindowOnce)
{
    // The minimised flag must be set before the window opens, since the opening is what hides it.
    takeRequests(true);
    openRegistered();
    CZebSoftPhoneDlg* window = harness_.window();
    // Into the tray when there is one, else minimised.
    ASSERT_TRUE(
        QTest::qWaitFor([window] { return !window->isVisible() || window->isMinimized(); }, 1000));
    // Once the user restores the window it stays restored. A later Show request must not minimise
    // or hide it again.
    window->showNormal();
    QTest::qWait(100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    take(Kind::Show);
    QTest::qWait(100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(DesktopRequests, TheTrayActsOnlyWhileTheWindowIsTheDialersFace)
{
    CZebSoftPhoneDlg* window = harness_.window();
    QSystemTrayIcon* tray = window->tray();
    // The test emits the activation signal directly rather than clicking a real tray. It then
    // processes events so the window has reacted before the check.
    const auto clicked = [tray](QSystemTrayIcon::ActivationReason why) {
        emit tray->activated(why);
        QCoreApplication::processEvents();
    };

    // While the sign-in dialog runs the window is not open yet.
    EXPECT_FALSE(tray->isVisible()) << "the icon comes with the opening";
    // Before the window has opened, neither kind of click may show it.
    for (auto why : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        clicked(why);
        EXPECT_FALSE(window->isVisible());
    }

    openRegistered();
    EXPECT_TRUE(tray->isVisible()) << "also without a tray now: it joins one that comes later";
    ASSERT_TRUE(window->isVisible());
    // A single click toggles the window, hiding it and then showing it again.
    clicked(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    clicked(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
    // A double click on a hidden window shows it.
    window->hide();
    clicked(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());

    // While Account Login is open, neither kind of click may bring the window out from behind it.
    ASSERT_NE(openAccountLogin(), nullptr);
    for (auto why : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        clicked(why);
        EXPECT_FALSE(window->isVisible()) << "Account Login has the window's place";
    }
}

}
