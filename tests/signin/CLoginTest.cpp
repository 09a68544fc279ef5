/*
 * Drives the manual account dialog CLogin through its buttons and keys. Every message box goes to
 * a handler that records the box's title and text and returns whatever answer the test has set.
 * The fixture builds the dialog over an in-memory SipAccounts table and a FakeSession that records
 * each registration as registrar/user. It also passes a callback whose return value decides
 * whether the sheet shown before filling counts as accepted. Each test sets fields, table rows and
 * answer flags, then clicks or presses, then compares the recorded boxes, visibility, dialog
 * result and registrations.
 */
#include "signin/CLogin.h"
#include "controls/MessageBox.h"
#include "support/FakeBrowser.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Stands in for the session by keeping one "registrar/user" string per call instead of
// registering, so a test can check both which account was registered and how many times.
struct FakeSession : ManualAccountSession {
    void registerDefaultAccount(const SipAccountRecord& account) override
    {
        registered.push_back(account.accountRegistrar + "/" + account.accountUser);
    }
    std::vector<QString> registered;
};

// The manual account dialog with its boxes answered by the test.
class ManualAccountDialog : public testing::Test {
protected:
    ManualAccountDialog()
    {
        // Installed before the dialog exists so that any box raised by the constructor or a click
        // is captured. Each box becomes "title: text" and gets whatever answer holds at that
        // moment, which tests flip between clicks.
        setMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request.title + ": " + request.text);
            return answer;
        });
        // The callback reads sheetAccepted at each call, so a test can change the sheet's outcome
        // after construction.
        dialog = std::make_unique<CLogin>(accounts, session, QStringLiteral("http://web:8080"),
                                          [this] { return sheetAccepted; });
        dialog->show();
    }
    // Clearing the handler keeps the lambda, which captures this, from being called after the
    // fixture is gone.
    ~ManualAccountDialog() override { setMessageBoxHandler({}); }

    // Only sets the three fields through their setters; nothing is submitted until a test clicks
    // OK or presses Return.
    void enter(const QString& server, const QString& user, const QString& pin)
    {
        dialog->serverEdit()->setText(server);
        dialog->userEdit()->setText(user);
        dialog->passwordEdit()->setText(pin);
    }

    SipAccounts accounts;
    FakeSession session;
    bool answer = true;
    bool sheetAccepted = true;
    std::vector<QString> boxes;
    std::unique_ptr<CLogin> dialog;
};

TEST_F(ManualAccountDialog, RefusesBlankFieldsWithTheirMessages)
{
    // The shown dialog is expected at this fixed position.
    EXPECT_EQ(dialog->pos(), QPoint(370, 250));
    const struct {
        const char* server;
        const char* user;
        const char* pin;
        const char* box;
    } cases[] = {
        {"", "u", "p", "Orvanta: SIP IP/Domain must not be blank"},
        {"pbx", "", "p", "Orvanta: User Name and Password must not be blank"},
        {"pbx", "u", "", "Orvanta: User Name and Password must not be blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Cleared each round so that every case must raise exactly one box of its own.
        boxes.clear();
        enter(QString::fromLatin1(c.server), QString::fromLatin1(c.user),
              QString::fromLatin1(c.pin));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_EQ(boxes, std::vector<QString>{QString::fromLatin1(c.box)});
        // A refused entry leaves the dialog open for correction.
        EXPECT_TRUE(dialog->isVisible());
    }
    // None of the blank-field cases may reach registration.
    EXPECT_TRUE(session.registered.empty());
}

TEST_F(ManualAccountDialog, FullTableAsksBeforeOverwritingTheDefault)
{
    // Filling every one of the kSipAccountCount rows leaves no empty row, so the dialog must ask
    // before reusing the default row 3.
    for (int n = 1; n <= kSipAccountCount; ++n) {
        accounts.record(n).accountRegistrar = QStringLiteral("pbx");
        accounts.record(n).accountUser = QStringLiteral("u%1").arg(n);
        accounts.record(n).accountPassword = QStringLiteral("pw");
    }
    accounts.makeDefault(3);
    enter(QStringLiteral("new"), QStringLiteral("n"), QStringLiteral("p"));
    // Declining the confirmation must leave row 3 unchanged and the dialog open.
    answer = false;
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral(
                         "Confirm to Register: All Accounts are full.Do you want to overwrite "
                         "default account information")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(accounts.record(3).accountUser, QStringLiteral("u3"));

    answer = true;
    // Return in the password field submits like OK; with the answer now yes, the new entry is
    // registered once and the dialog is accepted and hidden.
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(session.registered, std::vector<QString>{QStringLiteral("new/n")});
}

TEST_F(ManualAccountDialog, FillButtonTakesTheDefaultAfterTheSheetsOk)
{
    accounts.record(2).accountUser = QStringLiteral("bob");
    accounts.record(2).accountPassword = QStringLiteral("b1");
    accounts.makeDefault(2);
    // A cancelled sheet must leave the edits empty. The second click, with the sheet accepted,
    // copies default row 2 into them and keeps the password masked.
    sheetAccepted = false;
    QTest::mouseClick(dialog->fillButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->userEdit()->text().isEmpty()) << "the sheet was cancelled";

    sheetAccepted = true;
    QTest::mouseClick(dialog->fillButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->userEdit()->text(), QStringLiteral("bob"));
    EXPECT_EQ(dialog->passwordEdit()->text(), QStringLiteral("b1"));
    EXPECT_EQ(dialog->passwordEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(ManualAccountDialog, SignUpAndHomeOpenTheWebServersPages)
{
    // Opens: the fake xdg-open records each address and exits 0, so no box is expected.
    test::FakeBrowser browser(test::FakeBrowser::Kind::Opens);
    QTest::mouseClick(dialog->signUpButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForPages(1));
    QTest::mouseClick(dialog->homeButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForPages(2));
    // Both pages are built from the base address given to the constructor: sign-up adds its page
    // and query, home adds only a slash.
    EXPECT_EQ(browser.pages(), (QStringList{"http://web:8080/NewUserSignUp.jsp?groupId=Quorbanites",
                                            "http://web:8080/"}));
    // Gives any late failure box time to arrive before checking that none did.
    QTest::qWait(100);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ManualAccountDialog, APageNoBrowserCouldOpenIsGivenAsAnAddress)
{
    // Missing: no xdg-open is on PATH, so each click is expected to report its page in a box
    // instead. qWaitFor is needed because the box arrives after the click returns.
    test::FakeBrowser browser(test::FakeBrowser::Kind::Missing);
    QTest::mouseClick(dialog->signUpButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 1; }, 5000));
    QTest::mouseClick(dialog->homeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 2; }, 5000));
    const QString box = QStringLiteral(
        "Orvanta: No web browser could be started.\nPlease open this address yourself:\n");
    EXPECT_EQ(boxes,
              (std::vector<QString>{box + "http://web:8080/NewUserSignUp.jsp?groupId=Quorbanites",
                                    box + "http://web:8080/"}));
}

}
}
