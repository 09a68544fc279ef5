// Contact files to import from any bytes, read as a CSV file and as vCards:
// entries are numbered in file order and bounded, and every contact the
// import would take comes back unchanged from a file the dialer exports in
// either format.
#include "contacts/ContactCsv.h"
#include "contacts/ContactImport.h"
#include "contacts/VCard.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>

namespace {

using namespace orvanta;

// Positions rise through the file; nothing is both read and unread.
void checkPositions(const ContactFileContent& content, int first)
{
    std::vector<int> positions;
    for (const ReadContact& read : content.contacts) {
        positions.push_back(read.position);
    }
    for (const UnreadEntry& unread : content.unread) {
        positions.push_back(unread.position);
    }
    std::sort(positions.begin(), positions.end());
    FUZZ_CHECK(std::adjacent_find(positions.begin(), positions.end()) == positions.end());
    FUZZ_CHECK(positions.empty() || positions.front() >= first);
    FUZZ_CHECK(positions.size() <= static_cast<std::size_t>(kMaxEntriesPerFile));
    FUZZ_CHECK(content.recognised || (positions.empty() && content.entriesBeyondLimit == 0));
}

// What the import would add to the book, in file order.
std::vector<Contact> taken(const ContactFileContent& content)
{
    std::vector<Contact> contacts;
    for (const ReadContact& read : content.contacts) {
        const PreparedContact prepared = prepareImportedContact(read.contact);
        if (!prepared.skip) {
            contacts.push_back(prepared.contact);
        }
    }
    return contacts;
}

void checkExported(const std::vector<Contact>& contacts)
{
    if (contacts.empty()) {
        return;
    }
    const ContactFileContent fromCsv = readContactCsv(writeContactCsv(contacts));
    FUZZ_CHECK(fromCsv.unread.empty() && taken(fromCsv) == contacts);
    const ContactFileContent fromVCards = readVCards(writeVCards(contacts));
    FUZZ_CHECK(fromVCards.unread.empty() && taken(fromVCards) == contacts);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const ContactFileContent csv = readContactCsv(bytes);
    checkPositions(csv, 2);  // row 1 is the header
    checkExported(taken(csv));

    const ContactFileContent cards = readVCards(bytes);
    checkPositions(cards, 1);
    checkExported(taken(cards));

    formatOfFile(QString(), bytes);
    return 0;
}
