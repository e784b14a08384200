#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel::contacts {

// One contact of the address book: a name and up to three mail addresses, filed by the name's
// initial letter. `icon` is the number of its "@" line, kept only to be written back.
struct Contact
{
    QString name;
    int icon = 0;
    std::array<QString, 3> addresses;
};

// The icon numbers the contacts files hold: the list draws every row with picture 95, so a save
// writes the contact it adds with 0 and every other one with 95, and a delete every remaining one
// with 95. Stored files depend on these numbers.
constexpr int kSavedIcon = 0;
constexpr int kListIcon = 95;

// A contacts file is a few kilobytes; anything larger is not one and is not read.
constexpr std::int64_t kMaximumFileBytes = 4 * 1024 * 1024;

// The text of a contacts file (Windows-1252, after the encoded stream's shift), line by line: a
// line that begins with TAB is an address of the contact read last (trimmed of blanks and control
// characters; a fourth one is ignored), a line that begins with "@" its icon number (0 when it is
// no number), an empty line is skipped, any other line begins a contact. Address and icon lines
// before the first name are ignored. CR, LF and CR LF end a line.
std::vector<Contact> decodeContacts(std::string_view text);
// Five lines per contact, each ended by CR LF: name, "@" icon, TAB and each address. Empty when a
// name or address cannot be held in Windows-1252.
std::string encodeContacts(const std::vector<Contact>& contacts);

// The order of the contact list: names compared without case (the system's one folding rule), ties
// by character code. Stable.
bool nameLess(const QString& a, const QString& b);
void sortContacts(std::vector<Contact>& contacts);

// A typed name as the file can hold it: no control character (CR, LF, TAB among them), every character
// upper-cased on its own unless its upper case is not one Windows-1252 character ("ß", "µ" stay).
QString contactNameText(const QString& typed);
// A name the file reads back as a name: not empty and not beginning with "@".
bool isStorableName(const QString& name);

// A plain mail address: letters, digits and ".!#$*+-/=^_`{|}~" before one "@", not beginning with
// "-"; after it a host name of dot-separated labels of letters, digits and inner hyphens. Nothing else
// (no blank, quote, comma, semicolon, angle bracket, backslash, "?", "&", "%" or control character).
bool isPlainMailAddress(const QString& address);

// The contacts file of a letter: ProgramDir + "Contatti/Ut" + letter + ".lxd".
QString contactsFolder(const QString& programDir);
QString contactsFilePath(const QString& programDir, QChar letter);

enum class ReadError {
    None,
    Missing,     // no file: no contacts yet
    Io,          // it could not be opened or read, or it is no regular file
    TooLarge,    // larger than kMaximumFileBytes
    Undecodable, // it holds a NUL byte, so its lines would be cut short
};

struct ReadResult
{
    ReadError error = ReadError::None;
    std::vector<Contact> contacts; // empty unless error is None
};

// Reads a whole contacts file through the encoded stream, all or nothing. Only a regular file is read, and
// never through a symbolic link: a FIFO, a device or a link in its place is refused at once.
ReadResult readContactsFile(const QString& path);

// Writes the bytes of a file as a whole; false leaves the old file byte-identical.
using FileWriter = std::function<bool(const std::string& path, std::string_view bytes)>;
// The real writer: atomic, mode 0600.
FileWriter privateFileWriter();

// Rewrites a contacts file from the contacts (in their order) through the encoded stream: the folder
// is made first (0700) when missing. False when the folder or the file could not be written, or a
// text could not be held; the old file is then as it was.
bool writeContactsFile(const QString& programDir, const QString& path, const std::vector<Contact>& contacts,
                       const FileWriter& writer);

} // namespace tarvonel::contacts
