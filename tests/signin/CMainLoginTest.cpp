// The sign-in dialog's own behaviour: its fields, keys, texts and the waits
// that drop what is clicked or typed meanwhile. The logic behind it is
// tested in SignInFlowTest.
#include "signin/CMainLogin.h"

#include "FakeEngine.h"
#include "controls/MessageBox.h"
#include "session/EngineStarter.h"
#include "support/FakeBrowser.h"
#include "support/FakeClients.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace orvanta;

// Main window stub whose quit and show do nothing, for tests that look only at the dialog itself.
struct FakeMainWindow : SignInMainWindow {
    void quitApplication() override {}
    void showMainWindow() override {}
};

class SignInDialogTest : public testing::Test {
protected:
    SignInDialogTest()
    {
        // Every message box is recorded by its text only and answered yes.
        setMessageBoxHandler([this](const MessageBoxRequest& request) {
            messages.push_back(request.text);
            return true;
        });
        // engine is declared before starter, so starter is built from an already constructed
        // engine that is loaded here before any dialog exists.
        engine.load();
    }
    ~SignInDialogTest() override { setMessageBoxHandler({}); }

    std::unique_ptr<CMainLogin> makeDialog(SignInFlow::Mode mode)
    {
        // The online check in SignInParts always reports true here, so no test meets the offline
        // refusal.
        auto dialog = std::make_unique<CMainLogin>(
            SignInParts{session, starter, portal, provisioning, [] { return true; }, mainWindow},
            mode);
        return dialog;
    }
    void showDialog(CMainLogin& dialog)
    {
        dialog.show();
        // Waits until the window is exposed so that key clicks and focus reach a mapped widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    test::FakeEngine engine;
    EngineStarter starter{engine};
    Session session;
    test::FakePortal portal;
    test::FakeProvisioning provisioning;
    FakeMainWindow mainWindow;
    std::vector<QString> messages;
};

TEST_F(SignInDialogTest, FieldsAreLimitedAndTheRefusalsUseTheirTexts)
{
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*dialog);
    // Typing 45 characters is expected to leave 40, so the user field caps its length at 40.
    QTest::keyClicks(dialog->userEdit(), QString(45, QChar('u')));
    EXPECT_EQ(dialog->userEdit()->text().size(), 40);
    EXPECT_EQ(dialog->passwordEdit()->echoMode(), QLineEdit::Password);

    // The space makes "a b" an invalid name. After clearing it, Return on the dialog submits a
    // blank name, and both refusals are expected in that order.
    dialog->userEdit()->setText(QStringLiteral("a b"));
    dialog->passwordEdit()->setText(QStringLiteral("pw"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    dialog->userEdit()->clear();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(messages,
              (std::vector<QString>{"Invalid Username", "Username & Password must not be blank"}));
}

TEST_F(SignInDialogTest, AClickAndAKeyDuringAWaitHaveNoEffectAfterwards)
{
    // The portal holds its answer until answerLogins, which keeps the dialog in its wait so the
    // presses below land during it.
    portal.answerAtOnce = false;
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*dialog);
    dialog->userEdit()->setText(QStringLiteral("demo"));
    dialog->passwordEdit()->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    ASSERT_EQ(portal.logins.size(), 1);
    EXPECT_TRUE(dialog->findChild<QProgressBar*>()->isVisible()) << "busy while waiting";
    EXPECT_FALSE(dialog->signInButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());

    // These presses come while the buttons are disabled and the flow is waiting; the checks below
    // expect one portal login, one provisioning request and one engine init.
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    portal.answerLogins();
    QTest::qWait(50);
    // A 200 result ends the registration wait, after which the dialog is expected to accept.
    session.onRegistrationResult(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->result() == QDialog::Accepted; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(portal.logins.size(), 1) << "no second sign-in";
    EXPECT_EQ(provisioning.bodies.size(), 1u);
    EXPECT_EQ(engine.callsTo("init").size(), 1u) << "the engine started once";
}

TEST_F(SignInDialogTest, StatusLabelShowsTheRegistrationOutcome)
{
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*dialog);
    dialog->userEdit()->setText(QStringLiteral("demo"));
    dialog->passwordEdit()->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
    // Waits until the engine is asked to register, the point at which the label shows the
    // registering text and the edits are disabled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return engine.callsTo("registerAccount").size() == 1; }, 2000));
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("Registering...Please wait"));
    EXPECT_FALSE(dialog->userEdit()->isEnabled());
    // A 404 result is expected to show its text and re-enable the edits and the sign-in button for
    // another try.
    session.onRegistrationResult(404);
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("User Not Found"));
    EXPECT_TRUE(dialog->userEdit()->isEnabled());
    EXPECT_TRUE(dialog->signInButton()->isEnabled());
}

TEST_F(SignInDialogTest, AccountLoginFillsInTheCurrentPassword)
{
    auto dialog = makeDialog(SignInFlow::Mode::AccountLogin);
    // prefill runs before show; a password given here is expected to tick the save-password box.
    dialog->prefill(1, QString(), QStringLiteral("demo"), QStringLiteral("demo1234"));
    showDialog(*dialog);
    EXPECT_EQ(dialog->userEdit()->text(), QStringLiteral("demo"));
    EXPECT_EQ(dialog->passwordEdit()->text(), QStringLiteral("demo1234"));
    EXPECT_TRUE(dialog->savePasswordBox()->isChecked());
}

TEST_F(SignInDialogTest, ClosingTheWindowIsTheCloseButton)
{
    // At start-up, closing rejects the dialog at once. In Account Login it starts restoring the
    // earlier account, so the dialog stays visible and waiting.
    auto startUp = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*startUp);
    startUp->close();
    EXPECT_FALSE(startUp->isVisible());
    EXPECT_EQ(startUp->result(), QDialog::Rejected);

    auto accountLogin = makeDialog(SignInFlow::Mode::AccountLogin);
    showDialog(*accountLogin);
    accountLogin->close();
    EXPECT_TRUE(accountLogin->flow().waiting()) << "the previous account is being restored";
    EXPECT_TRUE(accountLogin->isVisible());
}

TEST_F(SignInDialogTest, EscapeKeepsTheDialogOpenAndReturnsToTheUserName)
{
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*dialog);
    // Focus checks need the window to be active, not only exposed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->passwordEdit()->setFocus();
    // Escape, which rejects a QDialog by default, is expected only to move focus back to the user
    // name.
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->userEdit()->hasFocus());
}

// Leaves a picture of the dialog in the build folder for people to look at.
TEST_F(SignInDialogTest, ASignUpPageNoBrowserCouldOpenIsGivenAsAnAddress)
{
    // Fails: the fake xdg-open records the address and then exits with status 3, so the flow is
    // expected to give the sign-up address from the fake clients in a message.
    test::FakeBrowser browser(test::FakeBrowser::Kind::Fails);
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    showDialog(*dialog);
    dialog->flow().signUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 5000));
    EXPECT_EQ(browser.pages(), QStringList{"http://signup.example/"});
    EXPECT_EQ(messages, std::vector<QString>{"No web browser could be started.\n"
                                             "Please open this address yourself:\n"
                                             "http://signup.example/"});
}

TEST_F(SignInDialogTest, PictureOfTheDialog)
{
    auto dialog = makeDialog(SignInFlow::Mode::StartUp);
    // Prefilled with a user name only, no password.
    dialog->prefill(0, QString(), QStringLiteral("demo"));
    dialog->show();
    // The picture goes into the parent of the bin directory.
    const QString path = QString::fromStdString(
        (orvanta::test::binDir().parent_path() / "sign-in-dialog.png").string());
    EXPECT_TRUE(dialog->grab().save(path));
}

}
