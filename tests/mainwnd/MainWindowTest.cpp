// The main window's sign-in side against the scripted engine: saved-account
// start, its 2000 ms check, registration failures, messages, its menu and
// quitting.
#include "MainWindowHarness.h"
#include "records/RecordDump.h"
#include "records/RecordFile.h"
#include "support/FakeBrowser.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

using namespace orvanta;

// The fake portal's login answer carries the SIP password "portal-sip". Registrations therefore
// use that password rather than the typed "pw", which tells the two apart.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness_.buildOnScriptedEngine(scripted_);
        PortalAnswer answer;
        answer.sipPassword = QByteArray("portal-sip");
        harness_.portal->login = answer;
    }

    void startWithSavedAccount()
    {
        // This only waits until the engine is asked to register. No registrar answer is fired, so
        // each test chooses its own.
        harness_.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !scripted_.callsTo("dll_registerAccount").empty(); }, 2000));
    }

    static SignInRecord savedRecord()
    {
        // The record is read from the data folder on each call, so each check sees what is on disk
        // at that moment.
        SignInRecord record;
        loadRecordFile(kSignInRecordKind, record);
        return record;
    }

    MainWindowHarness harness_;
    test::ScriptedEngine scripted_;
    // These are aliases into the harness, so the tests can read its messages and temporary folder
    // directly.
    std::vector<QString>& messages_ = harness_.messages;
    const test::TempDir& temp_ = harness_.temp;
};

TEST_F(MainWindowTest, SavedAccountRegistersWithThePortalPasswordAndStaysOpenWhenConfirmed)
{
    startWithSavedAccount();
    // The portal is asked once, with the user and password that were saved.
    EXPECT_EQ(harness_.portal->logins, QStringList{"alice/pw"});
    const auto registrations = scripted_.callsTo("dll_registerAccount");
    ASSERT_EQ(registrations.size(), 1u);
    // The first argument is the SIP URI on the registrar host, and the fifth is the portal's SIP
    // password.
    EXPECT_EQ(registrations[0].textArg(0), "sip:alice@reg.example");
    EXPECT_EQ(registrations[0].textArg(4), "portal-sip");
    EXPECT_EQ(scripted_.callsTo("dll_init").size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.status() == "Ready : alice"; }, 1000));
    // The banner and footer texts come from the fake provisioning reply.
    EXPECT_EQ(harness_.face().banner()->text(), QStringLiteral("Hi"));
    EXPECT_EQ(harness_.face().footer()->text(), QStringLiteral("Bye"));

    // Confirming account 21 with 200 is what lets the window pass its 2000 ms check. Waiting 2300
    // ms outlasts that check.
    scripted_.fireRegistration(21, 200);
    QTest::qWait(2300);
    EXPECT_FALSE(harness_.finished());
    EXPECT_TRUE(messages_.empty());
}

// A fault of the network or the servers is not one of the password: the
// saved record keeps it, and the sign-in dialog takes over with the saved
// account filled in and the reason in its status line. One harness per case.
TEST(MainWindowCases, AnAutomaticSignInKeptFromRegisteringHandsOverToTheDialog)
{
    // A registrarAnswer of 0 means the provisioning reply fails and no registration is answered. A
    // value of -1 means the registration is made and never answered, and a positive value is the
    // SIP answer fired.
    const struct {
        const char* name;
        QByteArray reply;
        int registrarAnswer;  // 0: none
        const char* status;
    } cases[] = {
        {"no provisioning reply", "", 0, "The service could not be reached"},
        {"inactive account", R"({"status":"2"})", 0, "Inactive Dialer"},
        {"registrar silent", "", -1, "Request Timeout"},
        {"registrar timed out", "", 408, "Request Timeout"},
        {"registrar unavailable", "", 503, "Registration failed (SIP 503)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own harness and engine inside the loop, and both are destroyed at
        // the end of the iteration.
        MainWindowHarness harness;
        test::ScriptedEngine scripted;
        harness.buildOnScriptedEngine(scripted);
        const SignInRecord saved{1, QString(), QStringLiteral("alice"), QStringLiteral("pw")};
        // The record is saved before the start so the test can check that the failure leaves it as
        // it was.
        ASSERT_TRUE(saveRecordFile(kSignInRecordKind, saved.forSaving()));
        if (c.registrarAnswer == 0) {
            harness.provisioning->reply = c.reply;
        }
        harness.openWithSavedAccount(saved.userName, saved.password);
        if (c.registrarAnswer > 0) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !scripted.callsTo("dll_registerAccount").empty(); }, 2000));
            scripted.fireRegistration(MainWindowHarness::kScriptedAccount, c.registrarAnswer);
        }
        // A silent registrar must time out within these 3000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return harness.finished(); }, 3000));
        EXPECT_TRUE(harness.model().handedOverToSignIn());
        EXPECT_FALSE(harness.window()->isVisible());

        SignInRecord onDisk;
        loadRecordFile(kSignInRecordKind, onDisk);
        EXPECT_EQ(onDisk.savePassword, 1) << "the password is kept for the next start";
        EXPECT_EQ(onDisk.password, saved.password);

        // What start-up does next.
        harness.signInPort->prefill(saved.savePassword, saved.reservedText, saved.userName,
                                    saved.password);
        // Prefilling is what start-up does next. The dialog must then show the failure reason and
        // the saved credentials, with the save box ticked.
        CMainLogin* dialog = harness.windows->signInDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        EXPECT_EQ(dialog->statusLabel()->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(dialog->userEdit()->text(), saved.userName);
        EXPECT_EQ(dialog->passwordEdit()->text(), saved.password);
        EXPECT_TRUE(dialog->savePasswordBox()->isChecked());
        dialog->hide();
    }
}

TEST_F(MainWindowTest, RejectedSavedAccountSaysSoAndFallsBack)
{
    startWithSavedAccount();
    // A 403 from the registrar means the credentials were wrong. It ends the window and clears the
    // saved password and its save flag on disk.
    scripted_.fireRegistration(21, 403);
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.finished(); }, 2000));
    EXPECT_EQ(messages_,
              std::vector<QString>{"Wrong Username/Password \nPlease contact support team"});
    EXPECT_EQ(savedRecord().savePassword, 0);
    EXPECT_TRUE(savedRecord().password.isEmpty()) << "no longer asked to keep it";
}

// One harness per case: the engine's event bridge exists once per process.
TEST(MainWindowCases, RefusedOrMissingReplyIsNotShownAsReady)
{
    // In the "no reply" case the status line stays empty and the only sign is a message box.
    const struct {
        const char* name;
        QByteArray reply;
        const char* status;
        std::vector<QString> messages;
    } cases[] = {
        {"inactive", R"({"status":"2"})", "Inactive Dialer", {}},
        {"invalid", R"({"status":"3"})", "Invalid Dialer", {}},
        {"no reply", "", "", {"Please check your Internet and Re-login"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness harness;
        test::ScriptedEngine scripted;
        harness.buildOnScriptedEngine(scripted);
        harness.provisioning->reply = c.reply;
        harness.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        // The reply arrives from a worker; a loaded machine may take a while.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return harness.status() == QLatin1String(c.status) &&
                       harness.messages == c.messages;
            },
            3000));
        EXPECT_EQ(harness.status(), QString::fromLatin1(c.status));
        EXPECT_EQ(harness.messages, c.messages);
        // With the dialer refused or unanswered, calls stay blocked and nothing registers.
        EXPECT_FALSE(harness.core->calls().state().callsAllowed);
        EXPECT_TRUE(scripted.callsTo("dll_registerAccount").empty());
    }
}

TEST_F(MainWindowTest, ReceivedMessageShowsInTheBanner)
{
    startWithSavedAccount();
    // The banner shows the sender's user part and the text.
    scripted_.fireMessage("sip:bob@10.0.0.1", "call me");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return harness_.face().banner()->text() == "Message from bob: call me"; }, 2000));
}

TEST_F(MainWindowTest, QuitAsksFirstThenSavesBothRecords)
{
    // Passing false to start means no saved-account sign-in. The window opens without registering.
    harness_.core->start(SignInRecord{1, QString(), QStringLiteral("carol"), QStringLiteral("pw")},
                         false);
    harness_.model().open();
    // With the answer set to no, the quit request only asks. It then leaves the window open and
    // writes no account file.
    harness_.answer = false;
    harness_.model().requestQuit(false);
    EXPECT_EQ(messages_, std::vector<QString>{"Are you sure you want to close the Application?"});
    EXPECT_FALSE(harness_.finished());
    EXPECT_FALSE(std::filesystem::exists(temp_ / "data" / "account_Orvanta.bin"));

    harness_.answer = true;
    // The window's close path asks with its own text, with a space before the question mark.
    // Answered yes, it finishes and hides the window.
    harness_.window()->close();
    EXPECT_EQ(messages_.back(), QStringLiteral("Are you sure you want to close the Application ?"));
    EXPECT_TRUE(harness_.finished());
    EXPECT_FALSE(harness_.window()->isVisible());
    // The saved sign-in record must decode completely as an account file and keep the password.
    // The IP file is the second record written.
    const auto bytes = readRecordFileBytes(kSignInRecordKind);
    ASSERT_TRUE(bytes);
    const auto dump =
        dumpRecordFile(signInRecordKinds(), QStringLiteral("account_Orvanta.bin"), *bytes);
    EXPECT_TRUE(dump && dump->complete);
    EXPECT_EQ(savedRecord().password, QStringLiteral("pw"));
    EXPECT_TRUE(std::filesystem::exists(temp_ / "data" / "IP_Orvanta.bin"));
}

// A start from the saved account skips the sign-in dialog, the fail-over
// record's reader: quitting must not save empty fields over the record.
TEST(MainWindowCases, ASavedAccountStartKeepsTheFailoverRecord)
{
    // With ports off, build() creates no windows. The start-up run in CZebSoftPhoneApp creates
    // them as it does in main().
    MainWindowHarness harness;
    test::ScriptedEngine scripted;
    harness.createPorts = false;
    harness.buildOnScriptedEngine(scripted);
    // A saved record with its password makes start-up take the saved-account path and skip the
    // sign-in dialog.
    ASSERT_TRUE(saveRecordFile(
        kSignInRecordKind,
        SignInRecord{1, QString(), QStringLiteral("alice"), QStringLiteral("pw")}.forSaving()));
    // Every field is given a value that differs from the default, so any field saved over empty
    // would show up in the comparison.
    FailoverRecord failover;
    failover.altServerA = QStringLiteral("10.0.0.7");
    failover.altPortA1 = QStringLiteral("5060");
    failover.altPortA2 = QStringLiteral("5062");
    failover.altServerB = QStringLiteral("10.0.0.8");
    failover.altPortB1 = QStringLiteral("5070");
    failover.altPortB2 = QStringLiteral("5072");
    failover.spareText1 = QStringLiteral("one");
    failover.spareText2 = QStringLiteral("two");
    failover.spareText3 = QStringLiteral("three");
    failover.spareFlag = true;
    ASSERT_TRUE(saveRecordFile(kFailoverRecordKind, failover));

    // The whole start-up; the user quits once the saved account signs in.
    QTimer quitter;
    // The timer polls every 20 ms and quits once the saved account has asked to register. That
    // lets InitInstance run the whole start-up and return Finished.
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        if (!scripted.callsTo("dll_registerAccount").empty()) {
            harness.model().quitNow();
        }
    });
    quitter.start(20);
    CZebSoftPhoneApp app(*harness.windows);
    ASSERT_EQ(app.InitInstance(), StartupResult::Finished);

    // The fields are turned into a string list so a mismatch prints every field side by side.
    const auto fields = [](const FailoverRecord& r) {
        return QStringList{
            r.altServerA, r.altPortA1,  r.altPortA2,  r.altServerB, r.altPortB1,
            r.altPortB2,  r.spareText1, r.spareText2, r.spareText3, r.spareFlag ? "true" : "false"};
    };
    FailoverRecord saved;
    ASSERT_TRUE(loadRecordFile(kFailoverRecordKind, saved).complete);
    FailoverRecord expected = failover;
    expected.spareFlag = false;  // as every construction of a sign-in dialog leaves it
    EXPECT_EQ(fields(saved), fields(expected));
}

TEST_F(MainWindowTest, TypedSignInHandsItsAccountToTheMainWindow)
{
    ASSERT_NE(harness_.signInByDialog(scripted_, QStringLiteral("dave"), QStringLiteral("typed")),
              nullptr);
    const auto registrations = scripted_.callsTo("dll_registerAccount");
    ASSERT_EQ(registrations.size(), 1u);
    // The fourth argument is the typed user name and the fifth is the portal's password. The
    // sixth, the proxy, stays null.
    EXPECT_EQ(registrations[0].textArg(3), "dave");
    EXPECT_EQ(registrations[0].textArg(4), "portal-sip");
    EXPECT_TRUE(registrations[0].isNull(5)) << "no proxy without encryption";

    // The window takes over the dialog's registration: it is Ready as dave on account 21 without
    // registering a second time.
    harness_.window()->show();
    harness_.model().open();
    EXPECT_EQ(harness_.status(), QStringLiteral("Ready : dave"));
    EXPECT_EQ(harness_.core->calls().state().accountHandle, 21);
    EXPECT_EQ(scripted_.callsTo("dll_registerAccount").size(), 1u) << "registered once";
}

TEST_F(MainWindowTest, MenuComesFromTheCommandTable)
{
    startWithSavedAccount();
    QStringList labels;
    for (const QAction* action : harness_.window()->settingsMenu()->actions()) {
        labels << action->text();
    }
    // The entries come in command-table order, ending with Exit.
    EXPECT_EQ(labels, (QStringList{"Account Login", "About...", "Recharge Online", "Friend List",
                                   "Call Records", "Rates", "Recharge", "SMS", "Contacts",
                                   "Recent Calls", "Voice Test", "Audio", "Settings", "Exit"}));
    QAbstractButton* menu = harness_.face().button(QStringLiteral("Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Menu"));
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Settings"));

    // Each entry runs its command: Exit asks, as the window's close button does.
    harness_.answer = false;
    // The last entry is Exit. With the answer set to no, it only asks the same question as a quit
    // request.
    harness_.window()->settingsMenu()->actions().last()->trigger();
    EXPECT_EQ(messages_.back(), QStringLiteral("Are you sure you want to close the Application?"));
}

TEST_F(MainWindowTest, ProvisionedPagesOpenFromTheWindowAndTheMenu)
{
    // The fake browser records each page it is asked to open. The addresses come from the fake
    // provisioning reply.
    test::FakeBrowser browser(test::FakeBrowser::Kind::Opens);
    startWithSavedAccount();
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.status() == "Ready : alice"; }, 1000));
    harness_.click(QStringLiteral("My Account"));
    ASSERT_TRUE(browser.waitForPages(1));
    ASSERT_TRUE(harness_.model().run(CommandId::RechargePage));
    ASSERT_TRUE(browser.waitForPages(2));
    EXPECT_EQ(browser.pages(), (QStringList{"http://my.example/", "http://recharge.example/"}));
    // The pause gives any late error message time to appear.
    QTest::qWait(100);
    EXPECT_TRUE(messages_.empty());
}

TEST(MainWindowCases, APageNoBrowserCouldOpenIsGivenAsAnAddress)
{
    // Both a browser that fails and a missing browser lead to the same message, which gives the
    // page's address. Each kind runs in its own harness.
    for (const auto kind : {test::FakeBrowser::Kind::Fails, test::FakeBrowser::Kind::Missing}) {
        MainWindowHarness harness;
        test::ScriptedEngine scripted;
        harness.buildOnScriptedEngine(scripted);
        test::FakeBrowser browser(kind);
        harness.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return harness.status() == "Ready : alice"; }, 1000));
        harness.click(QStringLiteral("My Account"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.messages.empty(); }, 5000));
        EXPECT_EQ(harness.messages, std::vector<QString>{"No web browser could be started.\n"
                                                         "Please open this address yourself:\n"
                                                         "http://my.example/"});
    }
}

TEST(MainWindowCases, RechargeWithoutAPageSaysSoInsteadOfOpeningOne)
{
    test::FakeBrowser browser(test::FakeBrowser::Kind::Opens);
    MainWindowHarness other;
    test::ScriptedEngine scripted;
    other.buildOnScriptedEngine(scripted);
    // This provisioning reply carries only a status and the registrar. The recharge command then
    // reports an error instead of opening a page.
    other.provisioning->reply = R"({"status":"1","registrarip":"reg.example"})";
    other.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.status() == "Ready : alice"; }, 1000));
    other.model().run(CommandId::RechargePage);
    EXPECT_EQ(other.messages,
              std::vector<QString>{"Request cannot be processed,Please contact support"});
    // The 200 ms pause lets an unwanted page open if one were going to.
    QTest::qWait(200);
    EXPECT_TRUE(browser.pages().isEmpty());
}

TEST_F(MainWindowTest, LabelsAndTooltipsOfTheWindowsOwnControls)
{
    startWithSavedAccount();
    EXPECT_EQ(harness_.face().lastCall()->text(), QStringLiteral("Last Call  :"));
    // The label for the last call has its text fixed, while the remaining time stays empty.
    EXPECT_TRUE(harness_.face().remainingTime()->text().isEmpty()) << "nothing knows it yet";
    const struct {
        const char* name;
        const char* tooltip;
    } controls[] = {
        {"Dial", "Dial"},
        {"Hang Up", "Hang Up"},
        {"My Account", "My Account"},
        {"Back", "Back"},
        {"Menu", "Settings"},
        {"Clear", "Clear"},
        {"Minimize", "Minimize"},
        {"Close", "Close"},
        {"Help", "Help"},
        {"Transfer", "Transfer"},
        {"Record", "Record"},
        {"Conference", "Conference"},
        {"Auto answer", "Auto answer"},
        {"Do not disturb", "Do not disturb"},
        {"Place call on hold", "Place call on hold"},
    };
    // Every control is looked up by its name. The Menu button's tooltip reads Settings and differs
    // from its name.
    for (const auto& c : controls) {
        QAbstractButton* button = harness_.face().button(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tooltip)) << c.name;
    }
}

TEST_F(MainWindowTest, HelpOpensTheAboutBoxWithTheVersion)
{
    startWithSavedAccount();
    harness_.click(QStringLiteral("Help"));
    // The About box does not exist until the first Help click. A second click reuses the same
    // widget.
    QWidget* about = harness_.windows->coordinator().existing(WindowId::About);
    ASSERT_NE(about, nullptr) << "created on first use";
    EXPECT_TRUE(about->isVisible());
    const QLabel* version = about->findChild<QLabel*>();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral(ORVANTA_PRODUCT_VERSION));
    about->hide();
    harness_.click(QStringLiteral("Help"));
    EXPECT_EQ(harness_.windows->coordinator().existing(WindowId::About), about) << "kept";
}

TEST(MainWindowCases, BalanceAnswersAndFailuresAreShown)
{
    // A null balance means the portal gives no answer and reports only the failure. Every case
    // makes exactly one balance request, for alice.
    const struct {
        const char* name;
        BalanceFailure failure;
        const char* balance;  // nullptr: no answer
        QString label;
        std::vector<QString> messages;
    } cases[] = {
        {"answer", BalanceFailure::None, "7.25", "Balance :7.25EUR", {}},
        {"unreadable keeps the text", BalanceFailure::Unreadable, nullptr, "", {}},
        {"unreachable",
         BalanceFailure::Unreachable,
         nullptr,
         "",
         {"Received Exception from OpenURL()"}},
        {"refused", BalanceFailure::Refused, nullptr, "", {"Error in OpenURL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness harness;
        test::ScriptedEngine scripted;
        harness.buildOnScriptedEngine(scripted);
        harness.portal->balance.failure = c.failure;
        // The default answer is cleared first, so only the "answer" case has one.
        harness.portal->balance.answer.reset();
        // The label is "Balance :" followed by the amount and the currency, for example "Balance
        // :7.25EUR".
        if (c.balance) {
            harness.portal->balance.answer = BalanceAnswer{c.balance, "EUR"};
        }
        harness.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        // The test waits for the request and then 20 ms more for the label and any message to
        // follow.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.portal->balances.isEmpty(); }, 2000));
        QTest::qWait(20);
        EXPECT_EQ(harness.portal->balances, QStringList{"alice"});
        EXPECT_EQ(harness.face().balance()->text(), c.label);
        EXPECT_EQ(harness.messages, c.messages);
    }
}

TEST_F(MainWindowTest, MessageBoxesOpenOverTheirWindow)
{
    // Clearing the handler makes showMessage open a real QMessageBox. A 200 ms timer measures the
    // box and accepts it.
    setMessageBoxHandler({});
    QWidget* window = harness_.window();
    const QRect screen = window->screen()->availableGeometry();
    // The window is placed 300 by 40 pixels in from the available area's top-left corner, so its
    // centre differs from the screen's centre.
    window->move(screen.topLeft() + QPoint(300, 40));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QPoint boxCentre;
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxCentre = box->frameGeometry().center();
            box->accept();
        }
    });
    // showMessage blocks until the timer accepts the box. The box's centre must then lie within 4
    // pixels, by Manhattan distance, of the window's centre.
    showMessage(window, QStringLiteral("Over the main window"));
    EXPECT_LE((boxCentre - window->frameGeometry().center()).manhattanLength(), 4)
        << boxCentre.x() << "," << boxCentre.y();

    // Hidden, the window has no place: the box goes to the screen's middle.
    window->hide();
    // The same measurement is repeated against the screen's centre once the window is hidden.
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxCentre = box->frameGeometry().center();
            box->accept();
        }
    });
    showMessage(window, QStringLiteral("Nothing to open over"));
    EXPECT_LE((boxCentre - screen.center()).manhattanLength(), 4);
}

// Leaves a picture of the signed-in window in the build folder.
TEST_F(MainWindowTest, PictureOfTheSignedInWindow)
{
    startWithSavedAccount();
    harness_.window()->show();
    QTest::qWait(20);
    // The picture is saved next to the build folder as main-window.png.
    harness_.picture("main-window.png");
}

}
