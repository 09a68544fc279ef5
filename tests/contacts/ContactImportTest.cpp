/*
 * Tests the import path from a contact file on disk to the contact list. Each case writes raw
 * bytes into the fixture's temporary folder. readContactFile parses the file, importInto adds what
 * it read to a ContactStore and returns an ImportSummary, and contact_texts::importSummary turns
 * that summary into the message a user sees. Further tests cover the per-field clean-up done by
 * normaliseImportedContact, a list that fills up, files that hold no contacts, export and
 * re-import in both formats, and ContactsView running an import off the GUI thread.
 */
#include "contacts/ContactImport.h"
#include "contacts/ContactStore.h"
#include "contacts/ContactTexts.h"
#include "contacts/ContactsView.h"
#include "support/DataFolderFixture.h"
#include "support/SideViewFakes.h"

#include <QSignalSpy>
#include <fstream>

namespace {

using namespace orvanta;

class ContactImportTest : public DataFolderFixture {
protected:
    // The file is written in binary mode, so "\r\n", control bytes and non-ASCII bytes reach the
    // parser exactly as given. The temporary ofstream is destroyed at the end of the statement,
    // which flushes and closes the file before the path is returned.
    QString write(const char* name, const QByteArray& content)
    {
        const std::filesystem::path path = temp_ / name;
        std::ofstream(path, std::ios::binary).write(content.constData(), content.size());
        return QString::fromStdString(path.string());
    }

    // Every call imports into the same fixture store, so contacts from an earlier import in the
    // same test count as already listed.
    ImportSummary import(const char* name, const QByteArray& content)
    {
        return importInto(store, readContactFile(write(name, content)));
    }

    // gtest builds a new fixture for each TEST_F, so each test starts with its own store.
    ContactStore store;
};

// read is the contact as parsed from a file; stored is what normaliseImportedContact must turn it
// into.
struct NumberCase {
    const char* name;
    Contact read;
    Contact stored;
};

// Number fields are cleaned by kind. "+1 (555) 123-4567" as a mobile becomes "15551234567", losing
// the plus, blanks, brackets and dashes. A phone keeps its plus and dashes and loses only blanks.
// A pager loses dots and slashes. Letters are kept so that the numeric checks later in the import
// can refuse them.
TEST(ContactImportNumbers, NumbersAreWrittenAsTheDialPadKnowsThem)
{
    Contact multiline = contactNamed("Ann", "1");
    multiline.address = "1 Main St\r\nApt 2";
    Contact oneLine = multiline;
    oneLine.address = "1 Main St Apt 2";
    // The tab in the name becomes a blank, \x01 is dropped, and the leading blank stays. The
    // address has its tab turned into a blank and its edge blanks, BEL and no-break space trimmed.
    // The email is trimmed of the blank and the CRLF around it.
    Contact padded = contactNamed(" Ann\tLee\x01", "1");
    padded.address = QStringLiteral("\t1 Main\tSt\x07\u00a0");
    padded.email = " ann@example.org\r\n";
    Contact cleaned = contactNamed(" Ann Lee", "1");
    cleaned.address = "1 Main St";
    cleaned.email = "ann@example.org";
    const NumberCase cases[] = {
        {"formatted mobile", contactNamed("Ann", "+1 (555) 123-4567"),
         contactNamed("Ann", "15551234567")},
        {"phone keeps its plus and dashes", contactNamed("Ann", "", "+44 20-7946"),
         contactNamed("Ann", "", "+4420-7946")},
        {"pager with dots and slashes", contactNamed("Ann", "", "", "555.12/34"),
         contactNamed("Ann", "", "", "5551234")},
        {"letters stay for the checks", contactNamed("Ann", "1-800-FLOWERS"),
         contactNamed("Ann", "1800FLOWERS")},
        {"line breaks", multiline, oneLine},
        {"tabs, control characters and blanks around a field; the name keeps its blanks", padded,
         cleaned},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normaliseImportedContact(c.read), c.stored);
    }
}

TEST_F(ContactImportTest, ASummarySaysWhatWasImportedAndWhyTheRestWasNot)
{
    // "Known,999" in the file must match this contact to be reported as a duplicate.
    ASSERT_TRUE(store.add(contactNamed("Known", "999")));
    // The header is row 1. Row 2 is imported with its quoted commas intact. Row 3 is refused for
    // "12ab". Row 4 duplicates Known. Row 5 is blank and goes unreported. Row 6 has a
    // 300-character field. Row 7 has a blank name and is imported. Row 8 is imported, and row 9
    // repeats it. Row 10 has an unclosed quote. That gives 3 imported and 5 skipped.
    const QByteArray csv = "Name,Mobile,Phone,City\r\n"
                           "\"Smith, John\",555 1234,,\"Springfield, IL\"\r\n"
                           "Bad,12ab,,\r\n"
                           "Known,999,,\r\n"
                           ",,,\r\n"
                           "Long,1,," +
                           QByteArray(300, 'x') +
                           "\r\n"
                           "   ,7,,\r\n"
                           "Twice,8,,\r\n"
                           "Twice,8,,\r\n"
                           "Broken,\"1,,\r\n";
    const ImportSummary summary = import("contacts.csv", csv);
    EXPECT_EQ(summary.failure, ImportFailure::None);
    EXPECT_EQ(summary.imported, 3);
    EXPECT_EQ(contact_texts::importSummary(summary),
              "3 contacts imported, 5 skipped\n"
              "Row 3: Mobile number should be numeric\n"
              "Row 4: already in the contact list\n"
              "Row 6: a field is longer than 255 characters\n"
              "Row 9: already in the contact list\n"
              "Row 10: cannot be read");
    // Known plus three imports makes 4, and the indices follow the order the rows were added.
    ASSERT_EQ(store.book().size(), 4);
    EXPECT_EQ(store.book().at(1).name, "Smith, John");
    EXPECT_EQ(store.book().at(1).mobile, "5551234");
    EXPECT_EQ(store.book().at(1).city, "Springfield, IL");
    // The blank-named row from row 7 is stored under a placeholder name.
    EXPECT_EQ(store.book().at(2).name, "<No Name>");
    // After the store reports its write finished, the contacts decoded from the stored record must
    // equal the list in memory.
    EXPECT_TRUE(store.waitUntilWritten());
    EXPECT_EQ(decodeContactFile(readRaw(kContactRecordKind)).contacts(), store.book().contacts());
}

// The list starts two below kCapacity and five cards arrive. The first two fill it, and the other
// three are reported together on one "3 contacts" line instead of one line per card.
TEST_F(ContactImportTest, ABookThatFillsUpSkipsTheRest)
{
    std::vector<Contact> many;
    for (int i = 0; i < ContactBook::kCapacity - 2; ++i) {
        many.push_back(contactNamed(QStringLiteral("c%1").arg(i), "1"));
    }
    ASSERT_EQ(store.addAll(many), ContactBook::kCapacity - 2);
    QByteArray vcards;
    for (int i = 0; i < 5; ++i) {
        vcards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:New %1\r\nTEL;TYPE=CELL:%1\r\n"
                                 "END:VCARD\r\n")
                      .arg(i)
                      .toUtf8();
    }
    const ImportSummary summary = import("full.vcf", vcards);
    EXPECT_EQ(summary.imported, 2);
    EXPECT_EQ(store.book().size(), ContactBook::kCapacity);
    EXPECT_EQ(contact_texts::importSummary(summary),
              "2 contacts imported, 3 skipped\n3 contacts: Contact list is full");
}

TEST_F(ContactImportTest, AHugeValueIsCutAndRefusedAsTooLong)
{
    // The name is 1 MiB long. It is refused as too long for card 1 without the whole import
    // failing.
    const QByteArray vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + QByteArray(1 << 20, 'n') +
                             "\r\nTEL:1\r\nEND:VCARD\r\n";
    const ImportSummary summary = import("huge.vcf", vcard);
    EXPECT_EQ(contact_texts::importSummary(summary),
              "0 contacts imported, 1 skipped\nCard 1: a field is longer than 255 characters");
}

struct FailureCase {
    const char* name;
    const char* file;
    QByteArray content;
    ImportFailure failure;
    QString text;
};

// Files that yield no contacts are told apart. Unknown CSV columns and text with no cards both
// give NoContacts, a missing path gives CannotOpen, and a file one byte over kMaxImportFileBytes
// gives TooLarge.
TEST_F(ContactImportTest, FilesThatHoldNoContactsAreToldApart)
{
    const FailureCase cases[] = {
        {"unknown columns", "other.csv", "Company,Title\r\nAcme,Boss\r\n",
         ImportFailure::NoContacts, "No contacts found in the file"},
        {"no cards", "empty.vcf", "hello\r\n", ImportFailure::NoContacts,
         "No contacts found in the file"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportSummary summary = import(c.file, c.content);
        EXPECT_EQ(summary.failure, c.failure);
        EXPECT_EQ(contact_texts::importSummary(summary), c.text);
    }
    EXPECT_EQ(readContactFile(QString::fromStdString((temp_ / "missing.vcf").string())).failure,
              ImportFailure::CannotOpen);
    const std::filesystem::path huge = temp_ / "huge.csv";
    std::ofstream(huge).close();
    // resize_file pads the empty file with zero bytes, so the test reaches the size limit without
    // building the data in memory.
    std::filesystem::resize_file(huge, kMaxImportFileBytes + 1);
    EXPECT_EQ(readContactFile(QString::fromStdString(huge.string())).failure,
              ImportFailure::TooLarge);
    // None of the failed reads above may have added anything.
    EXPECT_TRUE(store.book().isEmpty());
}

// Values with commas, semicolons, a plus and an office address type must survive export and import
// unchanged in both formats. The format found on reading must match the one written.
TEST_F(ContactImportTest, ExportedFilesImportIntoAnEmptyBookAsTheyWere)
{
    Contact full = contactNamed("Lee, Ann", "5551234", "+44-20", "77");
    full.nickname = "Annie";
    full.address = "10 High St; rear";
    full.addressType = kOfficeAddress;
    full.city = "London";
    full.state = "Greater London";
    full.country = "UK";
    full.pincode = "12345";
    full.fax = "88";
    full.email = "ann@example.org";
    const std::vector<Contact> contacts = {full, contactNamed("Bob", "1")};
    for (const auto& [file, format] : {std::pair{"out.vcf", ContactFileFormat::VCard},
                                       std::pair{"out.csv", ContactFileFormat::Csv}}) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((temp_ / file).string());
        ASSERT_EQ(exportContacts(contacts, path, format), ExportResult::Written);
        // A fresh store for each format keeps the second pass from seeing the first pass's
        // contacts as already listed.
        ContactStore fresh;
        const ImportSummary summary = importInto(fresh, readContactFile(path));
        EXPECT_EQ(summary.format, format);
        EXPECT_EQ(summary.imported, 2);
        EXPECT_EQ(fresh.book().contacts(), contacts);
    }
    // A folder that does not exist gives CannotWrite instead of a partial file.
    EXPECT_EQ(exportContacts(contacts, "/nonexistent/folder/out.vcf", ContactFileFormat::VCard),
              ExportResult::CannotWrite);
}

// What one format let in comes back from the other as it went out, so
// importing an export again adds no near-copies.
TEST_F(ContactImportTest, AnImportedContactExportedInEitherFormatIsListedAlready)
{
    // The stored contact holds the cleaned values ("Ann Lee", the trimmed nickname, address and
    // city), so an export writes those same values back out.
    const ImportSummary first =
        import("in.csv", "Name,Nick Name,Address,City,Mobile\r\n"
                         "Ann\tLee, Annie ,\" 1 Main St\x07\",Lyon ,555\r\n");
    ASSERT_EQ(first.imported, 1);
    EXPECT_EQ(store.book().at(0).name, "Ann Lee");
    // Both exports are imported into the store that already holds the contact, and each pass must
    // skip that one contact as already listed.
    for (const auto& [file, format] : {std::pair{"out.vcf", ContactFileFormat::VCard},
                                       std::pair{"out.csv", ContactFileFormat::Csv}}) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((temp_ / file).string());
        ASSERT_EQ(exportContacts(store.book().contacts(), path, format), ExportResult::Written);
        const ImportSummary again = importInto(store, readContactFile(path));
        EXPECT_EQ(again.imported, 0);
        ASSERT_EQ(again.skipped.size(), 1u);
        EXPECT_EQ(again.skipped[0].reason, SkipReason::AlreadyListed);
    }
}

// startImport returns while the work is still running. During that time transferRunning is true
// and the import menu entry is disabled. importFinished then carries the ImportSummary, and the
// view's items show the new contact.
TEST_F(ContactImportTest, TheViewImportsOffTheGuiThreadAndSaysWhenDone)
{
    FakeDialer dialer;
    // This stub shows no notices and agrees to every delete; the import never needs either.
    struct : ContactsPrompts {
        void notify(ViewNotice) override {}
        bool confirmDelete(const QString&) override { return true; }
    } prompts;
    ContactsView view(store, dialer, prompts);
    QSignalSpy finished(&view, &ContactsView::importFinished);
    view.startImport(write("in.csv", "Name,Mobile\r\nAnn,1\r\n"));
    EXPECT_TRUE(view.transferRunning());
    EXPECT_FALSE(view.menu().importContacts);
    // Waits up to 10 s for the signal; the spy records each emission's arguments.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(view.transferRunning());
    // The first front() is the first emission, and the second front() is that emission's first
    // argument.
    EXPECT_EQ(finished.front().front().value<ImportSummary>().imported, 1);
    ASSERT_EQ(view.items().size(), 1u);
    EXPECT_EQ(view.items().front().name, "Ann");
}

}
