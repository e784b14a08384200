/*
 * Reads and writes one letter's contact file. Reading takes the file's bytes, decodes them with
 * TEncodedStream and parses the lines; writing goes the other way and ends in the caller's writer.
 * A contact is stored as a name line, an "@" line with its icon and three tab lines with
 * addresses, and the first byte tells which kind a line is. Reading keeps the file's order;
 * sorting is a separate step for the caller.
 */
#include "ContactsFile.h"

#include "crypto/EncodedStream.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel::contacts {

namespace {

constexpr char kTab = '\t';

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F);
}

// Trims what a line-based reader counts as blank: bytes up to and including the blank.
std::string_view trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Without the cast, accented letters, which are bytes from 0x80 up, would be negative where
    // char is signed and would be trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

// The decimal number after "@", as a string-to-integer with a default reads it: an optional sign and
// digits, nothing else; 0 otherwise.
int iconNumber(std::string_view text)
{
    bool ok = false;
    const int value = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toInt(&ok, 10);
    return ok ? value : 0;
}

bool isAsciiLetterOrDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        // A doubled, leading or trailing dot leaves an empty label and is refused; a single label
        // without a dot passes.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar ch : label) {
            if (!isAsciiLetterOrDigit(ch) && ch != QLatin1Char('-'))
                return false;
        }
    }
    return true;
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The bytes of an open file, whole: no more than kMaximumFileBytes, and only of a regular file. A short
// read is never taken for the end, only a read of nothing; a file that grew since its size was taken is
// read on to the cap.
ReadError readRegularFile(int fd, std::string& stored)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ReadError::Io;
    if (info.st_size > kMaximumFileBytes)
        return ReadError::TooLarge;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadError::Io;
        if (got == 0)
            return ReadError::None;
        stored.append(chunk, static_cast<std::size_t>(got));
        if (static_cast<std::int64_t>(stored.size()) > kMaximumFileBytes)
            return ReadError::TooLarge;
    }
}

} // namespace

std::vector<Contact> decodeContacts(std::string_view text)
{
    std::vector<Contact> result;
    int addressesRead = 0;
    for (const std::string& line : lines::split(text)) {
        if (line.empty())
            continue;
        if (line.front() == kTab) {
            // Address lines before the first name or beyond the third of a contact are dropped,
            // which also keeps the index inside the array.
            if (result.empty() || addressesRead >= 3)
                continue;
            // The place is counted by lines, so a lone tab still uses one up: a contact with only
            // a first and a third address gets the third back in third place.
            result.back().addresses[static_cast<std::size_t>(addressesRead++)] =
                cp1252::toUnicode(trimmed(std::string_view(line).substr(1)));
        } else if (line.front() == '@') {
            if (!result.empty())
                result.back().icon = iconNumber(std::string_view(line).substr(1));
        } else {
            Contact contact;
            contact.name = cp1252::toUnicode(line);
            result.push_back(std::move(contact));
            addressesRead = 0;
        }
    }
    return result;
}

// Contact "ROSSI" with icon 1 and one address gives five lines: ROSSI, @1, a tab with the address,
// and two lone tabs. A character Windows-1252 cannot hold makes the whole result empty, the same
// as for no contacts, so callers must tell the two apart by the list.
std::string encodeContacts(const std::vector<Contact>& contacts)
{
    std::string text;
    for (const Contact& contact : contacts) {
        const std::optional<std::string> name = cp1252::fromUnicode(contact.name);
        if (!name)
            return {};
        text += *name;
        text += "\r\n@";
        text += std::to_string(contact.icon);
        text += "\r\n";
        for (const QString& address : contact.addresses) {
            const std::optional<std::string> bytes = cp1252::fromUnicode(address);
            if (!bytes)
                return {};
            text += kTab;
            text += *bytes;
            text += "\r\n";
        }
    }
    return text;
}

bool nameLess(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<unsigned char> ca = cp1252::fromUnicode(a.at(i));
        const std::optional<unsigned char> cb = cp1252::fromUnicode(b.at(i));
        const unsigned fa = ca ? cp1252::foldCase(*ca) : a.at(i).unicode();
        const unsigned fb = cb ? cp1252::foldCase(*cb) : b.at(i).unicode();
        if (fa != fb)
            return fa < fb;
    }
    // A name that begins another comes first: "ROSSI" before "ROSSINI".
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal without case: the character codes decide.
    return a < b;
}

void sortContacts(std::vector<Contact>& contacts)
{
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const Contact& x, const Contact& y) { return nameLess(x.name, y.name); });
}

QString contactNameText(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar ch : typed) {
        if (isControl(ch))
            continue;
        const QChar upper = ch.toUpper();
        // A capital that Windows-1252 lacks is not used: the micro sign's would be a Greek letter,
        // so the sign itself stays and can still be stored.
        out.append(cp1252::canEncode(upper) ? upper : ch);
    }
    return out;
}

bool isStorableName(const QString& name)
{
    // decodeContacts skips an empty line and reads "@" or a tab at its start as icon or address,
    // so such a name would not come back as a contact.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('@')) && !name.startsWith(QLatin1Char('\t'));
}

bool isPlainMailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254 || address.count(QLatin1Char('@')) != 1)
        return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString local = address.left(at);
    if (local.isEmpty() || local.size() > 64 || local.startsWith(QLatin1Char('-')))
        return false;
    static const QString kAllowed = QStringLiteral(".!#$*+-/=^_`{|}~");
    for (QChar ch : local) {
        if (!isAsciiLetterOrDigit(ch) && !kAllowed.contains(ch))
            return false;
    }
    return isHostName(address.mid(at + 1));
}

QString contactsFolder(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Contatti"));
}

QString contactsFilePath(const QString& programDir, QChar letter)
{
    // Letter "A" and letter "a" both give Contatti/Uta.lxd under the program folder.
    return QDir(contactsFolder(programDir)).filePath(QStringLiteral("Ut") + letter.toLower() + QStringLiteral(".lxd"));
}

ReadResult readContactsFile(const QString& path)
{
    ReadResult result;
    // Non-blocking, so that a FIFO in the folder cannot hang the open; only a regular file is read.
    const int fd = ::open(localPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // Only an absent file or folder is Missing, which AddressBook takes for an empty letter.
    // O_NOFOLLOW makes a symbolic link fail as Io, and that locks the letter against being written
    // over.
    if (fd < 0) {
        result.error = errno == ENOENT ? ReadError::Missing : ReadError::Io;
        return result;
    }
    std::string stored;
    result.error = readRegularFile(fd, stored);
    ::close(fd);
    if (result.error != ReadError::None)
        return result;
    const std::string text = TEncodedStream::Decode(stored);
    // A NUL byte is taken as a sign that decoding failed; returning before the parse leaves the
    // contacts empty and the error set.
    if (text.find('\0') != std::string::npos) {
        result.error = ReadError::Undecodable;
        return result;
    }
    result.contacts = decodeContacts(text);
    return result;
}

FileWriter privateFileWriter()
{
    return [](const std::string& path, std::string_view bytes) {
        return tryWriteFileAtomically(path, bytes, AtomicFile::Mode::Private);
    };
}

bool writeContactsFile(const QString& programDir, const QString& path, const std::vector<Contact>& contacts,
                       const FileWriter& writer)
{
    const std::string folder = localPath(contactsFolder(programDir));
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link in the folder's place is refused. mkdir
    // makes only this one level, so the program folder must exist.
    if (::lstat(folder.c_str(), &info) != 0) {
        if (::mkdir(folder.c_str(), 0700) != 0)
            return false;
    } else if (!S_ISDIR(info.st_mode)) {
        return false;
    }
    const std::string text = encodeContacts(contacts);
    // Empty text for a list with contacts means one could not be encoded; writing it would wipe
    // the contacts from the letter's file.
    if (text.empty() && !contacts.empty())
        return false;
    // The writer is called unchecked and so must be set; AddressBook's constructor puts
    // privateFileWriter() in place of an empty one.
    return writer(localPath(path), TEncodedStream::Encode(text));
}

} // namespace tarvonel::contacts
