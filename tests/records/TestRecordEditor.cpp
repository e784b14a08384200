/*
 * Creates, changes, dates and deletes password records on an in-memory card by calling the editing
 * functions directly with prepared editor values. A typical case builds a Card, runs one
 * operation, then compares the stored record, the returned result and the visible rows. Records
 * are addressed in two ways: by index in Lv_pas1, where they are stored, and by row in Lv_pas,
 * whose entries are indexes into Lv_pas1. The fixture brings four records, 0 to 3, so a first
 * insert lands at index 4. A rejected insert is checked with a snapshot of the card, which must
 * not differ afterwards.
 */
#include "GroupTestSupport.h"
#include "common/TestUtil.h"
#include "records/RecordEditor.h"
#include "records/RecordFieldValidator.h"

#include "card/KeyStore.h"
#include "records/StrengthEvaluator.h"
#include "appdata/LanguageTable.h"

#include <QtTest>

#include <map>
#include <string>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Day, month, minute and second are single digits and the hour is past noon, so the expected text
// "05/03/24 14.07.09" also proves zero padding, day before month and the 24-hour clock. Expected
// dates below are derived from this value; changing it means changing them too.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

// Fixes the separators by hand so that the expected strings do not depend on the locale of the
// machine running the tests. Texts not set here keep their defaults.
RecordTexts italianTexts()
{
    RecordTexts texts;
    texts.decimalPoint = QStringLiteral(".");
    texts.dateSeparator = QLatin1Char('/');
    return texts;
}

// The smallest valid input: an icon and the first dictionary, with the text fields left empty. The
// password is not part of EditorValues; callers pass it to InsertRecord or ModifyRecord as a
// separate argument.
EditorValues activeItalian()
{
    EditorValues values;
    values.Lab_Ico = 10;
    values.dictionaryIndex = 0;
    values.dictionaryText = QStringLiteral("Dizionario italiano");
    return values;
}

// Decrypts a stored password for comparison. The view is copied into a string within the same
// expression, while the temporary returned by the decryption still exists; returning the view
// itself would leave it dangling.
std::string plainOf(const KeyStore& keys, const std::string& cipher)
{
    return std::string(keys.DecryptWithRecordKey(cipher).view());
}

// The fixture card with group A selected and its records shown.
struct Card
{
    // The record key has to exist before a case encrypts or stores a password. Selecting group 1
    // before filling the list makes Lv_pas show the records of group A, which at this point is
    // record 1 alone.
    Card()
    {
        keys.MakeRecordKey();
        card.selectedGroup = 1;
        card.FillRecordList();
    }
    // Each Card has its own key store, so cipher text from one Card must not be expected to
    // decrypt with the keys of another.
    KeyStore keys;
    CardData card = groupFixture();
};

// Identifiers of the card's records, in order.
QStringList identifiers(const CardData& card)
{
    QStringList ids;
    for (const TPasswordRecord& record : card.Lv_pas1)
        ids << record.IDENTIFICATIVO;
    return ids;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a slot with the one of the
// same name plus "_data", running it once per row of that table. Renaming one half of a pair
// breaks the link. No state is kept in the class: cards are built inside the slots, so no case
// depends on what another left behind.
class TestRecordEditor : public QObject
{
    Q_OBJECT

private slots:
    void newRecordWithOnlyAPassword();
    void passwordLength_data();
    void passwordLength();
    void newRecordNeedsAGroup_data();
    void newRecordNeedsAGroup();
    void dictionaryChoice_data();
    void dictionaryChoice();
    void fieldsKeepNoControlCharacters_data();
    void fieldsKeepNoControlCharacters();
    void validator_data();
    void validator();
    void uniqueDate_data();
    void uniqueDate();
    void twoRecordsInOneSecond();
    void dateSeparator_data();
    void dateSeparator();
    void modify_data();
    void modify();
    void modifyMissingRecord();
    void temporaryRow_data();
    void temporaryRow();
    void deleteRecords_data();
    void deleteRecords();
    void cancellapas_data();
    void cancellapas();
    void substituteWord_data();
    void substituteWord();
};

void TestRecordEditor::newRecordWithOnlyAPassword()
{
    Card c;
    EditorValues values = activeItalian();
    values.Edparola = QStringLiteral("Zeta");
    // The -1 says that no row of the temporary password list was picked.
    const StoreResult result = InsertRecord(c.card, c.keys, values, "abcde", kNow, -1, italianTexts());
    QVERIFY(result.ok());
    QVERIFY(result.changed);
    // The new record is appended after the fixture's 0 to 3, so its index is 4.
    QCOMPARE(result.record, 4);

    const TPasswordRecord& r = c.card.Lv_pas1.back();
    // The caption is a single blank while the three fields below it, also left empty in the
    // editor, are stored as six dashes. An empty field is therefore never stored as an empty
    // string here.
    QCOMPARE(r.GRUPPO, QStringLiteral(" "));
    QCOMPARE(r.IDENTIFICATIVO, QStringLiteral("------"));
    QCOMPARE(r.URL, QStringLiteral("------"));
    QCOMPARE(r.USER_NAME, QStringLiteral("------"));
    QCOMPARE(plainOf(c.keys, r.PASSWORD), std::string("abcde"));
    QCOMPARE(r.PAROLA, QStringLiteral("Zeta"));
    // Group A is number 1 on the card, the value given to selectedGroup, and the record carries
    // both that number and the group's letter in GRUPPI.
    QCOMPARE(r.ABX, 1);
    QCOMPARE(r.GRUPPI, QStringLiteral("A"));
    QCOMPARE(r.DATA, QStringLiteral("05/03/24 14.07.09"));
    // Five letters weigh 20; four alphabet neighbours cost 3 each.
    QCOMPARE(r.VALUT, QStringLiteral("8"));
    QCOMPARE(r.IMG, 10);
    QCOMPARE(r.MEMOR, QStringLiteral("FACILE"));
    QCOMPARE(r.DIZIO, QStringLiteral("Dizionario italiano"));
    QCOMPARE(r.CHR, QStringLiteral("01.60"));
    QCOMPARE(r.N_DIZIO, QStringLiteral("0"));

    // One entry per record in stored order; the final 1 is the new record, filed under group A.
    QCOMPARE(listIndex(c.card), (QList<int>{0, 1, 2, 3, 1}));
    QVERIFY(c.card.IsWellFormed());
    // The next fill selects the new record.
    c.card.FillRecordList();
    QCOMPARE(c.card.Lab_abx, 4);
}

// Five characters is the shortest accepted password. An empty one has its own failure,
// PasswordRequired, so the check for emptiness must come before the one for length; otherwise
// length 0 would be reported as TooShort.
void TestRecordEditor::passwordLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("failure");
    QTest::newRow("empty") << 0 << int(StoreFailure::PasswordRequired);
    QTest::newRow("1") << 1 << int(StoreFailure::TooShort);
    QTest::newRow("4") << 4 << int(StoreFailure::TooShort);
    QTest::newRow("5") << 5 << int(StoreFailure::None);
    QTest::newRow("40") << 40 << int(StoreFailure::None);
}

void TestRecordEditor::passwordLength()
{
    QFETCH(int, length);
    QFETCH(int, failure);
    Card c;
    // One letter repeated, so length is the only thing that varies. As 5 and 40 equal letters are
    // accepted, a low strength must not block storing.
    const std::string password(static_cast<std::size_t>(length), 'k');
    const QStringList before = snapshot(c.card);

    const StoreResult inserted = InsertRecord(c.card, c.keys, activeItalian(), password, kNow, -1, italianTexts());
    QCOMPARE(int(inserted.failure), failure);
    if (failure != int(StoreFailure::None))
        QCOMPARE(snapshot(c.card), before);

    // A separate card keeps the insert above from influencing the modify. Both operations have to
    // apply the same length limits.
    Card m;
    // Record 1 comes from the fixture with the literal text "cipher-A" as its password, not with
    // cipher text made by this key store. The accepted lengths thus also show that a record can be
    // modified when its old password is of that kind, and the rejected ones that the old value
    // stays.
    const StoreResult modified = ModifyRecord(m.card, m.keys, 1, activeItalian(), password, italianTexts());
    QCOMPARE(int(modified.failure), failure);
    if (failure != int(StoreFailure::None))
        QCOMPARE(m.card.Lv_pas1[1].PASSWORD, std::string("cipher-A"));
}

void TestRecordEditor::newRecordNeedsAGroup_data()
{
    QTest::addColumn<QString>("selection");
    QTest::newRow("no node") << "none";
    QTest::newRow("search result node") << "search";
}

// Without a real group there is nowhere to file a record. Both the opening step, BeginInsert, and
// the storing step, InsertRecord, must refuse on their own, since the second is called here even
// though the first has returned false.
void TestRecordEditor::newRecordNeedsAGroup()
{
    QFETCH(QString, selection);
    Card c;
    if (selection == QLatin1String("search"))
        QVERIFY(c.card.AddSearchResultNode({0, 2}));
    else
        c.card.selectedGroup = -1;
    // Taken after the selection is changed, so that only the effects of the two calls below would
    // show up as a difference.
    const QStringList before = snapshot(c.card);

    QVERIFY(!BeginInsert(c.card));
    QCOMPARE(snapshot(c.card), before);
    const StoreResult result = InsertRecord(c.card, c.keys, activeItalian(), "abcde", kNow, -1, italianTexts());
    QCOMPARE(result.failure, StoreFailure::NoGroup);
    QCOMPARE(snapshot(c.card), before);
}

// With allDictionaries set, the index and text of the chosen dictionary are ignored: index 1 still
// gives number "4". The name differs by operation, with a capital T for a new record and a small t
// for a modified one, and modify() relies on that difference. With nothing chosen, the name is
// empty and the number is "-1".
void TestRecordEditor::dictionaryChoice_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("comboText");
    QTest::addColumn<bool>("modifying");
    QTest::addColumn<QString>("dizio");
    QTest::addColumn<QString>("number");
    QTest::newRow("active Italian") << false << 0 << "Dizionario italiano" << false << "Dizionario italiano"
                                    << "0";
    QTest::newRow("active Latin, modify") << false << 2 << "Dizionario latino" << true << "Dizionario latino"
                                          << "2";
    QTest::newRow("none chosen") << false << -1 << "" << false << ""
                                 << "-1";
    QTest::newRow("all, new record") << true << 1 << "Dizionario inglese" << false << "Tutti i dizionari"
                                     << "4";
    QTest::newRow("all, modify") << true << 1 << "Dizionario inglese" << true << "tutti i dizionari"
                                 << "4";
}

void TestRecordEditor::dictionaryChoice()
{
    QFETCH(bool, all);
    QFETCH(int, index);
    QFETCH(QString, comboText);
    QFETCH(bool, modifying);
    QFETCH(QString, dizio);
    QFETCH(QString, number);
    EditorValues values;
    values.allDictionaries = all;
    values.dictionaryIndex = index;
    values.dictionaryText = comboText;
    QCOMPARE(DictionaryName(values, modifying, {}), dizio);
    QCOMPARE(DictionaryNumber(values), number);
}

// Control characters are dropped rather than replaced by a space, so "a\tb" becomes "ab".
// Characters that Windows-1252 cannot represent are dropped as well, while accented letters and
// the euro sign stay. A field left empty by this filtering is treated like one that was empty from
// the start and gets the dashes.
void TestRecordEditor::fieldsKeepNoControlCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("CR LF") << "line\r\nbreak"
                           << "linebreak";
    QTest::newRow("leading TAB") << "\tindent"
                                 << "indent";
    QTest::newRow("inner TAB") << "a\tb"
                               << "ab";
    // The text is put together from pieces because a "b" directly after \x7f would be read as part
    // of the hex escape, and because fromUtf8 on a plain literal would stop at the NUL.
    QTest::newRow("DEL and NUL") << QString::fromUtf8("a\x7f") + QChar(0) + QStringLiteral("b") << "ab";
    QTest::newRow("Windows-1252 letters stay") << QString::fromUtf8("caffè €") << QString::fromUtf8("caffè €");
    QTest::newRow("outside Windows-1252") << QString::fromUtf8("a中b") << "ab";
    QTest::newRow("only breaks") << "\r\n\t"
                                 << "------";
    QTest::newRow("empty") << ""
                           << "------";
    QTest::newRow("at sign") << "@home"
                             << "@home";
}

void TestRecordEditor::fieldsKeepNoControlCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Card c;
    EditorValues values = activeItalian();
    values.Edparola = typed;
    values.EdIdent = typed;
    values.EdSito = typed;
    values.EdUser = typed;
    // The suffix keeps the dictionary name non-empty in every row. Its filtering is covered by
    // IsStorable below rather than by a comparison.
    values.dictionaryText = typed + QStringLiteral("dict");
    QVERIFY(InsertRecord(c.card, c.keys, values, "abcde", kNow, -1, italianTexts()).ok());
    const TPasswordRecord& r = c.card.Lv_pas1.back();
    QCOMPARE(r.IDENTIFICATIVO, stored);
    QCOMPARE(r.URL, stored);
    QCOMPARE(r.USER_NAME, stored);
    // The substitute word is filtered like the other fields but gets no dashes: when nothing is
    // left, it stays empty.
    QCOMPARE(r.PAROLA, stored == QLatin1String("------") ? QString() : stored);
    // The caption is the editor's own blank: never "@", which the card body reads as an icon line.
    QCOMPARE(r.GRUPPO, QStringLiteral(" "));
    QVERIFY(r.IsStorable());
    QVERIFY(c.card.IsWellFormed());
}

// The validator edits the text in place, so the caret has to move with it. Each removed character
// before the caret shifts it left by one: in "one\r\ntwo" the caret at 8 loses two places and ends
// at 6. A removal after the caret leaves it where it was. A character outside Windows-1252 is
// refused instead of removed, with text and caret untouched.
void TestRecordEditor::validator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("newCaret");
    QTest::newRow("pasted lines") << "one\r\ntwo" << 8 << true << "onetwo" << 6;
    QTest::newRow("TAB before the caret") << "a\tbc" << 2 << true << "abc" << 1;
    QTest::newRow("TAB after the caret") << "ab\tc" << 1 << true << "abc" << 1;
    QTest::newRow("plain") << "www.site.it" << 11 << true << "www.site.it" << 11;
    QTest::newRow("not in Windows-1252") << QString::fromUtf8("aΩ") << 2 << false << QString::fromUtf8("aΩ") << 2;
}

void TestRecordEditor::validator()
{
    QFETCH(QString, input);
    QFETCH(int, caret);
    QFETCH(bool, valid);
    QFETCH(QString, output);
    QFETCH(int, newCaret);
    RecordFieldValidator validator;
    // validate() takes the position by reference and changes it, so it gets a working copy of the
    // fetched value.
    int pos = caret;
    QCOMPARE(validator.validate(input, pos) != QValidator::Invalid, valid);
    QCOMPARE(input, output);
    QCOMPARE(pos, newCaret);
}

void TestRecordEditor::uniqueDate_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{"05/03/24 14.07.08"} << QTime(14, 7, 9) << "05/03/24 14.07.09";
    QTest::newRow("same second") << QStringList{"05/03/24 14.07.09"} << QTime(14, 7, 9) << "05/03/24 14.07.10";
    QTest::newRow("two seconds taken") << QStringList{"05/03/24 14.07.10", "05/03/24 14.07.09"} << QTime(14, 7, 9)
                                       << "05/03/24 14.07.11";
    QTest::newRow("gap after") << QStringList{"05/03/24 14.07.09", "05/03/24 14.07.11"} << QTime(14, 7, 9)
                               << "05/03/24 14.07.10";
    QTest::newRow("into the next day") << QStringList{"05/03/24 23.59.59"} << QTime(23, 59, 59) << "06/03/24 00.00.00";
}

void TestRecordEditor::uniqueDate()
{
    QFETCH(QStringList, taken);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    CardData card = groupFixture();
    // Overwrites the DATA of the first fixture records. A row may therefore list at most four
    // dates, one for each record of the fixture.
    for (int i = 0; i < taken.size(); ++i)
        card.Lv_pas1[static_cast<std::size_t>(i)].DATA = taken[i];
    QCOMPARE(UniqueRecordDate(card, QDateTime(kNow.date(), time), QLatin1Char('/')), expected);
}

// Both inserts get the same clock value, so the second has to be stored one second later, at
// 14.07.10. The check on the list then shows that both new records, 4 and 5, appear in group A
// after the fixture's record 1.
void TestRecordEditor::twoRecordsInOneSecond()
{
    Card c;
    QVERIFY(InsertRecord(c.card, c.keys, activeItalian(), "first1", kNow, -1, italianTexts()).ok());
    QVERIFY(InsertRecord(c.card, c.keys, activeItalian(), "second2", kNow, -1, italianTexts()).ok());
    QCOMPARE(c.card.Lv_pas1[4].DATA, QStringLiteral("05/03/24 14.07.09"));
    QCOMPARE(c.card.Lv_pas1[5].DATA, QStringLiteral("05/03/24 14.07.10"));
    c.card.FillRecordList();
    QCOMPARE(c.card.Lv_pas, (std::vector<int>{1, 4, 5}));

    // The separator applies to the date half alone; the time is written with dots whichever
    // separator is passed.
    QCOMPARE(FormatRecordDate(kNow, QLatin1Char('.')), QStringLiteral("05.03.24 14.07.09"));
}

// Locales are named explicitly instead of using the default one, so the result does not depend on
// the machine's settings.
void TestRecordEditor::dateSeparator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << "/";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ".";
    QTest::newRow("Dutch") << QLocale(QLocale::Dutch, QLocale::Netherlands) << "-";
}

void TestRecordEditor::dateSeparator()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QCOMPARE(QString(DateSeparator(locale)), separator);
}

// Each row changes at most one input of a record that was stored just before, and states whether
// ModifyRecord must report a change. An icon on its own counts as one.
void TestRecordEditor::modify_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << "" << false;
    // The dictionary name goes from "Tutti i dizionari" at insert to "tutti i dizionari" at
    // modify, yet this must not count as a change. The stored text is still rewritten, as checked
    // below, so a result with changed set to false does not mean that the record is identical.
    QTest::newRow("nothing, all dictionaries") << "all-before" << false;
    QTest::newRow("icon only") << "icon" << true;
    QTest::newRow("identifier") << "ident" << true;
    QTest::newRow("web site") << "site" << true;
    QTest::newRow("user name") << "user" << true;
    QTest::newRow("substitute word") << "word" << true;
    QTest::newRow("password") << "password" << true;
    QTest::newRow("dictionary") << "dictionary" << true;
}

void TestRecordEditor::modify()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    Card c;
    EditorValues values = activeItalian();
    values.EdIdent = QStringLiteral("Bank");
    values.EdSito = QStringLiteral("www.bank.it");
    values.EdUser = QStringLiteral("me");
    values.Edparola = QStringLiteral("Lupo");
    values.allDictionaries = change == QLatin1String("all-before");
    const int record = InsertRecord(c.card, c.keys, values, "s3cret!", kNow, -1, italianTexts()).record;
    // A copy, not a reference: ModifyRecord writes into the same element, and a reference would
    // compare the record with itself.
    const TPasswordRecord before = c.card.Lv_pas1[static_cast<std::size_t>(record)];
    c.card.FillRecordList();
    // Here 1 is a row, not a record index. The list shows records 1 and 4, so row 1 is the record
    // just inserted, and BeginModify must translate the row into index 4.
    c.card.SyncSelectedRecord(1);
    QCOMPARE(BeginModify(c.card), record);

    std::string password = "s3cret!";
    if (change == QLatin1String("icon"))
        values.Lab_Ico = 42;
    else if (change == QLatin1String("ident"))
        values.EdIdent = QStringLiteral("Bank 2");
    else if (change == QLatin1String("site"))
        values.EdSito.clear();
    else if (change == QLatin1String("user"))
        values.EdUser = QStringLiteral("you");
    else if (change == QLatin1String("word"))
        values.Edparola = QStringLiteral("Orso");
    else if (change == QLatin1String("password"))
        password = "s3cret?";
    else if (change == QLatin1String("dictionary")) {
        // Index and text are set together because they are stored separately, as number and name.
        values.dictionaryIndex = 2;
        values.dictionaryText = QStringLiteral("Dizionario latino");
    }

    const StoreResult result = ModifyRecord(c.card, c.keys, record, values, password, italianTexts());
    QVERIFY(result.ok());
    QCOMPARE(result.changed, changed);
    const TPasswordRecord& after = c.card.Lv_pas1[static_cast<std::size_t>(record)];
    // The record's identity and place never change.
    QCOMPARE(after.GRUPPO, before.GRUPPO);
    QCOMPARE(after.ABX, before.ABX);
    QCOMPARE(after.GRUPPI, before.GRUPPI);
    QCOMPARE(after.DATA, before.DATA);
    QCOMPARE(plainOf(c.keys, after.PASSWORD), password);
    // With nothing edited, the cipher text itself must stay the same, not just the password it
    // decrypts to.
    if (change.isEmpty())
        QCOMPARE(after.PASSWORD, before.PASSWORD);
    // A cleared field is stored as dashes on modify too, just as on insert.
    if (change == QLatin1String("site"))
        QCOMPARE(after.URL, QStringLiteral("------"));
    if (change == QLatin1String("all-before"))
        QCOMPARE(after.DIZIO, QStringLiteral("tutti i dizionari"));
    QCOMPARE(c.card.recordStatus, RecordStatusLine(after));
    QCOMPARE(c.card.Lab_Inser, SelectAfterFill::RememberedRow);
    QVERIFY(c.card.IsWellFormed());
}

// Index 4 is one past the fixture's last record and -1 is the usual value for none; both must be
// refused without touching the card. BeginModify likewise answers -1 when no row is selected.
void TestRecordEditor::modifyMissingRecord()
{
    Card c;
    const QStringList before = snapshot(c.card);
    QCOMPARE(ModifyRecord(c.card, c.keys, 4, activeItalian(), "abcde", italianTexts()).failure, StoreFailure::NoRecord);
    QCOMPARE(ModifyRecord(c.card, c.keys, -1, activeItalian(), "abcde", italianTexts()).failure,
             StoreFailure::NoRecord);
    QCOMPARE(snapshot(c.card), before);
    c.card.selectedRow = -1;
    QCOMPARE(BeginModify(c.card), -1);
}

// A temporary password leaves the list only when its row was picked and decrypts to exactly the
// password being stored. Picking row 1 and then storing "bravo-pass2" keeps it, and so does
// storing the password of row 1 while row 0 is picked, because other rows are not searched. Row 3
// is one past the end.
void TestRecordEditor::temporaryRow_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"/files/a.txt", "/files/b.txt", "/files/c.txt"};
    QTest::newRow("picked row stored") << 1 << "bravo-pass" << QStringList{"/files/a.txt", "/files/c.txt"};
    QTest::newRow("picked, then another password") << 1 << "bravo-pass2" << all;
    QTest::newRow("typed, none picked") << -1 << "bravo-pass" << all;
    QTest::newRow("typed another row's password") << 0 << "bravo-pass" << all;
    QTest::newRow("picked row gone") << 3 << "bravo-pass" << all;
    QTest::newRow("row that does not decrypt") << 2 << "charlie-pass" << all;
}

void TestRecordEditor::temporaryRow()
{
    QFETCH(int, picked);
    QFETCH(QString, stored);
    QFETCH(QStringList, left);
    Card c;
    // The first two rows are encrypted with the card's own record key so that they can be compared
    // with the stored password. The third holds plain text in place of cipher text: failing to
    // decrypt it must keep the row, but must not make the insert fail.
    c.card.Lv_list = {{QStringLiteral("/files/a.txt"), c.keys.EncryptWithRecordKey("alpha-pass")},
                      {QStringLiteral("/files/b.txt"), c.keys.EncryptWithRecordKey("bravo-pass")},
                      {QStringLiteral("/files/c.txt"), "not cipher text"}};
    const StoreResult result =
        InsertRecord(c.card, c.keys, activeItalian(), stored.toStdString(), kNow, picked, italianTexts());
    QVERIFY(result.ok());
    QStringList paths;
    for (const TemporaryPassword& row : c.card.Lv_list)
        paths << row.path;
    QCOMPARE(paths, left);
    // Two paths left out of three means that the picked row was removed, and the result has to say
    // so.
    QCOMPARE(result.temporaryRowRemoved, left.size() == 2);
}

// The numbers given are rows, not record indexes: rows 0 to 3 show records 1, 4, 5 and 6. Equal
// DATA must not make one record stand for another, so row 2 removes "twin" and leaves "id A" and
// "dup". Rows may come in any order, a repeated row counts once, and rows outside the list are
// ignored.
void TestRecordEditor::deleteRecords_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("visibleAfter");
    // Group A shows four records, the first three with one DATA.
    QTest::newRow("one of three equal DATA")
        << QList<int>{2} << QStringList{"id Root", "id A", "id A1", "id B", "dup", "other"}
        << QStringList{"id A", "dup", "other"};
    QTest::newRow("another of them") << QList<int>{0} << QStringList{"id Root", "id A1", "id B", "dup", "twin", "other"}
                                     << QStringList{"dup", "twin", "other"};
    QTest::newRow("several rows") << QList<int>{3, 1} << QStringList{"id Root", "id A", "id A1", "id B", "twin"}
                                  << QStringList{"id A", "twin"};
    QTest::newRow("a row twice") << QList<int>{1, 1} << QStringList{"id Root", "id A", "id A1", "id B", "twin", "other"}
                                 << QStringList{"id A", "twin", "other"};
    QTest::newRow("no row") << QList<int>{} << QStringList{"id Root", "id A", "id A1", "id B", "dup", "twin", "other"}
                            << QStringList{"id A", "dup", "twin", "other"};
    QTest::newRow("rows beyond the list")
        << QList<int>{4, -1} << QStringList{"id Root", "id A", "id A1", "id B", "dup", "twin", "other"}
        << QStringList{"id A", "dup", "twin", "other"};
}

void TestRecordEditor::deleteRecords()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    QFETCH(QStringList, visibleAfter);
    CardData card = groupFixture();
    // The records are appended directly because InsertRecord moves a clashing date to a free
    // second and so could not produce equal DATA.
    for (const char* id : {"dup", "twin", "other"}) {
        TPasswordRecord record;
        record.IDENTIFICATIVO = QString::fromLatin1(id);
        record.ABX = 1;
        record.GRUPPI = QStringLiteral("A");
        record.DATA =
            QString::fromLatin1(id) == QLatin1String("other") ? QStringLiteral("r-other") : QStringLiteral("r-A");
        card.AppendRecord(record);
    }
    card.selectedGroup = 1;
    card.FillRecordList();
    QCOMPARE(card.Lv_pas, (std::vector<int>{1, 4, 5, 6}));

    const int removed = DeleteRecords(card, std::vector<int>(rows.begin(), rows.end()));
    // Seven is the fixture's four records plus the three appended above.
    QCOMPARE(removed, 7 - int(left.size()));
    QCOMPARE(identifiers(card), left);
    QVERIFY(card.IsWellFormed());
    // The rows left address the records they showed, before and after the list is filled again.
    const auto visible = [&card] {
        QStringList ids;
        for (int record : card.Lv_pas)
            ids << card.Lv_pas1[static_cast<std::size_t>(record)].IDENTIFICATIVO;
        return ids;
    };
    // Removing a record shifts the indexes after it, so the remaining rows must be renumbered at
    // once. When row 0 (record 1) goes, the rows for 4, 5 and 6 have to become 3, 4 and 5. Filling
    // the list again must then give the same rows.
    QCOMPARE(visible(), visibleAfter);
    card.FillRecordList();
    QCOMPARE(visible(), visibleAfter);
}

// The question names the substitute word of the current row if that row is among the selected
// ones; with row 0 selected and row 1 current, it names the selected row instead. An empty
// selection asks nothing, even though the prepared answer is yes.
void TestRecordEditor::cancellapas_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("removed");
    QTest::newRow("yes, current row named")
        << QList<int>{0, 1} << 1 << true << "Attenzione: si vuole cancellare veramente second ?" << 2;
    QTest::newRow("current row not selected")
        << QList<int>{0} << 1 << true << "Attenzione: si vuole cancellare veramente word ?" << 1;
    QTest::newRow("no") << QList<int>{0, 1} << 0 << false << "Attenzione: si vuole cancellare veramente word ?" << 0;
    QTest::newRow("nothing selected") << QList<int>{} << -1 << true << "" << 0;
}

void TestRecordEditor::cancellapas()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(int, removed);
    CardData card = groupFixture();
    TPasswordRecord second;
    second.ABX = 1;
    second.PAROLA = QStringLiteral("second");
    second.DATA = QStringLiteral("r-second");
    card.AppendRecord(second);
    card.selectedGroup = 1;
    card.FillRecordList();
    card.SyncSelectedRecord(current);
    QVERIFY(card.AddSearchResultNode({1}));
    // Puts both rows and the current row in place by hand after the search node has been added, so
    // the deletion starts from a known list while that node exists.
    card.Lv_pas = {1, 4};
    card.selectedRow = current;

    LanguageTable italian;
    QStringList asked;
    // The callback records each question and returns the prepared answer, so the test can check
    // both the wording and that it was asked no more than once.
    const int count =
        CancellapasExecute(card, std::vector<int>(selected.begin(), selected.end()), italian, [&](const QString& q) {
            asked << q;
            return answer;
        });
    QCOMPARE(count, removed);
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});
    // The search result node must be gone in every row, including those where the answer was no or
    // nothing was selected.
    QVERIFY(!card.HasSearchResultNode());
    QCOMPARE(int(card.Lv_pas1.size()), 5 - removed);
    QVERIFY(card.IsWellFormed());
}

// Each entry fills one word file, and letters count from 0, so 25 is z. In the first row just one
// file has a word, so the picker has to keep looking past empty files; in the last row no file has
// one, and it must stop with an empty word.
void TestRecordEditor::substituteWord_data()
{
    QTest::addColumn<QStringList>("files"); // "dictionary:letter:word,word"
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one file only") << QStringList{"2:25:zeta"} << QStringList{"zeta"};
    QTest::newRow("words of one file") << QStringList{"0:0:ape,arco"} << QStringList{"ape", "arco"};
    QTest::newRow("control characters dropped") << QStringList{"1:3:do\tg"} << QStringList{"dog"};
    QTest::newRow("no word anywhere") << QStringList{} << QStringList{""};
}

void TestRecordEditor::substituteWord()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    std::map<std::pair<int, int>, std::vector<std::string>> table;
    for (const QString& file : files) {
        const QStringList parts = file.split(QLatin1Char(':'));
        for (const QString& word : parts[2].split(QLatin1Char(',')))
            table[{parts[0].toInt(), parts[1].toInt()}].push_back(word.toStdString());
    }
    // Uses find instead of operator[] so that asking for a missing file returns an empty list
    // without adding an entry to the table.
    const WordFileReader reader = [&table](int dictionary, int letter) {
        const auto it = table.find({dictionary, letter});
        return it == table.end() ? std::vector<std::string>() : it->second;
    };
    // The choice is random, so it is repeated: a wrong word that turns up only on some draws has
    // more chances to be seen.
    for (int draw = 0; draw < 20; ++draw) {
        const QString word = PickSubstituteWord(systemRandom(), reader);
        QVERIFY2(expected.contains(word), qPrintable(word));
    }
    FailingRandom failing;
    // An empty word is the answer both when the random source fails and when no reader is set. An
    // empty std::function throws when called, so the picker has to test for it first.
    QCOMPARE(PickSubstituteWord(failing, reader), QString());
    QCOMPARE(PickSubstituteWord(systemRandom(), WordFileReader()), QString());
}

// Q_OBJECT stands in a .cpp here, so the generated moc code has to be included after the class;
// without it the meta-object would be undefined at link time.
QTEST_MAIN(TestRecordEditor)
#include "TestRecordEditor.moc"
