/*
 * Shows one combo box per audio role in a form above the sheet's button row, as a view of
 * AudioPageModel. User picks go to select(), and the buttons go to ok(), apply() and cancel().
 * Every changed signal from the model rebuilds all lists through refresh(). Showing or hiding the
 * page resets the model's editing state.
 */
#include "audio/CAudioPage.h"

#include "audio/AudioTexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

QString labelOf(AudioRole role)
{
    switch (role) {
    case AudioRole::Input:
        return QStringLiteral("Microphone:");
    case AudioRole::Output:
        return QStringLiteral("Speaker:");
    case AudioRole::Ringer:
        return QStringLiteral("Ringer:");
    }
    // Reached only for a value outside the three listed roles.
    return {};
}

}

CAudioPage::CAudioPage(AudioPageModel& model, QWidget* parent) : OptionsPage(parent), model_(model)
{
    auto* form = new QFormLayout;
    for (AudioRole role : kAudioRoles) {
        auto* list = new QComboBox;
        // chopped(1) drops the trailing colon, so the accessible name reads "Microphone".
        list->setAccessibleName(labelOf(role).chopped(1));
        lists_[static_cast<std::size_t>(role)] = list;
        form->addRow(labelOf(role), list);
        // activated: the user's picks only, not the lists being refilled.
        connect(list, &QComboBox::activated, this,
                [this, role](int index) { model_.select(role, index); });
    }
    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addStretch();
    page->addLayout(takeButtonRow());

    connect(okButton(), &QPushButton::clicked, this, [this] {
        model_.ok();
        // The sheet is told to close only after the model has applied and emitted finished.
        emit closeSheet(true);
    });
    connect(applyButton(), &QPushButton::clicked, &model_, &AudioPageModel::apply);
    // The page closes the sheet on "Cancel" by itself.
    connect(cancelButton(), &QPushButton::clicked, &model_, &AudioPageModel::cancel);
    connect(&model_, &AudioPageModel::changed, this, &CAudioPage::refresh);
    refresh();
}

void CAudioPage::onShownOrHidden()
{
    if (isVisible()) {
        model_.shown();
    } else {
        model_.hidden();
    }
}

void CAudioPage::refresh()
{
    for (AudioRole role : kAudioRoles) {
        QComboBox* list = deviceList(role);
        // The blocker keeps clear(), addItem() and setCurrentIndex() from emitting the list's
        // signals while it is refilled.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const DeviceEntry& entry : model_.entries(role)) {
            list->addItem(deviceEntryText(entry));
        }
        // selectedIndex() falls back to row 0 when the edited device is not among the current
        // entries.
        list->setCurrentIndex(model_.selectedIndex(role));
    }
    applyButton()->setEnabled(model_.applyEnabled());
}

}
