#pragma once

#include "contacts/ContactsFile.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace tarvonel::contacts {

// What a contact field keeps of a text typed, pasted or dropped into it: control characters (CR, LF
// and TAB among them) are dropped, the caret moving back over each dropped before it; a character
// Windows-1252 cannot hold refuses the whole edit. The name is upper-cased (contactNameText) and is
// refused when it would begin with "@".
struct FieldInput
{
    bool accepted = true;
    QString text;
    int caret = 0;
};
FieldInput filterFieldInput(const QString& input, int caret, bool nameField);

// The editor's fields in order.
enum class Field { Name, First, Second, Third };
// The field that takes the focus when `entered` is entered: the name while it is empty, the first
// address before the second, the second before the third.
Field focusedField(Field entered, const std::array<QString, 4>& texts);
// The fields that empty with a field emptied: every address with the name, the ones after it with an
// address.
std::vector<Field> fieldsEmptiedWith(Field emptied);

enum class SaveStatus {
    Saved,
    Refused,      // the letter is locked, or no first address is typed: nothing happens
    BadAddresses, // an address typed is no plain address ("rivedere indirizzi")
    NameRequired, // the name cannot be stored ("valore richiesto")
    Declined,     // the duplicate question was answered No
    WriteFailed,  // the letter's file is as it was
};

struct SaveOutcome
{
    SaveStatus status = SaveStatus::Refused;
    std::array<bool, 3> badAddresses{}; // with BadAddresses: which ones
};

enum class DeleteStatus {
    Deleted,
    Refused,     // no such row, or the letter is locked
    Declined,    // the question was answered No
    WriteFailed, // the letter's file is as it was
};

// The contacts of one letter as its file holds them, in list order, and their editing. Every change
// writes the whole letter first and takes effect only when the write succeeded. A letter whose file
// could not be read whole is locked: it is shown as read, and never written over.
class AddressBook
{
public:
    AddressBook(QString programDir, FileWriter writer);

    // Reads the letter's file ("a" to "z"); a missing file is an empty letter. The list read is new:
    // an edit under way stays on, but finds no contact of it to replace.
    ReadError load(QChar letter);
    QChar letter() const { return m_letter; }
    bool locked() const { return m_locked; }
    const std::vector<Contact>& contacts() const { return m_contacts; }

    // The contact of the row goes into the editor: the next save replaces it. Null for no such row.
    const Contact* beginEdit(int row);
    void cancelEdit();
    bool editing() const { return m_editing; }

    // Adds the contact typed, or replaces the one being edited, keeping the list in name order. The
    // contact saved is written with the saved icon, every other with the list's. Without an edit
    // under way, each contact of the same name and first address asks confirmDuplicate (true for
    // Yes) before anything is written.
    SaveOutcome save(const QString& name, const std::array<QString, 3>& addresses,
                     const std::function<bool()>& confirmDuplicate);
    // Deletes the row's contact once confirm (true for Yes) agrees; every remaining contact is written
    // with the list's icon. The last contact gone, the letter's file goes.
    DeleteStatus remove(int row, const std::function<bool(const Contact& contact)>& confirm);

private:
    bool write(const std::vector<Contact>& contacts);

    QString m_programDir;
    FileWriter m_writer;
    QChar m_letter = QLatin1Char('a');
    bool m_locked = false;
    std::vector<Contact> m_contacts;
    // One per contact, so that the one edited is found again after the list is sorted.
    std::vector<quint64> m_ids;
    quint64 m_nextId = 1;
    bool m_editing = false;
    quint64 m_editedId = 0;
};

} // namespace tarvonel::contacts
