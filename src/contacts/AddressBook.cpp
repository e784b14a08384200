/*
 * Keeps the contacts of one letter in memory and changes them by altering copies, writing these to
 * disk and swapping them in afterwards. Contacts and ids are two vectors matched by position, so a
 * step that sorts or erases has to treat both alike. load() fills them and sets the lock that
 * save() and remove() check, so it comes before any editing. The free functions hold the rules of
 * the editor's fields and share no state with the class.
 */
#include "AddressBook.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tarvonel::contacts {

namespace {

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F);
}

} // namespace

FieldInput filterFieldInput(const QString& input, int caret, bool nameField)
{
    FieldInput kept;
    kept.caret = caret;
    kept.text.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar ch = input.at(i);
        if (isControl(ch)) {
            // With "A", TAB, "B" and the caret at 3, the tab at index 1 lies before the caret,
            // which moves to 2; with the caret at 1 it would stay.
            if (i < caret)
                --kept.caret;
            continue;
        }
        if (!cp1252::canEncode(ch))
            return {false, input, caret};
        kept.text.append(ch);
    }
    if (nameField) {
        // contactNameText gives one character for each that is left here, the control characters
        // being gone already, so the caret still fits the new text.
        kept.text = contactNameText(kept.text);
        if (kept.text.startsWith(QLatin1Char('@')))
            return {false, input, caret};
    }
    return kept;
}

Field focusedField(Field entered, const std::array<QString, 4>& texts)
{
    auto text = [&texts](Field field) { return texts[static_cast<std::size_t>(field)]; };
    if (entered != Field::Name && text(Field::Name).isEmpty())
        return Field::Name;
    if (entered == Field::Second && text(Field::First).isEmpty())
        return Field::First;
    if (entered == Field::Third && text(Field::Second).isEmpty())
        return Field::Second;
    return entered;
}

std::vector<Field> fieldsEmptiedWith(Field emptied)
{
    switch (emptied) {
    case Field::Name:
        return {Field::First, Field::Second, Field::Third};
    case Field::First:
        return {Field::Second, Field::Third};
    case Field::Second:
        return {Field::Third};
    case Field::Third:
        break;
    }
    return {};
}

AddressBook::AddressBook(QString programDir, FileWriter writer)
    : m_programDir(std::move(programDir)), m_writer(writer ? std::move(writer) : privateFileWriter())
{
}

ReadError AddressBook::load(QChar letter)
{
    m_letter = letter;
    ReadResult read = readContactsFile(contactsFilePath(m_programDir, m_letter));
    m_locked = read.error != ReadError::None && read.error != ReadError::Missing;
    m_contacts = std::move(read.contacts);
    sortContacts(m_contacts);
    // m_nextId runs on across loads: starting again at 1 could give a new contact the id of an
    // edit under way, and the save would then replace the wrong one.
    m_ids.clear();
    for (std::size_t i = 0; i < m_contacts.size(); ++i)
        m_ids.push_back(m_nextId++);
    return read.error;
}

// The pointer goes into m_contacts and holds only until the next load, save or removal changes
// that vector.
const Contact* AddressBook::beginEdit(int row)
{
    if (row < 0 || row >= static_cast<int>(m_contacts.size()))
        return nullptr;
    const auto at = static_cast<std::size_t>(row);
    m_editing = true;
    m_editedId = m_ids[at];
    return &m_contacts[at];
}

void AddressBook::cancelEdit()
{
    m_editing = false;
    m_editedId = 0;
}

bool AddressBook::write(const std::vector<Contact>& contacts)
{
    const QString path = contactsFilePath(m_programDir, m_letter);
    // An empty letter has no file, so one that is already absent counts as written.
    if (contacts.empty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    return writeContactsFile(m_programDir, path, contacts, m_writer);
}

SaveOutcome AddressBook::save(const QString& name, const std::array<QString, 3>& addresses,
                              const std::function<bool()>& confirmDuplicate)
{
    SaveOutcome outcome;
    if (m_locked || addresses[0].isEmpty())
        return outcome;
    bool bad = false;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Every address is checked before returning, so the caller can mark all the bad ones; an
        // empty second or third is allowed.
        outcome.badAddresses[i] = !addresses[i].isEmpty() && !isPlainMailAddress(addresses[i]);
        bad = bad || outcome.badAddresses[i];
    }
    if (bad) {
        outcome.status = SaveStatus::BadAddresses;
        return outcome;
    }
    outcome.badAddresses = {};
    if (!isStorableName(name)) {
        outcome.status = SaveStatus::NameRequired;
        return outcome;
    }
    Contact added;
    added.name = name;
    added.addresses = addresses;

    std::vector<Contact> next = m_contacts;
    std::vector<quint64> ids = m_ids;
    if (!m_editing) {
        for (const Contact& contact : m_contacts) {
            if (contact.name != added.name || contact.addresses[0] != added.addresses[0])
                continue;
            if (!confirmDuplicate || !confirmDuplicate()) {
                outcome.status = SaveStatus::Declined;
                return outcome;
            }
        }
    } else {
        const auto edited = std::find(ids.begin(), ids.end(), m_editedId);
        if (edited != ids.end()) {
            // The index is worked out while edited is still valid, before ids.erase. When load()
            // has replaced the list meanwhile, the id is not found and the contact is added as
            // new.
            next.erase(next.begin() + (edited - ids.begin()));
            ids.erase(edited);
        }
    }
    for (Contact& contact : next)
        contact.icon = kListIcon;
    added.icon = kSavedIcon;
    next.push_back(added);
    ids.push_back(m_nextId++);
    // Positions are sorted instead of contacts, so that one order serves both vectors: names C, A,
    // B give 1, 2, 0. The sort is stable and the saved contact was appended last, so it lands
    // after others of the identical name.
    std::vector<std::size_t> order(next.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&next](std::size_t a, std::size_t b) { return nameLess(next[a].name, next[b].name); });
    std::vector<Contact> sorted;
    std::vector<quint64> sortedIds;
    for (std::size_t i : order) {
        sorted.push_back(next[i]);
        sortedIds.push_back(ids[i]);
    }
    if (!write(sorted)) {
        outcome.status = SaveStatus::WriteFailed;
        return outcome;
    }
    m_contacts = std::move(sorted);
    m_ids = std::move(sortedIds);
    // The edit ends only here, so after a failed write the next save still replaces the same
    // contact.
    cancelEdit();
    outcome.status = SaveStatus::Saved;
    return outcome;
}

DeleteStatus AddressBook::remove(int row, const std::function<bool(const Contact& contact)>& confirm)
{
    if (row < 0 || row >= static_cast<int>(m_contacts.size()) || m_locked)
        return DeleteStatus::Refused;
    const auto at = static_cast<std::ptrdiff_t>(row);
    if (!confirm || !confirm(m_contacts[static_cast<std::size_t>(row)]))
        return DeleteStatus::Declined;
    std::vector<Contact> next = m_contacts;
    std::vector<quint64> ids = m_ids;
    next.erase(next.begin() + at);
    ids.erase(ids.begin() + at);
    for (Contact& contact : next)
        contact.icon = kListIcon;
    if (!write(next))
        return DeleteStatus::WriteFailed;
    m_contacts = std::move(next);
    m_ids = std::move(ids);
    return DeleteStatus::Deleted;
}

} // namespace tarvonel::contacts
