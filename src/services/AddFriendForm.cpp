/*
 * Checks the Add Friend dialog's fields and sends an add or an update to the server through the
 * friend list's client. The local table is changed only after the server accepts. The form keeps
 * the edited entry from the moment it opens, stays busy while a request is out, and reports
 * through the refused, notice and accepted signals.
 */
#include "services/AddFriendForm.h"

#include <algorithm>

namespace orvanta {

namespace {

bool onlyDigits(const QString& text)
{
    // Only ASCII 0 to 9 count, so signs, spaces and other scripts' digits fail; an empty string
    // passes, which is why emptiness is tested separately.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}

std::optional<FriendNotice> checkFriendFields(const FriendEntry& typed, const FriendList& list)
{
    if (typed.name.isEmpty() || typed.pcphone.isEmpty()) {
        return FriendNotice::NameAndPhoneRequired;
    }
    if (!onlyDigits(typed.pcphone)) {
        return FriendNotice::PhoneNotNumeric;
    }
    if (!typed.speeddial.isEmpty() && !onlyDigits(typed.speeddial)) {
        return FriendNotice::SpeedDialNotNumeric;
    }
    if (!typed.speeddial.isEmpty() && list.speedDialUsed(typed.speeddial)) {
        return FriendNotice::SpeedDialUsed;
    }
    if (!typed.fax.isEmpty() && !onlyDigits(typed.fax)) {
        return FriendNotice::FaxNotNumeric;
    }
    return std::nullopt;
}

AddFriendForm::AddFriendForm(FriendList& list, FriendFormMode mode, std::size_t row,
                             QObject* parent)
        : QObject(parent), list_(list), mode_(mode),
          busy_([this](bool busy) { emit busyChanged(busy); })
{
    // A row out of range leaves edited_ empty, so initialFields shows nothing and submit reports
    // ChangeFailed.
    if (mode == FriendFormMode::Edit && row < list.rows().size()) {
        edited_ = list.rows()[row];
    }
}

FriendEntry AddFriendForm::initialFields() const
{
    if (mode_ == FriendFormMode::Add || !edited_) {
        return {};
    }
    FriendEntry fields = *edited_;
    // seqno is cleared from what the dialog shows; submit takes it from edited_ instead.
    fields.seqno.clear();
    return fields;
}

void AddFriendForm::submit(const FriendEntry& typed)
{
    // A second OK while a request is out is ignored.
    if (busy()) {
        return;
    }
    if (const auto failed = checkFriendFields(typed, list_)) {
        emit refused(*failed);
        return;
    }
    const bool editing = mode_ == FriendFormMode::Edit;
    // A fetch while the dialog was open may have dropped the friend (another
    // subscriber, or deleted elsewhere): its seqno must not go out.
    if (editing && (!edited_ || !list_.contains(*edited_))) {
        emit notice(FriendNotice::ChangeFailed);
        return;
    }
    FriendEntry sent = typed;
    sent.seqno = editing ? edited_->seqno : QString();
    // busy_ ends at the top of the reply callback, so it ends on success and on failure alike.
    busy_.begin();
    list_.client().changeFriend(
        editing ? WebApiAction::UpdateFriendList : WebApiAction::AddFriendList,
        list_.subscriberId(), sent, this, [this, sent, editing](const WebReply& reply) {
            busy_.end();
            // A transport failure gives two notices: its own, then ChangeFailed.
            if (const auto failure = transportNotice(reply.failure)) {
                emit notice(*failure);
            }
            if (reply.failure != OpenUrlFailure::None || !webApiSucceeded(reply.text)) {
                emit notice(FriendNotice::ChangeFailed);
                return;
            }
            if (editing) {
                list_.storeEdited(*edited_, sent);
            } else {
                list_.storeAdded(sent);
            }
            emit accepted();
        });
}

}
