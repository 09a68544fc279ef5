/*
 * Options page for network settings: connection speed radio buttons and line edits for the STUN
 * server and port, the local SIP port and the media port. Data moves from the controls into the
 * model's members through readControls before each model call. It moves back through pushMembers
 * afterwards, so the model works on what is on screen and the screen shows the model's result. Any
 * edit marks the model changed and enables Apply. Apply and OK validate through the model and show
 * the returned problem as a message; OK closes the sheet only after a successful apply.
 */
#include "settings/CNetwork.h"

#include "controls/MessageBox.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// A host name is at most 253 characters.
constexpr int kMaxStunServerLength = 255;

// An unlisted value gives an empty text.
QString messageText(NetworkMessage message)
{
    switch (message) {
    case NetworkMessage::StunPortNotNumeric:
        return QStringLiteral("Stun Port Should be Numeric");
    case NetworkMessage::SipPortNotNumeric:
        return QStringLiteral("Sip Port Should be Numeric");
    }
    return {};
}

// The accessible name repeats the label for assistive tools.
QLineEdit* addField(QFormLayout* form, const QString& label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    form->addRow(label, edit);
    return edit;
}

}

CNetwork::CNetwork(QWidget* parent) : OptionsPage(parent)
{
    buildControls();
    // Loaded before pushMembers, so the controls open on the stored values.
    model_.load();
    pushMembers();
}

void CNetwork::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* connection = new QGroupBox(QStringLiteral("Network Connection"), this);
    auto* speedLayout = new QVBoxLayout(connection);
    speedLayout->addWidget(
        new QLabel(QStringLiteral("Please select speed of your network connection"), connection));
    auto* speedGroup = new QButtonGroup(this);
    // Indexed by the same i as speeds_; that index is also the button id and the ConnectionSpeed
    // value readControls stores.
    const QString speedTexts[] = {QStringLiteral("Dial up or ISDN(slow)"),
                                  QStringLiteral("Cable, DSL or ADSL"),
                                  QStringLiteral("Fast Cable, DSL or ADSL(512 kbps)"),
                                  QStringLiteral("Local Area Network(LAN)")};
    for (size_t i = 0; i < speeds_.size(); ++i) {
        speeds_[i] = new QRadioButton(speedTexts[i], connection);
        speedGroup->addButton(speeds_[i], static_cast<int>(i));
        speedLayout->addWidget(speeds_[i]);
    }
    // idClicked comes from clicks, not from setChecked, so pushMembers does not mark the page
    // changed.
    connect(speedGroup, &QButtonGroup::idClicked, this, &CNetwork::changed);
    layout->addWidget(connection);

    auto* traversal = new QGroupBox(QStringLiteral("Firewall / Net Traversal"), this);
    auto* traversalForm = new QFormLayout(traversal);
    stunServer_ = addField(traversalForm, QStringLiteral("Stun Server"), traversal);
    stunServer_->setMaxLength(kMaxStunServerLength);
    stunPort_ = addField(traversalForm, QStringLiteral("Stun Port"), traversal);
    layout->addWidget(traversal);

    auto* ports = new QGroupBox(QStringLiteral("SIP Port"), this);
    auto* portsForm = new QFormLayout(ports);
    sipPort_ = addField(portsForm, QStringLiteral("Local SIP Port"), ports);
    sipPort_->setToolTip(
        QStringLiteral("Empty: the port your account was given. 0: any free port."));
    mediaPort_ = addField(portsForm, QStringLiteral("Media Port From"), ports);
    layout->addWidget(ports);

    for (QLineEdit* edit : {stunServer_, stunPort_, sipPort_, mediaPort_}) {
        // textEdited fires only on user edits, not on setText, so filling the fields in
        // pushMembers does not enable Apply.
        connect(edit, &QLineEdit::textEdited, this, &CNetwork::changed);
    }
    layout->addStretch();
    layout->addLayout(takeButtonRow());
    connect(applyButton(), &QPushButton::clicked, this, &CNetwork::apply);
    // A failed apply keeps the sheet open, with its message already shown.
    connect(okButton(), &QPushButton::clicked, this, [this] {
        if (apply()) {
            emit closeSheet(true);
        }
    });
}

void CNetwork::readControls()
{
    NetworkPageMembers& members = model_.members();
    // If no button is checked, members.speed keeps its previous value.
    for (size_t i = 0; i < speeds_.size(); ++i) {
        if (speeds_[i]->isChecked()) {
            members.speed = static_cast<ConnectionSpeed>(i);
        }
    }
    members.stunServer = stunServer_->text();
    members.stunPortText = stunPort_->text();
    members.sipPortText = sipPort_->text();
    members.mediaPortText = mediaPort_->text();
}

void CNetwork::pushMembers()
{
    const NetworkPageMembers& members = model_.members();
    speedChoice(members.speed)->setChecked(true);
    stunServer_->setText(members.stunServer);
    stunPort_->setText(members.stunPortText);
    sipPort_->setText(members.sipPortText);
    mediaPort_->setText(members.mediaPortText);
    // The model decides, rather than the page, so a reload can leave Apply enabled or not.
    applyButton()->setEnabled(model_.applyEnabled());
}

void CNetwork::changed()
{
    readControls();
    model_.markChanged();
    applyButton()->setEnabled(true);
}

void CNetwork::onShownOrHidden()
{
    // Read first, so the model sees edits not yet applied.
    readControls();
    model_.onShownOrHidden();
    pushMembers();
}

bool CNetwork::apply()
{
    readControls();
    // On a problem, pushMembers is skipped, so the fields keep what the user typed.
    if (const std::optional<NetworkMessage> problem = model_.apply()) {
        showMessage(this, messageText(*problem));
        return false;
    }
    pushMembers();
    return true;
}

}
