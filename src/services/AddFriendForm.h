#pragma once

#include "services/FriendList.h"

#include <QObject>
#include <optional>

namespace orvanta {

enum class FriendFormMode { Add, Edit };

// The first check the typed fields fail, in the order the user is told:
// name and PC phone given, PC phone numeric, speed dial numeric, speed dial
// not used by any row of the table (the edited row included), fax numeric.
std::optional<FriendNotice> checkFriendFields(const FriendEntry& typed, const FriendList& list);

// The Add Friend dialog's logic: adds a friend (mode Add) or changes the
// selected one (mode Edit) on the server, and on success in the table.
class AddFriendForm : public QObject {
    Q_OBJECT

public:
    // row is the row selected when the dialog opens (mode Edit only). Its
    // entry is kept: the table may be fetched again while the dialog is
    // open, and the edit must reach the friend the user chose.
    AddFriendForm(FriendList& list, FriendFormMode mode, std::size_t row = 0,
                  QObject* parent = nullptr);

    FriendFormMode mode() const { return mode_; }
    // What the five boxes show on opening: the selected row's fields in
    // mode Edit, nothing in mode Add.
    FriendEntry initialFields() const;
    bool busy() const { return busy_.busy(); }

    // OK: the checks, then the request. The typed seqno is ignored; an edit
    // is refused when its friend is no longer in the table.
    void submit(const FriendEntry& typed);

signals:
    // A check failed: the dialog stays open with the focus on the name.
    void refused(FriendNotice notice);
    // The server could not be reached or refused the change.
    void notice(FriendNotice notice);
    // The change is made; the dialog closes with OK.
    void accepted();
    void busyChanged(bool busy);

private:
    FriendList& list_;
    FriendFormMode mode_;
    std::optional<FriendEntry> edited_;  // mode Edit: the friend as the dialog opened on it
    BusyTracker busy_;
};

}
