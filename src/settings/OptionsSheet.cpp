/*
 * Lists the sheet's entries in tree order, with one account entry per SIP account, and takes the
 * account number from a chosen entry.
 */
#include "settings/OptionsSheet.h"

#include "signin/SipAccounts.h"

namespace orvanta {

std::vector<SheetItem> sheetItems()
{
    std::vector<SheetItem> items{
        {SheetPage::General}, {SheetPage::Codec}, {SheetPage::Network}, {SheetPage::Audio}};
    for (int account = 1; account <= kSipAccountCount; ++account) {
        items.push_back({SheetPage::Account, account});
    }
    return items;
}

std::optional<int> selectedAccount(const std::optional<SheetItem>& selected)
{
    if (!selected || selected->page != SheetPage::Account) {
        return std::nullopt;
    }
    return selected->account;
}

}
