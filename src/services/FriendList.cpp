/*
 * Holds the subscriber's friend rows and keeps them in step with the web API server. fetch and
 * remove send asynchronous requests, and their callbacks share the fetching_, fetchAgain_ and
 * fetchingFor_ state. Each request starts busy_ once and ends it once in its callback. The Add
 * Friend calls storeAdded and storeEdited change rows_ directly, and a later fetch replaces them
 * with the server's copy.
 */
#include "services/FriendList.h"

#include <algorithm>

namespace orvanta {

// None gives nothing, so callers go on to read the reply text.
std::optional<FriendNotice> transportNotice(OpenUrlFailure failure)
{
    switch (failure) {
    case OpenUrlFailure::None:
        return std::nullopt;
    case OpenUrlFailure::Exception:
        return FriendNotice::OpenUrlException;
    case OpenUrlFailure::NoFile:
        return FriendNotice::OpenUrlNoFile;
    }
    // Reached only for a value outside the listed cases.
    return std::nullopt;
}

// busy_ passes every change of its state on as busyChanged.
FriendList::FriendList(WebApiClient& client, const ServiceSession& session, QObject* parent)
        : QObject(parent), client_(client), session_(session),
          busy_([this](bool busy) { emit busyChanged(busy); })
{
}

void FriendList::fetch()
{
    const QString user = session_.sipUser();
    // For example, two fetch calls for the same user back to back: the second only sets
    // fetchAgain_, and the first reply then sends a new request instead of being taken.
    if (fetching_ && user == fetchingFor_) {
        fetchAgain_ = true;
        return;
    }
    // Another subscriber signed in: the rows are not theirs.
    if (user != rowsFor_) {
        rowsFor_ = user;
        if (!rows_.empty()) {
            rows_.clear();
            emit rowsChanged();
        }
    }
    fetching_ = true;
    fetchAgain_ = false;
    fetchingFor_ = user;
    busy_.begin();
    client_.retrieve(WebApiAction::RetrieveFriendList, user, this,
                     [this, user](const WebReply& reply) {
                         // A reply for the previous subscriber, after a
                         // fetch for the next one, changes nothing.
                         if (fetching_ && user == fetchingFor_) {
                             // Cleared before the nested fetch, so that call sends a request
                             // instead of only setting fetchAgain_ again.
                             fetching_ = false;
                             if (fetchAgain_) {
                                 fetch();
                             } else {
                                 take(reply);
                             }
                         }
                         // Runs for every reply, dropped or not, to match the begin of its own
                         // request; a nested fetch begins before this end.
                         busy_.end();
                     });
}

void FriendList::take(const WebReply& reply)
{
    // A reply whose text does not parse leaves the rows and reports nothing.
    if (const auto failure = transportNotice(reply.failure)) {
        emit notice(*failure);
    } else if (auto rows = parseFriendList(reply.text)) {
        rows_ = std::move(*rows);
        emit rowsChanged();
    }
}

bool FriendList::checkSelection(std::optional<std::size_t> row)
{
    if (!row || *row >= rows_.size()) {
        emit notice(FriendNotice::NoItemSelected);
        return false;
    }
    return true;
}

void FriendList::remove(std::size_t row)
{
    // Out of range is ignored without a notice; checkSelection is what reports it.
    if (row >= rows_.size()) {
        return;
    }
    // A copy, so the callback can find the row by value after rows_ has changed.
    const FriendEntry entry = rows_[row];
    busy_.begin();
    client_.changeFriend(WebApiAction::DeleteFriendList, session_.sipUser(), entry, this,
                         [this, entry](const WebReply& reply) {
                             if (const auto failure = transportNotice(reply.failure)) {
                                 emit notice(*failure);
                             }
                             // A transport failure gives two notices: its own, then DeleteFailed.
                             if (reply.failure != OpenUrlFailure::None ||
                                 !webApiSucceeded(reply.text)) {
                                 emit notice(FriendNotice::DeleteFailed);
                             } else {
                                 // The row may have moved while the server was asked.
                                 const auto it = std::find(rows_.begin(), rows_.end(), entry);
                                 if (it != rows_.end()) {
                                     rows_.erase(it);
                                     emit rowsChanged();
                                 }
                                 fetch();
                             }
                             busy_.end();
                         });
}

bool FriendList::speedDialUsed(const QString& speedDial) const
{
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const FriendEntry& row) { return row.speeddial == speedDial; });
}

void FriendList::storeAdded(const FriendEntry& entry)
{
    // On a full table the add is dropped without a notice.
    if (rows_.size() < kFriendTableRows) {
        FriendEntry added = entry;
        // The stored copy carries an empty seqno until a fetch replaces the rows.
        added.seqno.clear();
        rows_.push_back(std::move(added));
        emit rowsChanged();
    }
}

bool FriendList::contains(const FriendEntry& entry) const
{
    return std::find(rows_.begin(), rows_.end(), entry) != rows_.end();
}

void FriendList::storeEdited(const FriendEntry& original, const FriendEntry& entry)
{
    const auto it = std::find(rows_.begin(), rows_.end(), original);
    if (it == rows_.end()) {
        return;
    }
    *it = entry;
    // The row keeps the seqno it had, whatever the edited entry carries.
    it->seqno = original.seqno;
    emit rowsChanged();
}

}
