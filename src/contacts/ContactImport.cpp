/*
 * Reads a contact file, turns its entries into contacts the book accepts, and writes contacts out.
 * readContactFile bounds the file's size, picks the format and parses. importInto prepares each
 * read contact with prepareImportedContact, then tests for duplicates and free room, and adds all
 * accepted contacts with one addAll call. exportContacts serialises the list in the chosen format
 * and writes it with one atomic file write.
 */
#include "contacts/ContactImport.h"

#include "contacts/ContactCsv.h"
#include "contacts/ContactStore.h"
#include "contacts/VCard.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvanta {

namespace {

bool hasFieldTooLong(const Contact& contact)
{
    // All twelve text fields are bounded, the name included.
    const QString* fields[] = {&contact.name,  &contact.nickname, &contact.address, &contact.city,
                               &contact.state, &contact.country,  &contact.pincode, &contact.phone,
                               &contact.pager, &contact.mobile,   &contact.fax,     &contact.email};
    return std::any_of(std::begin(fields), std::end(fields), [](const QString* field) {
        return field->size() > kMaxImportedFieldLength;
    });
}

}

ContactFileFormat formatOfFile(const QString& path, const QByteArray& bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard")) {
        return ContactFileFormat::VCard;
    }
    if (suffix == QLatin1String("csv")) {
        return ContactFileFormat::Csv;
    }
    // Without a known extension, the first 4096 bytes are searched for BEGIN:VCARD in any letter
    // case; anything else is read as CSV.
    return bytes.left(4096).toUpper().contains("BEGIN:VCARD") ? ContactFileFormat::VCard
                                                              : ContactFileFormat::Csv;
}

ImportReading readContactFile(const QString& path)
{
    ImportReading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reading.failure = ImportFailure::CannotOpen;
        return reading;
    }
    // One byte past the limit is read, so a file of exactly kMaxImportFileBytes passes and a
    // larger one is caught without reading all of it.
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    if (bytes.size() > kMaxImportFileBytes) {
        reading.failure = ImportFailure::TooLarge;
        return reading;
    }
    reading.format = formatOfFile(path, bytes);
    reading.content =
        reading.format == ContactFileFormat::VCard ? readVCards(bytes) : readContactCsv(bytes);
    if (!reading.content.recognised) {
        reading.failure = ImportFailure::NoContacts;
    }
    return reading;
}

PreparedContact prepareImportedContact(const Contact& read)
{
    // The check runs on the normalised contact. The length test is made first, so a contact with a
    // long field reports FieldTooLong even when its check also fails.
    PreparedContact prepared{normaliseImportedContact(read), std::nullopt, ContactCheck::Passed};
    prepared.check = checkContact(prepared.contact);
    if (hasFieldTooLong(prepared.contact)) {
        prepared.skip = SkipReason::FieldTooLong;
    } else if (prepared.check != ContactCheck::Passed) {
        prepared.skip = SkipReason::Invalid;
    } else {
        // Only contacts that are kept get the editor's naming.
        prepared.contact.name = nameForNewContact(prepared.contact.name);
    }
    return prepared;
}

ImportSummary importInto(ContactStore& store, const ImportReading& reading)
{
    ImportSummary summary;
    summary.failure = reading.failure;
    summary.format = reading.format;
    if (reading.failure != ImportFailure::None) {
        return summary;
    }
    for (const UnreadEntry& entry : reading.content.unread) {
        summary.skipped.push_back({entry.position, SkipReason::Unreadable});
    }
    std::vector<Contact> accepted;
    // Duplicates are sought in the book and among the contacts already accepted from this file, so
    // a card that appears twice in one file is added once.
    const auto isListed = [&](const Contact& contact) {
        return store.book().contains(contact) ||
               std::find(accepted.begin(), accepted.end(), contact) != accepted.end();
    };
    // Free room is taken once, before the loop. With three places free, the fourth new contact and
    // every one after it are skipped as ListFull.
    const int room = ContactBook::kCapacity - store.book().size();
    for (const ReadContact& read : reading.content.contacts) {
        PreparedContact prepared = prepareImportedContact(read.contact);
        if (!prepared.skip) {
            // The duplicate test comes before the room test, so a duplicate in a full book is
            // reported as AlreadyListed.
            if (isListed(prepared.contact)) {
                prepared.skip = SkipReason::AlreadyListed;
            } else if (static_cast<int>(accepted.size()) >= room) {
                prepared.skip = SkipReason::ListFull;
            }
        }
        if (prepared.skip) {
            summary.skipped.push_back({read.position, *prepared.skip, prepared.check});
        } else {
            accepted.push_back(prepared.contact);
        }
    }
    // Unreadable entries were pushed before the others, so sorting interleaves them by position.
    std::sort(
        summary.skipped.begin(), summary.skipped.end(),
        [](const SkippedContact& a, const SkippedContact& b) { return a.position < b.position; });
    summary.imported = store.addAll(accepted);
    // Entries beyond the per-file limit are counted by skippedCount() but have no SkippedContact
    // of their own.
    summary.notRead = reading.content.entriesBeyondLimit;
    return summary;
}

ExportResult exportContacts(const std::vector<Contact>& contacts, const QString& path,
                            ContactFileFormat format)
{
    const QByteArray bytes =
        format == ContactFileFormat::VCard ? writeVCards(contacts) : writeContactCsv(contacts);
    // The path is converted with QFile::encodeName so it is in the local file system's encoding.
    const bool written = platform::writeFileAtomically(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return written ? ExportResult::Written : ExportResult::CannotWrite;
}

}
