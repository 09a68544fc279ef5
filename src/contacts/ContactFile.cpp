/*
 * Turns the bytes of an imported contact file into text and cleans each field of a read contact,
 * before the editor's checks see it.
 */
#include "contacts/ContactFile.h"

#include <QStringDecoder>

namespace orvanta {

QString decodeImportedText(const QByteArray& bytes)
{
    // Stateless decoding means hasError() covers the whole buffer, so one invalid byte anywhere
    // makes the entire file decode as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    // U+FEFF at the start is the byte order mark.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

namespace {

void removeAll(QString& text, const QString& characters)
{
    text.removeIf([&](QChar c) { return characters.contains(c); });
}

QString withoutControlCharacters(QString text)
{
    // CRLF is replaced first, so a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    // Runs after breaks and tabs became spaces, so only the remaining C0 controls and DEL are
    // removed.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return text;
}

QString digitsOnlyNumber(QString number)
{
    removeAll(number, QStringLiteral(" -.()/\t"));
    // Only one leading plus goes: "+1 (555) 123-4567" becomes "15551234567".
    if (number.startsWith(QLatin1Char('+'))) {
        number.remove(0, 1);
    }
    return number;
}

}

Contact normaliseImportedContact(Contact contact)
{
    // The name is not trimmed here, unlike the other fields.
    contact.name = withoutControlCharacters(contact.name);
    for (QString* field : {&contact.nickname, &contact.address, &contact.city, &contact.state,
                           &contact.country, &contact.pincode, &contact.phone, &contact.pager,
                           &contact.mobile, &contact.fax, &contact.email}) {
        *field = withoutControlCharacters(*field).trimmed();
    }
    contact.mobile = digitsOnlyNumber(contact.mobile);
    contact.pager = digitsOnlyNumber(contact.pager);
    contact.fax = digitsOnlyNumber(contact.fax);
    removeAll(contact.phone, QStringLiteral(" \t"));
    // Any value other than office becomes home.
    if (contact.addressType != kOfficeAddress) {
        contact.addressType = kHomeAddress;
    }
    return contact;
}

}
