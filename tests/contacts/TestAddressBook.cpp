/*
 * Checks the address book's rules for field input, focus, saving, editing and deleting, and what
 * reaches the disk. Tests that touch files get a fresh program folder from init(), make a book
 * over it with book(), load a letter and then save or remove. They compare the returned status,
 * the list in memory and the decoded letter file, so that memory and disk are seen to agree.
 * Questions to the user are replaced by callbacks that give a fixed answer and record that they
 * were asked. Writes can be made to fail through a flag shared with the book's writer.
 */
#include "contacts/AddressBook.h"

#include "crypto/EncodedStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;
using namespace tarvonel::contacts;

// Lets Field be used as a test data column and in QFETCH. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(tarvonel::contacts::Field)

namespace {

// The five lines of a contact as the file stores them.
QByteArray contactLines(const char* name, int icon, const char* first, const char* second = "")
{
    return QByteArray(name) + "\r\n@" + QByteArray::number(icon) + "\r\n\t" + first + "\r\n\t" + second + "\r\n\t\r\n";
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that is not there from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray plainText(const QString& path)
{
    return QByteArray::fromStdString(TEncodedStream::Decode(readBytes(path).toStdString()));
}

QStringList names(const AddressBook& book)
{
    QStringList list;
    for (const Contact& contact : book.contacts())
        list.append(contact.name);
    return list;
}

// The counter is held by reference, so it must outlive the callback; the answer is copied. Tests
// read the counter to learn how often the book asked, which the status alone does not tell.
std::function<bool()> answer(bool yes, int& asked)
{
    return [yes, &asked] {
        ++asked;
        return yes;
    };
}

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Set anew by init(); the temporary folder above it is shared by the tests of this object.
    QString m_program;
    bool m_failWrites = false;

    QString letterFile(char letter) const
    {
        return m_program + QStringLiteral("/Contatti/Ut") + QLatin1Char(letter) + QStringLiteral(".lxd");
    }

    // The writer looks at m_failWrites on each call, not when the book is made, so a test can save
    // normally first and then make the same book fail. A failing write returns false before the
    // real writer is reached and touches nothing on disk.
    AddressBook book()
    {
        const FileWriter real = privateFileWriter();
        return AddressBook(m_program, [this, real](const std::string& path, std::string_view bytes) {
            return !m_failWrites && real(path, bytes);
        });
    }

private slots:
    // Qt Test runs this before each test function and again for each data row. The folder name
    // joins the function and the row tag, with blanks in the tag turned into dashes: the row "no
    // name" of refusedSaves gets "refusedSavesno-name". Without a folder per row, a file left by
    // one row could be loaded by the next.
    void init()
    {
        m_program = m_tmp.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction()) +
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(QDir().mkpath(m_program));
        // The same object serves the whole run, so a flag set by failedWrites() would otherwise
        // carry over.
        m_failWrites = false;
    }

    // What a field keeps of an edit: control characters go (the caret moving back over those before
    // it), a character outside Windows-1252 refuses the edit, the name is upper-cased one character at
    // a time and never begins with "@".
    void fieldInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keptCaret");
        QTest::newRow("plain address") << "Mario@Rossi.it" << 14 << false << true << "Mario@Rossi.it" << 14;
        QTest::newRow("name upper-cased") << "rossi mario" << 11 << true << true << "ROSSI MARIO" << 11;
        // A full upper-casing would turn the sharp s into "SS", making 6 characters 7 and moving
        // the caret off its place.
        QTest::newRow("sharp s stays") << QString::fromUtf8("straße") << 6 << true << true
                                       << QString::fromUtf8("STRAßE") << 6;
        // The caret stands at the end, after 13 characters. Three of them are controls (CR, LF,
        // tab), so it moves back to 10.
        QTest::newRow("pasted line break and tab") << "ROSSI\r\nMARIO\t" << 13 << true << true << "ROSSIMARIO" << 10;
        // Caret 3 lies between "b" and the second tab. One dropped tab is before it and one after,
        // so it moves back by one, to 2.
        QTest::newRow("control before the caret only") << "a\tb\tc" << 3 << false << true << "abc" << 2;
        // U+0085 counts as a control and is dropped; it does not refuse the edit as a character
        // outside the code page does.
        QTest::newRow("C1 control") << QString::fromUtf8("a\u0085b") << 3 << false << true << "ab" << 2;
        QTest::newRow("euro sign is Windows-1252")
            << QString::fromUtf8("€uro") << 4 << false << true << QString::fromUtf8("€uro") << 4;
        // A refused edit hands back the text and caret as they came in.
        QTest::newRow("Greek letter refused")
            << QString::fromUtf8("aΩ") << 2 << false << false << QString::fromUtf8("aΩ") << 2;
        QTest::newRow("name beginning with @") << "@ROSSI" << 6 << true << false << "@ROSSI" << 6;
        QTest::newRow("address beginning with @") << "@rossi" << 6 << false << true << "@rossi" << 6;
        // The test for a leading "@" sees the text after controls are dropped, so a tab in front
        // does not hide it. The refused text still has its tab and its caret at 3.
        QTest::newRow("@ after a dropped control") << "\t@a" << 3 << true << false << "\t@a" << 3;
    }
    void fieldInput()
    {
        QFETCH(QString, input);
        QFETCH(int, caret);
        QFETCH(bool, name);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        QFETCH(int, keptCaret);
        const FieldInput kept = filterFieldInput(input, caret, name);
        QCOMPARE(kept.accepted, accepted);
        QCOMPARE(kept.text, text);
        QCOMPARE(kept.caret, keptCaret);
    }

    // The name comes first, then each address after the one before it.
    void focusedField_data()
    {
        QTest::addColumn<Field>("entered");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Field>("focused");
        const QStringList empty{"", "", "", ""};
        const QStringList named{"ROSSI", "", "", ""};
        const QStringList first{"ROSSI", "a@b.it", "", ""};
        QTest::newRow("name, empty") << Field::Name << empty << Field::Name;
        QTest::newRow("first, no name") << Field::First << empty << Field::Name;
        // The earliest gap wins: the first address is typed, but the missing name takes the focus
        // before the empty third field is considered.
        QTest::newRow("third, no name") << Field::Third << QStringList{"", "a@b.it", "c@d.it", ""} << Field::Name;
        QTest::newRow("first, named") << Field::First << named << Field::First;
        // With both addresses empty, the focus falls back to the first one, not to the field that
        // was entered.
        QTest::newRow("second, no first") << Field::Second << named << Field::First;
        QTest::newRow("second, first typed") << Field::Second << first << Field::Second;
        QTest::newRow("third, no second") << Field::Third << first << Field::Second;
        QTest::newRow("third, second typed")
            << Field::Third << QStringList{"ROSSI", "a@b.it", "c@d.it", ""} << Field::Third;
    }
    void focusedField()
    {
        QFETCH(Field, entered);
        QFETCH(QStringList, texts);
        QFETCH(Field, focused);
        // The namespace is spelled out because this test method has the same name and would hide
        // the function. The texts go in the order name, first, second, third.
        QCOMPARE(contacts::focusedField(entered, {texts[0], texts[1], texts[2], texts[3]}), focused);
    }

    void fieldsEmptied()
    {
        // Emptying a field empties those after it, which keeps the order that focusedField()
        // relies on. The extra parentheses keep the commas in the braces from splitting the
        // macro's arguments.
        QCOMPARE(fieldsEmptiedWith(Field::Name), (std::vector<Field>{Field::First, Field::Second, Field::Third}));
        QCOMPARE(fieldsEmptiedWith(Field::First), (std::vector<Field>{Field::Second, Field::Third}));
        QCOMPARE(fieldsEmptiedWith(Field::Second), std::vector<Field>{Field::Third});
        QVERIFY(fieldsEmptiedWith(Field::Third).empty());
    }

    // A missing letter is empty and open to saves; the first save makes the folder and the file.
    void addInNameOrder()
    {
        AddressBook contacts = book();
        QCOMPARE(contacts.load(QLatin1Char('r')), ReadError::Missing);
        QVERIFY(!contacts.locked());
        QVERIFY(contacts.contacts().empty());
        int asked = 0;
        QCOMPARE(contacts.save(QStringLiteral("RUSSO EVA"), {"eva@russo.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(plainText(letterFile('r')), contactLines("RUSSO EVA", 0, "eva@russo.it"));
        // Saved second but listed first, since "ROSSI" sorts before "RUSSO".
        QCOMPARE(
            contacts
                .save(QStringLiteral("ROSSI MARIO"), {"mario@rossi.it", "m.rossi@lavoro.it", ""}, answer(true, asked))
                .status,
            SaveStatus::Saved);
        // The callback would have said Yes, so the saves alone would not show a needless question;
        // the counter does.
        QCOMPARE(asked, 0);
        // The contact just saved is "@0", every other one "@95".
        QCOMPARE(plainText(letterFile('r')), contactLines("ROSSI MARIO", 0, "mario@rossi.it", "m.rossi@lavoro.it") +
                                                 contactLines("RUSSO EVA", 95, "eva@russo.it"));
        QCOMPARE(names(contacts), (QStringList{"ROSSI MARIO", "RUSSO EVA"}));
        // Read back, the letter is what was written.
        AddressBook again = book();
        QCOMPARE(again.load(QLatin1Char('r')), ReadError::None);
        // Compares a second book, filled from the file alone, with the one that wrote it.
        QCOMPARE(names(again), names(contacts));
    }

    // What a save refuses writes nothing.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("addresses");
        // Kept as an int because, unlike Field, SaveStatus is not declared as a metatype here.
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<bool>>("bad");
        // A missing first address is refused as a whole, with no field marked bad, even though the
        // second address is well formed.
        QTest::newRow("no first address")
            << "ROSSI" << QStringList{"", "b@c.it", ""} << int(SaveStatus::Refused) << QList<bool>{false, false, false};
        QTest::newRow("second address with a blank")
            << "ROSSI" << QStringList{"a@b.it", "b @c.it", ""} << int(SaveStatus::BadAddresses)
            << QList<bool>{false, true, false};
        // Checking goes on past the first bad address, so both faulty fields are marked and the
        // good one between them is not.
        QTest::newRow("first and third bad") << "ROSSI" << QStringList{"a@@b.it", "b@c.it", "x;y@z.it"}
                                             << int(SaveStatus::BadAddresses) << QList<bool>{true, false, true};
        QTest::newRow("address with a comma") << "ROSSI" << QStringList{"a,b@c.it", "", ""}
                                              << int(SaveStatus::BadAddresses) << QList<bool>{true, false, false};
        QTest::newRow("no name") << "" << QStringList{"a@b.it", "", ""} << int(SaveStatus::NameRequired)
                                 << QList<bool>{false, false, false};
        // In the file a line such as "@0" holds the icon. A name that starts with "@" would be
        // taken for one on the next load, so it is turned away like a missing name.
        QTest::newRow("name read back as an icon line")
            << "@ROSSI" << QStringList{"a@b.it", "", ""} << int(SaveStatus::NameRequired)
            << QList<bool>{false, false, false};
    }
    void refusedSaves()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, addresses);
        QFETCH(int, status);
        QFETCH(QList<bool>, bad);
        AddressBook contacts = book();
        contacts.load(QLatin1Char('r'));
        int asked = 0;
        const SaveOutcome outcome =
            contacts.save(name, {addresses[0], addresses[1], addresses[2]}, answer(true, asked));
        QCOMPARE(int(outcome.status), status);
        QCOMPARE((QList<bool>{outcome.badAddresses[0], outcome.badAddresses[1], outcome.badAddresses[2]}), bad);
        QVERIFY(contacts.contacts().empty());
        // The folder is new for this row, so a letter file found here could only come from the
        // refused save.
        QVERIFY(!QFileInfo::exists(letterFile('r')));
    }

    // The same name and first address asks once per such contact; No writes nothing.
    void duplicateQuestion()
    {
        AddressBook contacts = book();
        contacts.load(QLatin1Char('r'));
        int asked = 0;
        QCOMPARE(contacts.save(QStringLiteral("ROSSI"), {"a@b.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        // Another first address is no duplicate.
        QCOMPARE(contacts.save(QStringLiteral("ROSSI"), {"c@d.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(asked, 0);
        const QByteArray before = readBytes(letterFile('r'));
        // The second address differs from the stored contact's, yet the question comes, because
        // name and first address decide.
        QCOMPARE(contacts.save(QStringLiteral("ROSSI"), {"a@b.it", "x@y.it", ""}, answer(false, asked)).status,
                 SaveStatus::Declined);
        QCOMPARE(asked, 1);
        QCOMPARE(readBytes(letterFile('r')), before);
        QCOMPARE(contacts.contacts().size(), std::size_t(2));
        // Yes adds another contact beside the match and does not replace it: two become three.
        QCOMPARE(contacts.save(QStringLiteral("ROSSI"), {"a@b.it", "x@y.it", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(contacts.contacts().size(), std::size_t(3));
        // Two contacts now match: each asks.
        asked = 0;
        QCOMPARE(contacts.save(QStringLiteral("ROSSI"), {"a@b.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(asked, 2);
    }

    // An edit replaces its contact, found again after the list was sorted; it asks no question.
    void editReplaces()
    {
        AddressBook contacts = book();
        contacts.load(QLatin1Char('r'));
        int asked = 0;
        // Saved in reverse order, so the row numbers used below hold only if the list was sorted.
        for (const char* name : {"RUSSO EVA", "ROSSI MARIO", "RIVA ADA"})
            QCOMPARE(contacts.save(QString::fromLatin1(name), {"a@b.it", "", ""}, answer(true, asked)).status,
                     SaveStatus::Saved);
        QCOMPARE(names(contacts), (QStringList{"RIVA ADA", "ROSSI MARIO", "RUSSO EVA"}));
        // Three contacts have rows 0 to 2, so 3 is one past the end and gives null.
        QVERIFY(!contacts.beginEdit(3));
        const Contact* edited = contacts.beginEdit(1);
        QVERIFY(edited);
        QCOMPARE(edited->name, QStringLiteral("ROSSI MARIO"));
        QVERIFY(contacts.editing());
        // The callback says No, so a question would end in Declined. The new name also moves the
        // contact from row 1 to row 2, so the edit cannot simply write back into its old row.
        QCOMPARE(contacts.save(QStringLiteral("RUSSO ZENO"), {"a@b.it", "z@z.it", ""}, answer(false, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(asked, 0);
        QVERIFY(!contacts.editing());
        QCOMPARE(names(contacts), (QStringList{"RIVA ADA", "RUSSO EVA", "RUSSO ZENO"}));
        QCOMPARE(plainText(letterFile('r')), contactLines("RIVA ADA", 95, "a@b.it") +
                                                 contactLines("RUSSO EVA", 95, "a@b.it") +
                                                 contactLines("RUSSO ZENO", 0, "a@b.it", "z@z.it"));
        // An edit given up makes the next save an addition, with the question.
        contacts.beginEdit(0);
        contacts.cancelEdit();
        QCOMPARE(contacts.save(QStringLiteral("RIVA ADA"), {"a@b.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Saved);
        QCOMPARE(asked, 1);
        QCOMPARE(contacts.contacts().size(), std::size_t(4));
    }

    void deleting()
    {
        AddressBook contacts = book();
        contacts.load(QLatin1Char('r'));
        int asked = 0;
        for (const char* name : {"RUSSO EVA", "ROSSI MARIO"})
            contacts.save(QString::fromLatin1(name), {"a@b.it", "", ""}, answer(true, asked));
        QStringList confirmed;
        // Builds a confirmation with a fixed answer that notes the name it was shown. The list of
        // names is held by reference and is shared by the callbacks made here.
        auto confirm = [&confirmed](bool yes) {
            return [&confirmed, yes](const Contact& contact) {
                confirmed.append(contact.name);
                return yes;
            };
        };
        QCOMPARE(contacts.remove(2, confirm(true)), DeleteStatus::Refused);
        QCOMPARE(contacts.remove(-1, confirm(true)), DeleteStatus::Refused);
        // Rows 2 and -1 are outside a list of two, and the book turned them away before asking.
        QVERIFY(confirmed.isEmpty());
        QCOMPARE(contacts.remove(0, confirm(false)), DeleteStatus::Declined);
        QCOMPARE(names(contacts), (QStringList{"ROSSI MARIO", "RUSSO EVA"}));
        QCOMPARE(contacts.remove(0, confirm(true)), DeleteStatus::Deleted);
        // The name appears twice because the declined attempt asked about the same row as the one
        // that went through.
        QCOMPARE(confirmed, (QStringList{"ROSSI MARIO", "ROSSI MARIO"}));
        // The rest is written with the list's picture.
        QCOMPARE(plainText(letterFile('r')), contactLines("RUSSO EVA", 95, "a@b.it"));
        QCOMPARE(contacts.remove(0, confirm(true)), DeleteStatus::Deleted);
        QVERIFY(contacts.contacts().empty());
        // With its last contact gone the letter's file is removed, not left behind empty.
        QVERIFY(!QFileInfo::exists(letterFile('r')));
    }

    // A failed write leaves the file and the list as they were.
    void failedWrites()
    {
        AddressBook contacts = book();
        contacts.load(QLatin1Char('r'));
        int asked = 0;
        contacts.save(QStringLiteral("RUSSO EVA"), {"e@r.it", "", ""}, answer(true, asked));
        contacts.save(QStringLiteral("ROSSI MARIO"), {"a@b.it", "", ""}, answer(true, asked));
        const QByteArray before = readBytes(letterFile('r'));
        // The book already exists; its writer sees the flag at the next write.
        m_failWrites = true;
        QCOMPARE(contacts.save(QStringLiteral("RIVA ADA"), {"a@r.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::WriteFailed);
        // RIVA ADA would sort to the front, so the unchanged names show that the list did not keep
        // the contact whose write failed.
        QCOMPARE(names(contacts), (QStringList{"ROSSI MARIO", "RUSSO EVA"}));
        contacts.beginEdit(0);
        QCOMPARE(contacts.save(QStringLiteral("ROSSI ADA"), {"a@b.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::WriteFailed);
        // The edit stays open after the failure, so saving again still replaces the contact and
        // does not add a second one.
        QVERIFY(contacts.editing());
        QCOMPARE(contacts.remove(1, [](const Contact&) { return true; }), DeleteStatus::WriteFailed);
        QCOMPARE(names(contacts), (QStringList{"ROSSI MARIO", "RUSSO EVA"}));
        QCOMPARE(readBytes(letterFile('r')), before);
        // ROSSI MARIO was the last contact saved with success. The later failures, among them a
        // removal that writes the rest with the list's icon, must not have changed its icon in
        // memory.
        QCOMPARE(contacts.contacts().front().icon, kSavedIcon);
    }

    // A letter whose file cannot be read whole is shown as read and never written over.
    void lockedLetter()
    {
        // No save has run yet in this folder, so the test has to make it before it can place a
        // file there.
        QVERIFY(QDir().mkpath(m_program + QStringLiteral("/Contatti")));
        QFile file(letterFile('r'));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text breaks off in the first address with a zero byte. The length is given because a
        // plain C string would end at that byte: 18 characters come before it, then the zero, the
        // "x" and the literal's own terminator make 21.
        const QByteArray damaged =
            QByteArray::fromStdString(TEncodedStream::Encode(std::string("ROSSI\r\n@0\r\n\ta@b.it\0x", 21)));
        QCOMPARE(file.write(damaged), damaged.size());
        // Closing flushes what QFile still buffers; the book opens the file by its path and must
        // find the whole of it.
        file.close();
        AddressBook contacts = book();
        QCOMPARE(contacts.load(QLatin1Char('r')), ReadError::Undecodable);
        QVERIFY(contacts.locked());
        int asked = 0;
        QCOMPARE(contacts.save(QStringLiteral("RUSSO"), {"a@b.it", "", ""}, answer(true, asked)).status,
                 SaveStatus::Refused);
        // The confirmation would say Yes, so the refusal comes from the lock and not from the
        // answer.
        QCOMPARE(contacts.remove(0, [](const Contact&) { return true; }), DeleteStatus::Refused);
        // Compared in encoded form, so even a rewrite that decodes to the same text would show.
        QCOMPARE(readBytes(letterFile('r')), damaged);
        // Another letter is open again.
        QCOMPARE(contacts.load(QLatin1Char('s')), ReadError::Missing);
        QVERIFY(!contacts.locked());
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestAddressBook)
#include "TestAddressBook.moc"
