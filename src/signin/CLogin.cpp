/*
 * Shows the manual login dialog, with server, user and password fields, OK and Cancel, and buttons
 * for the options sheet and web pages. OK or Enter passes the three texts to ManualLoginModel. The
 * dialog shows any message the model returns and, when the model accepts, closes and then
 * registers the default account. "Accounts..." runs the options sheet through a callback and, when
 * that returns true, copies the default account's user and password into the fields.
 */
#include "signin/CLogin.h"

#include "controls/MessageBox.h"
#include "controls/OptionsPage.h"
#include "controls/WebPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Each field cuts typed text at this many characters.
constexpr int kMaxFieldLength = 128;
const QSize kDialogSize(300, 330);

// Maps the model's messages to the shown text; a value the switch leaves out gives an empty
// string.
QString messageText(LoginMessage message)
{
    switch (message) {
    case LoginMessage::ServerBlank:
        return QStringLiteral("SIP IP/Domain must not be blank");
    case LoginMessage::CredentialsBlank:
        return QStringLiteral("User Name and Password must not be blank");
    }
    return {};
}

}

// runOptionsSheet may be empty, and fillFromOptions then does nothing.
CLogin::CLogin(SipAccounts& accounts, ManualAccountSession& session, QString webApiServer,
               std::function<bool()> runOptionsSheet, QWidget* parent)
        : SkinnedDialog(phoneBodyImage(kDialogSize, QColor(176, 206, 230), QColor(191, 239, 255)),
                        parent),
          model_(accounts, session, std::move(webApiServer)),
          runOptionsSheet_(std::move(runOptionsSheet))
{
    setWindowTitle(QStringLiteral("Login"));
    buildControls();
    move(kScreenPosition);
}

void CLogin::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    auto* title = new QLabel(QStringLiteral("Orvanta"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(40);

    auto* form = new QFormLayout();
    // Each field also gets its label as its accessible name.
    auto field = [this, form](const QString& label) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(kMaxFieldLength);
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    server_ = field(QStringLiteral("SIP IP /Domain"));
    user_ = field(QStringLiteral("Phone Id"));
    password_ = field(QStringLiteral("Phone Pin"));
    password_->setEchoMode(QLineEdit::Password);
    layout->addLayout(form);

    ok_ = makePlainButton(QStringLiteral("OK"), this);
    cancel_ = makePlainButton(QStringLiteral("Cancel"), this);
    auto* answers = new QHBoxLayout();
    answers->addWidget(ok_);
    answers->addWidget(cancel_);
    layout->addLayout(answers);

    fill_ = makePlainButton(QStringLiteral("Accounts..."), this);
    fill_->setToolTip(QStringLiteral("Fill in the default account from the settings"));
    signUp_ = makePlainButton(QStringLiteral("Sign Up"), this);
    home_ = makePlainButton(QStringLiteral("Home"), this);
    auto* pages = new QHBoxLayout();
    pages->addWidget(fill_);
    pages->addWidget(signUp_);
    pages->addWidget(home_);
    layout->addLayout(pages);
    layout->addStretch();

    connect(ok_, &QPushButton::clicked, this, &CLogin::submit);
    connect(cancel_, &QPushButton::clicked, this, &CLogin::reject);
    connect(fill_, &QPushButton::clicked, this, &CLogin::fillFromOptions);
    // The URLs come from the model, which was given webApiServer.
    connect(signUp_, &QPushButton::clicked, this,
            [this] { openWebPage(this, model_.signUpUrl()); });
    connect(home_, &QPushButton::clicked, this,
            [this] { openWebPage(this, model_.homePageUrl()); });
}

void CLogin::keyPressEvent(QKeyEvent* event)
{
    // Enter submits from any focused control instead of going to the dialog's default-button
    // handling.
    if (isEnterKey(event)) {
        submit();
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

void CLogin::submit()
{
    const LoginEntry entry{server_->text(), user_->text(), password_->text()};
    // The model gets a confirmation callback, whose prompt asks whether to overwrite the default
    // account when all accounts are full.
    const ManualLoginModel::Outcome outcome = model_.submit(entry, [this] {
        return confirm(this,
                       QStringLiteral("All Accounts are full.Do you want to overwrite default "
                                      "account information"),
                       QStringLiteral("Confirm to Register"));
    });
    // The message is shown before the result is checked, so it appears whatever the result.
    if (outcome.message) {
        showMessage(this, messageText(*outcome.message));
    }
    // accept closes the dialog before registration of the default account starts.
    if (outcome.result == ManualLoginModel::Result::Accepted) {
        accept();
        model_.registerDefaultAccount();
    }
}

void CLogin::fillFromOptions()
{
    // A missing or cancelled sheet leaves the fields as they are, and the server field is never
    // filled here.
    if (!runOptionsSheet_ || !runOptionsSheet_()) {
        return;
    }
    if (const std::optional<LoginEntry> account = model_.defaultCredentials()) {
        user_->setText(account->user);
        password_->setText(account->password);
    }
}

}
