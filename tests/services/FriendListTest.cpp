/*
 * Tests FriendList and AddFriendForm against ScriptedWebApi. The fixture runs each request and
 * then answers it by hand; each answer runs the list's callback at once, inside answer(). The
 * fixture records the notice and busyChanged signals in order, and load() seeds the table through
 * a fetch that has been answered. The tests check these rules: only the newest fetch's reply
 * reaches the table, fetches asked for while one runs collapse into one follow-up, a change of
 * subscriber empties the table, and edits find their row by seqno.
 */
#include "services/FriendList.h"
#include "ScriptedServices.h"
#include "services/AddFriendForm.h"
#include "support/ServicePrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace orvanta;
using namespace orvanta::test;

// FriendEntry fields are, in order: name, nickname, pcphone, fax, speeddial, seqno. kCarol takes
// speed dial 3 and seqno 1; kDave has no speed dial and takes seqno 2.
const FriendEntry kCarol{"Carol", "C", "300", "", "3", "1"};
const FriendEntry kDave{"Dave", "", "400", "55", "", "2"};

// The field values are pasted in without escaping, so the rows given here must not contain markup.
QString okReply(const std::vector<FriendEntry>& rows)
{
    QString text = QStringLiteral("<response><status>true</status>");
    for (const FriendEntry& f : rows) {
        text += "<data><name>" + f.name + "</name><nickname>" + f.nickname +
                "</nickname><pcphone>" + f.pcphone + "</pcphone><fax>" + f.fax + "</fax><seqno>" +
                f.seqno + "</seqno><speeddial>" + f.speeddial + "</speeddial></data>";
    }
    return text + "</response>";
}

// kRefused has status false, kAccepted has status true with no data, and kUnreachable is a
// transport exception with no body.
const WebReply kRefused{OpenUrlFailure::None, "<response><status>false</status></response>"};
const WebReply kAccepted{OpenUrlFailure::None, "<response><status>true</status></response>"};
const WebReply kUnreachable{OpenUrlFailure::Exception, {}};

class FriendListTest : public testing::Test {
protected:
    FriendListTest()
    {
        QObject::connect(&list, &FriendList::notice,
                         [this](FriendNotice notice) { notices.push_back(notice); });
        QObject::connect(&list, &FriendList::busyChanged,
                         [this](bool busy) { busyChanges.push_back(busy); });
    }

    // This answers the oldest pending request, so no other request may be waiting when it is
    // called. Clearing afterwards leaves the test only what it triggers itself.
    void load(const std::vector<FriendEntry>& rows)
    {
        list.fetch();
        web.requests.answer({OpenUrlFailure::None, okReply(rows)});
        notices.clear();
        busyChanges.clear();
        web.requests.sent.clear();
    }

    ScriptedWebApi web;
    ScriptedSession session;
    // list takes web and session by reference. Members are built in declaration order, so it must
    // come after them.
    FriendList list{web, session};
    std::vector<FriendNotice> notices;
    std::vector<bool> busyChanges;
};

TEST_F(FriendListTest, FetchShowsWhatTheServerReturnsAndKeepsTheRowsOnFailure)
{
    struct Case {
        const char* name;
        WebReply reply;
        std::vector<FriendEntry> rows;
        std::vector<FriendNotice> notices;
    };
    const Case cases[] = {
        {"fewer rows replace all", {OpenUrlFailure::None, okReply({kDave})}, {kDave}, {}},
        {"status true without data empties the table", kAccepted, {}, {}},
        {"status false keeps the rows", kRefused, {kCarol, kDave}, {}},
        {"no connection keeps the rows",
         kUnreachable,
         {kCarol, kDave},
         {FriendNotice::OpenUrlException}},
        {"an unusable address keeps the rows",
         {OpenUrlFailure::NoFile, {}},
         {kCarol, kDave},
         {FriendNotice::OpenUrlNoFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({kCarol, kDave});
        // Every case starts from two rows. A reply with status true replaces them all, even with
        // no rows at all. A refusal or a transport failure leaves both rows, and only the
        // transport failures send a notice.
        list.fetch();
        ASSERT_EQ(web.requests.sent.size(), 1u);
        EXPECT_EQ(web.requests.sent[0], "http://webapi.test/softphoneRequest.jsp?actionId="
                                        "retrieveFriendList&subscriberId=alice");
        // busy is true from the request until its answer, and busyChanges must hold exactly one
        // true and one false.
        EXPECT_TRUE(list.busy());
        web.requests.answer(c.reply);
        EXPECT_EQ(list.rows(), c.rows);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(busyChanges, (std::vector{true, false}));
    }
}

// A refresh asked for while a fetch runs (after a change, during the fetch
// a registration started) is sent once that one answers; the older reply,
// which may predate the change, never reaches the table.
TEST_F(FriendListTest, AFetchAskedForWhileOneRunsFollowsItAndOnlyItsReplyCounts)
{
    struct Case {
        const char* name;
        WebReply staleReply;
    };
    const Case cases[] = {
        {"older rows", {OpenUrlFailure::None, okReply({kCarol})}},
        {"older failure", kUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({kDave});
        list.fetch();
        // These repeated fetches while the first one runs send nothing yet. Below, exactly one
        // follow-up request with the same URL goes out after the first one is answered.
        list.fetch();
        list.fetch();
        EXPECT_EQ(web.requests.sent.size(), 1u);
        web.requests.answer(c.staleReply);
        // The stale reply is dropped whether it carries rows or a failure: the rows stay kDave and
        // no notice is sent.
        EXPECT_EQ(list.rows(), std::vector{kDave});
        EXPECT_TRUE(notices.empty());
        ASSERT_EQ(web.requests.sent.size(), 2u) << "the asked-for fetch";
        EXPECT_EQ(web.requests.sent[1], web.requests.sent[0]);
        EXPECT_TRUE(list.busy());
        web.requests.answer({OpenUrlFailure::None, okReply({kCarol, kDave})});
        EXPECT_EQ(list.rows(), (std::vector{kCarol, kDave}));
        EXPECT_FALSE(list.busy());
        EXPECT_FALSE(web.requests.waiting());
        // busy stays true through the handover to the follow-up, so only one true and one false
        // are signalled.
        EXPECT_EQ(busyChanges, (std::vector{true, false}));
    }
}

TEST_F(FriendListTest, AnotherSubscriberNeverSeesTheRowsOrALateReplyOfThePreviousOne)
{
    load({kCarol});
    list.fetch();  // still running when bob signs in
    session.user = QStringLiteral("bob");
    // When the subscriber changes, the fetch empties the table at once and sends bob's request
    // even though alice's is still running. Compare the same-user case, which waits.
    list.fetch();
    EXPECT_TRUE(list.rows().empty());
    ASSERT_EQ(web.requests.sent.size(), 2u);
    EXPECT_EQ(queryItem(web.requests.sent[1], "subscriberId"), "bob");

    web.requests.answer({OpenUrlFailure::None, okReply({kDave})});
    // alice's reply, answered first because it is the oldest, must not fill bob's table, and busy
    // holds until bob's own request ends.
    EXPECT_TRUE(list.rows().empty()) << "alice's late reply";
    EXPECT_TRUE(list.busy());
    web.requests.answer(kUnreachable);
    EXPECT_TRUE(list.rows().empty());
    EXPECT_FALSE(list.busy());
    EXPECT_EQ(notices, std::vector{FriendNotice::OpenUrlException});
}

TEST_F(FriendListTest, EditAndDeleteNeedASelectedRow)
{
    load({kCarol});
    // Both cases are refused with NoItemSelected: no selection at all, and index 1 when only one
    // row exists.
    for (const std::optional<std::size_t> row : {std::optional<std::size_t>(), {1}}) {
        notices.clear();
        EXPECT_FALSE(list.checkSelection(row));
        EXPECT_EQ(notices, std::vector{FriendNotice::NoItemSelected});
    }
    notices.clear();
    EXPECT_TRUE(list.checkSelection(0));
    EXPECT_TRUE(notices.empty());
}

TEST_F(FriendListTest, DeleteRemovesTheRowOnlyWhenTheServerAgrees)
{
    struct Case {
        const char* name;
        WebReply reply;
        std::vector<FriendEntry> rows;
        std::vector<FriendNotice> notices;
        bool refetched;
    };
    const Case cases[] = {
        {"accepted", kAccepted, {kDave}, {}, true},
        {"refused", kRefused, {kCarol, kDave}, {FriendNotice::DeleteFailed}, false},
        {"unreachable",
         kUnreachable,
         {kCarol, kDave},
         {FriendNotice::OpenUrlException, FriendNotice::DeleteFailed},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({kCarol, kDave});
        list.remove(0);
        ASSERT_TRUE(web.requests.waiting());
        const std::string url = web.requests.next().url;
        EXPECT_EQ(queryItem(url, "actionId"), "deleteFriendList");
        // The delete carries every field of the row: subscriberid first, then the fields with
        // speeddial before seqno.
        EXPECT_EQ(queryItem(url, "xmlData"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmldata><subscriberid>alice"
                  "</subscriberid><name>Carol</name><nickname>C</nickname><pcphone>300</pcphone>"
                  "<fax></fax><speeddial>3</speeddial><seqno>1</seqno></xmldata>");
        web.requests.answer(c.reply);
        // Once accepted, the row is removed locally before the refetch.
        EXPECT_EQ(list.rows(), c.rows);
        EXPECT_EQ(notices, c.notices);
        // Only an accepted delete starts a refetch. A refused or unreachable delete leaves nothing
        // pending and the list not busy, and an unreachable one gives OpenUrlException before
        // DeleteFailed.
        EXPECT_EQ(web.requests.waiting(), c.refetched);
        EXPECT_EQ(list.busy(), c.refetched);
        if (c.refetched) {
            EXPECT_EQ(queryItem(web.requests.next().url, "actionId"), "retrieveFriendList");
            // The server still lists the friend: the list shows what it returns.
            web.requests.answer({OpenUrlFailure::None, okReply({kCarol, kDave})});
            EXPECT_EQ(list.rows(), (std::vector{kCarol, kDave}));
            EXPECT_FALSE(list.busy());
        }
    }
}

TEST_F(FriendListTest, FieldChecksStopAtTheFirstFailureInOrder)
{
    load({kCarol, kDave});
    struct Case {
        const char* name;
        FriendEntry typed;  // name, nickname, pcphone, fax, speeddial
        std::optional<FriendNotice> refusal;
    };
    // The checks run in a fixed order: name and PC phone present, then PC phone numeric, speed
    // dial numeric, speed dial free, and fax numeric last. For example, with fax x and speed dial
    // 5b, the speed dial is reported and the fax is never checked. Only ASCII digits count, so the
    // Arabic-Indic case is refused. An empty speed dial is never compared with the table, which
    // also holds kDave's empty one.
    const Case cases[] = {
        {"all empty", {}, FriendNotice::NameAndPhoneRequired},
        {"no PC phone", {"Eve", "", "", "x", "y", ""}, FriendNotice::NameAndPhoneRequired},
        {"no name", {"", "", "12", "", "", ""}, FriendNotice::NameAndPhoneRequired},
        {"PC phone before speed dial",
         {"Eve", "", "12a", "x", "y", ""},
         FriendNotice::PhoneNotNumeric},
        {"other digits are not numeric",
         {"Eve", "", QString::fromUtf8("١٢"), "", "", ""},
         FriendNotice::PhoneNotNumeric},
        {"speed dial before fax",
         {"Eve", "", "12", "x", "5b", ""},
         FriendNotice::SpeedDialNotNumeric},
        {"a used speed dial before fax",
         {"Eve", "", "12", "x", "3", ""},
         FriendNotice::SpeedDialUsed},
        {"fax", {"Eve", "", "12", "5-5", "", ""}, FriendNotice::FaxNotNumeric},
        {"an empty speed dial is never compared", {"Eve", "", "12", "", "", ""}, std::nullopt},
        {"a free speed dial", {"Eve", "E", "12", "77", "9", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkFriendFields(c.typed, list), c.refusal);
    }
}

// This collects the form's refused, notice and accepted signals. accepted counts how often the
// form was accepted.
struct FormOutcome {
    std::vector<FriendNotice> refusals;
    std::vector<FriendNotice> notices;
    int accepted = 0;
};

class AddFriendFormTest : public FriendListTest {
protected:
    // The connections belong to a single form, so attach has to be called again for every new
    // form.
    void attach(AddFriendForm& form)
    {
        QObject::connect(&form, &AddFriendForm::refused,
                         [this](FriendNotice n) { outcome.refusals.push_back(n); });
        QObject::connect(&form, &AddFriendForm::notice,
                         [this](FriendNotice n) { outcome.notices.push_back(n); });
        QObject::connect(&form, &AddFriendForm::accepted, [this] { ++outcome.accepted; });
    }

    FormOutcome outcome;
};

TEST_F(AddFriendFormTest, EditingRefusesTheRowsOwnSpeedDialUntilItChanges)
{
    load({kCarol, kDave});
    AddFriendForm form(list, FriendFormMode::Edit, 0);
    attach(form);
    FriendEntry typed = form.initialFields();
    // For an edit, the starting fields copy the row but leave seqno blank.
    EXPECT_EQ(typed, (FriendEntry{"Carol", "C", "300", "", "3", ""}));

    form.submit(typed);
    // The row's own speed dial 3 counts as used, so submitting it unchanged is refused and nothing
    // is sent.
    EXPECT_EQ(outcome.refusals, std::vector{FriendNotice::SpeedDialUsed});
    EXPECT_FALSE(web.requests.waiting());

    typed.speeddial.clear();
    typed.nickname = "Caz";
    form.submit(typed);
    ASSERT_TRUE(web.requests.waiting());
    const std::string url = web.requests.next().url;
    EXPECT_EQ(queryItem(url, "actionId"), "updateFriendList");
    EXPECT_TRUE(
        queryItem(url, "xmlData").endsWith("<speeddial></speeddial><seqno>1</seqno></xmldata>"));
    EXPECT_TRUE(form.busy());
    web.requests.answer(kAccepted);
    EXPECT_EQ(outcome.accepted, 1);
    // On acceptance the row takes the typed fields and keeps its seqno.
    EXPECT_EQ(list.rows()[0], (FriendEntry{"Carol", "Caz", "300", "", "", "1"}));
}

// The table is fetched again while the edit dialog is open (a
// registration): the edit goes to the friend the dialog opened on, by its
// seqno, and lands on its row wherever that moved.
TEST_F(AddFriendFormTest, AnEditReachesTheFriendItOpenedOnAfterTheRowsMoved)
{
    const FriendEntry eve{"Eve", "", "500", "", "", "7"};
    struct Case {
        const char* name;
        std::vector<FriendEntry> beforeOk;     // the rows fetched before OK
        std::vector<FriendEntry> beforeReply;  // and before the server answers
        std::vector<FriendEntry> stored;
    };
    const FriendEntry daveEdited{"Dave", "Dee", "400", "55", "", "2"};
    const Case cases[] = {
        {"a friend added before it",
         {eve, kCarol, kDave},
         {eve, kCarol, kDave},
         {eve, kCarol, daveEdited}},
        {"rows moved while the server was asked", {kCarol, kDave}, {kDave, eve}, {daveEdited, eve}},
        {"the friend gone while the server was asked", {kCarol, kDave}, {kCarol}, {kCarol}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({kCarol, kDave});
        // The fixture lives across the cases, so the counters are reset for each form.
        outcome = {};
        // The form opens on row 1, kDave, whose seqno 2 is what identifies the friend from then
        // on.
        AddFriendForm form(list, FriendFormMode::Edit, 1);
        attach(form);
        FriendEntry typed = form.initialFields();
        EXPECT_EQ(typed.name, "Dave");
        load(c.beforeOk);
        typed.nickname = "Dee";
        form.submit(typed);
        ASSERT_TRUE(web.requests.waiting());
        // take() removes the update from the queue. load() can then answer its own fetch first,
        // and the update's reply is delivered afterwards through done.
        PendingRequests<WebReply>::Request update = web.requests.take();
        EXPECT_TRUE(queryItem(update.url, "xmlData")
                        .endsWith("<name>Dave</name><nickname>Dee</nickname><pcphone>400</pcphone>"
                                  "<fax>55</fax><speeddial></speeddial><seqno>2</seqno>"
                                  "</xmldata>"));
        load(c.beforeReply);
        update.done(kAccepted);
        EXPECT_EQ(outcome.accepted, 1);
        // The accepted edit is written to the row whose seqno is 2, wherever it is now. If that
        // friend is gone, the table is left as the last fetch returned it, and accepted still
        // fires.
        EXPECT_EQ(list.rows(), c.stored);
    }
}

TEST_F(AddFriendFormTest, AnEditWhoseFriendLeftTheTableIsNotSent)
{
    load({kCarol, kDave});
    AddFriendForm form(list, FriendFormMode::Edit, 1);
    attach(form);
    const FriendEntry typed = form.initialFields();
    load({kCarol});
    // The friend with seqno 2 is no longer in the table, so the form sends nothing and notices
    // ChangeFailed.
    form.submit(typed);
    EXPECT_FALSE(web.requests.waiting());
    EXPECT_EQ(outcome.notices, std::vector{FriendNotice::ChangeFailed});
    EXPECT_EQ(outcome.accepted, 0);
}

TEST_F(AddFriendFormTest, AServerFailureKeepsTheDialogAndTheTable)
{
    struct Case {
        const char* name;
        FriendFormMode mode;
        WebReply reply;
        std::vector<FriendNotice> notices;
    };
    const Case cases[] = {
        {"add refused", FriendFormMode::Add, kRefused, {FriendNotice::ChangeFailed}},
        {"add unreachable",
         FriendFormMode::Add,
         kUnreachable,
         {FriendNotice::OpenUrlException, FriendNotice::ChangeFailed}},
        {"edit refused", FriendFormMode::Edit, kRefused, {FriendNotice::ChangeFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({kCarol});
        outcome = {};
        AddFriendForm form(list, c.mode, 0);
        attach(form);
        form.submit({"Eve", "", "12", "", "", ""});
        // A refused or unreachable reply leaves the table as it was, does not accept, and leaves
        // the form not busy so it can be tried again.
        web.requests.answer(c.reply);
        EXPECT_EQ(outcome.notices, c.notices);
        EXPECT_EQ(outcome.accepted, 0);
        EXPECT_EQ(list.rows(), std::vector{kCarol});
        EXPECT_FALSE(form.busy());
    }
}

TEST_F(AddFriendFormTest, AnAddedFriendTakesTheFirstFreeRow)
{
    load({kCarol});
    AddFriendForm form(list, FriendFormMode::Add);
    attach(form);
    EXPECT_EQ(form.initialFields(), FriendEntry{});
    // The typed seqno 99 is not kept: the stored row has an empty seqno. The same pending request
    // is read twice by next() before it is answered.
    form.submit({"A&B <C>", "", "12", "", "8", "99"});
    EXPECT_EQ(queryItem(web.requests.next().url, "actionId"), "addFriendList");
    EXPECT_TRUE(
        queryItem(web.requests.next().url, "xmlData").contains("<name>A&amp;B &lt;C&gt;</name>"));
    web.requests.answer(kAccepted);
    EXPECT_EQ(outcome.accepted, 1);
    // The added friend is appended after the existing row, with the typed fields and an empty
    // seqno.
    EXPECT_EQ(list.rows(), (std::vector{kCarol, FriendEntry{"A&B <C>", "", "12", "", "8", ""}}));
}

}
