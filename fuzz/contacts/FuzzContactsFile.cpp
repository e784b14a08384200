// Reads arbitrary bytes as a contacts file of the program folder. Besides crashes and sanitizer reports
// it stops when a file that can be read is refused for anything but a NUL in its text, when the file
// reads otherwise than its text decodes, when a contact read could not be stored as read (a name that
// reads back as no name, a text with a line break, an address with blanks around it), when the
// contacts written as text or through the file writer read back to other contacts, or when the list
// order is not kept after sorting.
#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "contacts/ContactsFile.h"
#include "crypto/EncodedStream.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvonel;
using fuzz::require;

namespace {

bool sameContacts(const std::vector<contacts::Contact>& a, const std::vector<contacts::Contact>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.icon == y.icon && x.addresses == y.addresses;
    });
}

bool holdsBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool isTrimmed(const QString& text)
{
    return text.isEmpty() || (text.front().unicode() > 0x20 && text.back().unicode() > 0x20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = fuzz::scratchFolder();
    const QString path = fuzz::writeScratchFile(QStringLiteral("Contatti/Uta.lxd"), data, size);
    require(contacts::contactsFilePath(folder, u'A') == path, "the contacts file of A is the file written");
    const std::string text = TEncodedStream::Decode(std::string_view(reinterpret_cast<const char*>(data), size));

    const contacts::ReadResult read = contacts::readContactsFile(path);
    if (text.find('\0') != std::string::npos) {
        require(read.error == contacts::ReadError::Undecodable && read.contacts.empty(),
                "a text with a NUL is refused whole");
        return 0;
    }
    require(read.error == contacts::ReadError::None, "a contacts file that can be read is read");
    require(sameContacts(read.contacts, contacts::decodeContacts(text)), "the file reads as its text decodes");

    for (const contacts::Contact& contact : read.contacts) {
        require(contacts::isStorableName(contact.name), "a name read is a name that reads back as one");
        require(!holdsBreak(contact.name), "a name holds no line break");
        for (const QString& address : contact.addresses) {
            require(!holdsBreak(address), "an address holds no line break");
            require(isTrimmed(address), "an address comes without the blanks around it");
        }
    }

    const std::string encoded = contacts::encodeContacts(read.contacts);
    require(read.contacts.empty() || !encoded.empty(), "contacts read can be written");
    require(sameContacts(contacts::decodeContacts(encoded), read.contacts), "contacts written read back the same");

    const QString copy = contacts::contactsFilePath(folder, u'B');
    require(contacts::writeContactsFile(folder, copy, read.contacts, contacts::privateFileWriter()),
            "contacts read can be written to a file");
    const contacts::ReadResult reread = contacts::readContactsFile(copy);
    require(reread.error == contacts::ReadError::None && sameContacts(reread.contacts, read.contacts),
            "a contacts file written reads back the same");

    std::vector<contacts::Contact> sorted = read.contacts;
    contacts::sortContacts(sorted);
    require(sorted.size() == read.contacts.size(), "sorting keeps every contact");
    require(std::is_sorted(sorted.begin(), sorted.end(),
                           [](const auto& x, const auto& y) { return contacts::nameLess(x.name, y.name); }),
            "sorted contacts are in list order");
    return 0;
}
