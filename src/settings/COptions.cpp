/*
 * Builds the settings dialog, with a tree on the left and a framed area on the right that holds
 * every page widget, all hidden at first. Each tree entry stores its index into sheetItems().
 * Choosing an entry, by a click or through select(), fires currentItemChanged. showSelectedPage
 * then maps the entry back to a SheetItem through itemOf, hides the other pages and shows the
 * matching one. For an account entry it also tells the account page which account to show. Any
 * page can end the dialog through its closeSheet signal. The audio page and its tree entry exist
 * only when the services carry an audio model.
 */
#include "settings/COptions.h"

#include "audio/CAudioPage.h"
#include "controls/OptionsPage.h"
#include "settings/CApplication.h"
#include "settings/CCodec.h"
#include "settings/CNetwork.h"
#include "signin/CAccountConfig.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The tree stores each entry's index into sheetItems() under this role, not the SheetItem itself.
constexpr int kItemIndexRole = Qt::UserRole;

// Account entries get their number appended, so account 3 gives "Account 3"; the empty string
// after the switch covers any value the switch leaves out.
QString labelOf(const SheetItem& item)
{
    switch (item.page) {
    case SheetPage::General:
        return QStringLiteral("General");
    case SheetPage::Codec:
        return QStringLiteral("Codec");
    case SheetPage::Network:
        return QStringLiteral("Network");
    case SheetPage::Audio:
        return QStringLiteral("Audio");
    case SheetPage::Account:
        return QStringLiteral("Account %1").arg(item.account);
    }
    return {};
}

}

COptions::COptions(const OptionsSheetServices& services, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QHBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(QStringLiteral("Settings pages"));
    tree_->setMaximumWidth(160);
    layout->addWidget(tree_);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* pages = new QVBoxLayout(frame);
    // The account page asks for the chosen account through this callback, so it reads the tree at
    // each call and gets nullopt while a non-account entry is chosen.
    accounts_ = new CAccountConfig(
        services.accounts, services.session,
        [this] { return orvanta::selectedAccount(selectedItem()); }, frame);
    codec_ = new CCodec(services.codecEngine, services.codecCatalog, services.registration, frame);
    network_ = new CNetwork(frame);
    general_ = new CApplication(services.settings, services.autostart, services.callLog, frame);
    std::vector<OptionsPage*> all{accounts_, codec_, network_, general_};
    if (services.audioPage) {
        audio_ = new CAudioPage(*services.audioPage, frame);
        all.push_back(audio_);
    }
    // Every page starts hidden, so nothing shows before the first selection; closeSheet(true)
    // accepts the dialog and closeSheet(false) rejects it.
    for (OptionsPage* page : all) {
        page->hide();
        pages->addWidget(page);
        connect(page, &OptionsPage::closeSheet, this,
                [this](bool confirmed) { confirmed ? accept() : reject(); });
    }
    layout->addWidget(frame, 1);

    // The tree is filled before currentItemChanged is connected, and the select call below then
    // shows General through that connection.
    buildTree(audio_ != nullptr);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &COptions::showSelectedPage);
    select(SheetItem{SheetPage::General});
}

void COptions::buildTree(bool withAudio)
{
    const std::vector<SheetItem> items = sheetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // Skipping Audio leaves a gap in the stored indices, so "Account 1" keeps index 4 instead
        // of taking row 3; that is why entries carry their sheetItems() index rather than their
        // row.
        if (items[i].page == SheetPage::Audio && !withAudio) {
            continue;
        }
        auto* entry = new QTreeWidgetItem(tree_, QStringList{labelOf(items[i])});
        entry->setData(0, kItemIndexRole, static_cast<int>(i));
    }
}

// Both the page and the account must match, so SheetItem{Account, 2} picks "Account 2"; a wanted
// item with no entry, such as Audio without its page, leaves the current choice as it was.
void COptions::select(const SheetItem& wanted)
{
    for (int row = 0; row < tree_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* entry = tree_->topLevelItem(row);
        const std::optional<SheetItem> item = itemOf(entry);
        if (item && item->page == wanted.page && item->account == wanted.account) {
            tree_->setCurrentItem(entry);
            return;
        }
    }
}

std::optional<SheetItem> COptions::selectedItem() const
{
    // With no current entry, itemOf gets null and returns nullopt.
    return itemOf(tree_->currentItem());
}

// The tree's entries keep their place in sheetItems().
std::optional<SheetItem> COptions::itemOf(const QTreeWidgetItem* entry)
{
    if (!entry) {
        return std::nullopt;
    }
    const std::vector<SheetItem> items = sheetItems();
    const int index = entry->data(0, kItemIndexRole).toInt();
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        return std::nullopt;
    }
    return items[static_cast<size_t>(index)];
}

void COptions::showSelectedPage()
{
    const std::optional<SheetItem> item = selectedItem();
    // With no selection, isShown is false for every kind, so every page ends up hidden.
    auto isShown = [&item](SheetPage kind) { return item && item->page == kind; };
    const std::pair<SheetPage, OptionsPage*> pages[] = {{SheetPage::General, general_},
                                                        {SheetPage::Codec, codec_},
                                                        {SheetPage::Network, network_},
                                                        {SheetPage::Audio, audio_},
                                                        {SheetPage::Account, accounts_}};
    // Hide first, so that only one page is ever shown.
    for (const auto& [kind, widget] : pages) {
        if (widget && !isShown(kind)) {
            widget->hide();
        }
    }
    for (const auto& [kind, widget] : pages) {
        if (widget && isShown(kind)) {
            widget->show();
        }
    }
    if (const std::optional<int> account = orvanta::selectedAccount(item)) {
        accounts_->showAccount(*account);
    }
}

void COptions::keyPressEvent(QKeyEvent* event)
{
    // Enter is swallowed so that it does not reach QDialog, which would press the default button
    // and close the sheet; other keys, Escape included, still reach it.
    if (isEnterKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}
