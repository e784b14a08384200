/*
 * Checks record search at three levels: matching a text in one field, collecting matching record
 * indexes from a card, and the effect of a whole search on the card's view. RecordSearch is driven
 * by plain key codes, box texts and queries, with no widget involved. It works on the rig's card,
 * so tests read the outcome from there: the listed records, the search result node, the selection
 * and the enabled actions. The quick search box and the search window share that one node but
 * answer a miss differently. Most expectations rest on the rig's start state, with group 1 shown
 * and records 2 and 4 listed.
 */
#include "SearchTestSupport.h"

#include "records/Search.h"

#include <QtTest>

using namespace tarvonel;
using namespace tarvonel::test;

// QTest keeps table cells in QVariant, so these types must be known to the meta type system before
// addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(tarvonel::FindCase)
Q_DECLARE_METATYPE(tarvonel::SearchScope)
Q_DECLARE_METATYPE(tarvonel::RecordSearch::Outcome)

namespace {

// Joins the search to the fixture it works on. The base class members are built before this
// struct's own, so card, keys, language and messages exist when search receives them.
struct Rig : SearchRig
{
    RecordSearch search{card, {keys, language, messages}};

    // Returns the box texts in the order shown, so a comparison with a list checks the number of
    // messages as well as their wording.
    QStringList messagesShown() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts << box.text;
        return texts;
    }
};

SearchQuery windowQuery(const QString& text, SearchScope scope, SearchFields fields, FindCase mode = FindCase::Ignore)
{
    SearchQuery query;
    query.text = text;
    query.scope = scope;
    query.fields = fields;
    query.mode = mode;
    return query;
}

// One letter switches on one field: i, w, u, p, d and g, in the order of the lines below. Order
// and repetition make no difference, and an empty text leaves the query without a field, which the
// "no field" row relies on.
SearchFields fieldsOf(const QString& letters)
{
    SearchFields fields;
    fields.IDENTIFICATIVO = letters.contains(QLatin1Char('i'));
    fields.URL = letters.contains(QLatin1Char('w'));
    fields.USER_NAME = letters.contains(QLatin1Char('u'));
    fields.PASSWORD = letters.contains(QLatin1Char('p'));
    fields.DATA = letters.contains(QLatin1Char('d'));
    fields.GRUPPI = letters.contains(QLatin1Char('g'));
    return fields;
}

// The three messages of the window search: a password that cannot be decrypted, a search without a
// hit, and a search without a text.
const QString kOperationFailed = QStringLiteral("Impossibile eseguire l'operazione!");
const QString kNoMatch = QStringLiteral("Attenzione: non trovo corrispondenze per questo valore!");
const QString kValueRequired = QString::fromUtf8("Attenzione: è necessario digitare un valore!");

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void findInField_data();
    void findInField();

    void quickSearchListsHitsInCardOrder();
    void secondSearchLeavesOneNode();
    void quickSearchWithoutHitRestoresTheGroup();
    void enterInEmptyBoxLeavesListEmpty();
    void escapeAndOtherKeys();
    void keysThatLeaveTheTextKeepTheView_data();
    void keysThatLeaveTheTextKeepTheView();
    void undecryptablePasswordRestoresTheGroup();
    void passwordDecryptedOnlyWhileNeeded();

    void windowFields_data();
    void windowFields();
    void recordMatchingTwoFieldsListedOnce();
    void windowOutcomes_data();
    void windowOutcomes();
    void searchNodeSelectedSearchesLastChosenGroup();
    void groupScopeSearchesEquallyNamedGroups();

    void captionsAndBalloon();
};

// The table fixes the matching rule. A match is an unbroken run inside the field; with case
// ignored only A to Z and a to z are equal, and an empty text matches nothing, not even an empty
// field.
void TestSearch::findInField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FindCase>("mode");
    QTest::addColumn<bool>("match");

    QTest::newRow("lower text in an upper run, case ignored") << "xxABCxx"
                                                              << "abc" << FindCase::Ignore << true;
    QTest::newRow("lower text in an upper run, case observed") << "xxABCxx"
                                                               << "abc" << FindCase::Observe << false;
    QTest::newRow("upper text in a lower field, case ignored") << "conto"
                                                               << "ONT" << FindCase::Ignore << true;
    QTest::newRow("same case observed") << "xxABCxx"
                                        << "ABC" << FindCase::Observe << true;
    // Folding by Unicode would make these two equal; the rule leaves letters outside A to Z as
    // they are.
    QTest::newRow("accented capital against its small letter")
        << QString::fromUtf8("È") << QString::fromUtf8("è") << FindCase::Ignore << false;
    QTest::newRow("accented letters inside a field")
        << QString::fromUtf8("Zürich") << QString::fromUtf8("ZÜ") << FindCase::Ignore << false;
    // Only the Z has to fold here, since the accented letter has the same case on both sides. The
    // row before fails on its capital accented letter alone.
    QTest::newRow("A to Z fold beside accents")
        << QString::fromUtf8("Zürich") << QString::fromUtf8("zü") << FindCase::Ignore << true;
    // The codes of [ and { differ by 32, just as A and a do, so folding by that bit without a
    // check for letters would wrongly match. The @ and ` of the next row are such a pair too.
    QTest::newRow("brackets are no letters") << "a[b"
                                             << "A{B" << FindCase::Ignore << false;
    QTest::newRow("at sign is no letter") << "@x"
                                          << "`X" << FindCase::Ignore << false;
    // QString::contains answers true for an empty text, so it could not replace this function
    // unguarded.
    QTest::newRow("empty text") << "xxABCxx"
                                << "" << FindCase::Ignore << false;
    QTest::newRow("empty field") << ""
                                 << "a" << FindCase::Ignore << false;
    QTest::newRow("both empty") << ""
                                << "" << FindCase::Observe << false;
    QTest::newRow("letters apart") << "aXb"
                                   << "ab" << FindCase::Ignore << false;
    QTest::newRow("text longer than field") << "ab"
                                            << "abc" << FindCase::Ignore << false;
    // The text may be as long as the field, and characters outside A to Z match when they are
    // identical.
    QTest::newRow("whole field") << "pw-\u00E8\u00A3"
                                 << "PW-\u00E8\u00A3" << FindCase::Ignore << true;
    QTest::newRow("run at the end") << "aab"
                                    << "ab" << FindCase::Observe << true;
}

void TestSearch::findInField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(FindCase, mode);
    QFETCH(bool, match);

    QCOMPARE(FindInField(field, text, mode), match);
    // A decrypted password is tested as its Windows-1252 bytes, by the same rule.
    const std::string bytes = cp1252::fromUnicode(field).value();
    QCOMPARE(FindInField(std::string_view(bytes), text, mode), match);
}

void TestSearch::quickSearchListsHitsInCardOrder()
{
    Rig r;
    // Both flags are raised first so that the checks below can see the search take them down.
    r.card.Lab_tutti = true;
    r.card.actions.Tb15 = true;
    // Copies from before the search, to show afterwards that the stored tree and its icons did not
    // change.
    const std::vector<GroupNode> tree = r.card.Tw2;
    const std::vector<int> icons = r.card.ListBox11;

    const RecordSearch::KeyReply reply = r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    QVERIFY(reply.consumed);
    QVERIFY(reply.showCard);
    QVERIFY(!reply.clearBox);

    // Record 0 by its password, 1 by its user name, 2 by its user name in capitals.
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2}));
    QVERIFY(r.card.HasSearchResultNode());
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 3 record"));
    // The result node becomes the selected group and its first hit the selected row. Lab_abx holds
    // a record's index and not a row; both are 0 here, but in a list of 2 and 4 the first row
    // gives Lab_abx 2.
    QCOMPARE(r.card.selectedGroup, r.card.SearchResultNodeIndex());
    QCOMPARE(r.card.selectedRow, 0);
    QCOMPARE(r.card.Lab_abx, 0);
    QCOMPARE(r.card.recordStatus, RecordStatusLine(r.card.Lv_pas1[0]));
    QVERIFY(r.card.actions.Modipasw);
    QVERIFY(r.card.actions.Clipbo);
    QVERIFY(r.card.actions.Tuttepas);
    QVERIFY(!r.card.actions.Tb15);
    QVERIFY(!r.card.Lab_tutti);
    // The node is shown, never stored: no group and no icon line is added.
    QCOMPARE(r.card.Tw2.size(), tree.size());
    QCOMPARE(r.card.ListBox11, icons);
    QVERIFY(r.card.IsWellFormed());
    QVERIFY(r.boxes.shown.isEmpty());
}

void TestSearch::secondSearchLeavesOneNode()
{
    Rig r;
    r.search.EdRicKeyPress(Qt::Key_Enter, QStringLiteral("anna"));
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 3 record"));

    r.search.EdRicKeyPress(Qt::Key_Enter, QStringLiteral("05/03"));
    QVERIFY(r.card.HasSearchResultNode());
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 1 record"));
    // The node's index lies just past the stored groups: with four groups, 0 to 3, it is 4. The
    // node itself is not counted, so a search that left a second one behind as a group would raise
    // the count to 5.
    QCOMPARE(r.card.SearchResultNodeIndex(), r.card.GroupCount());
    QCOMPARE(r.card.GroupCount(), 4);
    QCOMPARE(r.card.Lv_pas, std::vector<int>{4});

    // The window search takes over the node left by the quick search instead of adding its own, so
    // caption and list now speak of its single hit.
    const RecordSearch::Outcome outcome = r.search.WindowSearch(
        windowQuery(QStringLiteral("lavoro"), SearchScope::WholeCard, fieldsOf(QStringLiteral("i"))));
    QCOMPARE(outcome, RecordSearch::Outcome::Found);
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 1 record"));
    QCOMPARE(r.card.Lv_pas, std::vector<int>{3});
    QCOMPARE(r.card.GroupCount(), 4);
}

void TestSearch::quickSearchWithoutHitRestoresTheGroup()
{
    Rig r;
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));
    // Puts a result node in place first, so that the miss below has something to remove.
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    QVERIFY(r.card.HasSearchResultNode());

    // A miss empties the list, drops the node and asks the caller to clear and focus the box. It
    // shows no message, unlike a miss in the search window.
    const RecordSearch::KeyReply reply = r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("nessuno"));
    QVERIFY(reply.consumed);
    QVERIFY(reply.clearBox);
    QVERIFY(reply.focusBox);
    QVERIFY(!r.card.HasSearchResultNode());
    QVERIFY(r.card.Lv_pas.empty());
    QCOMPARE(r.card.Lab_abx, -1);
    QVERIFY(!r.card.actions.Modipasw);
    QVERIFY(r.boxes.shown.isEmpty());

    // Emptying the box, as the reply asks, brings the group last chosen back.
    QVERIFY(r.search.EdRicChange(QString()));
    QCOMPARE(r.card.selectedGroup, 1);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));
    QCOMPARE(r.card.Lab_abx, 2);
    QVERIFY(!r.card.HasSearchResultNode());

    // A box that still holds text changes nothing.
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    // Only an empty text ends the result view, so a user may correct the search text while the
    // earlier hits stay listed.
    QVERIFY(!r.search.EdRicChange(QStringLiteral("ann")));
    QVERIFY(r.card.HasSearchResultNode());
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2}));
}

void TestSearch::enterInEmptyBoxLeavesListEmpty()
{
    Rig r;
    // Handled like a miss: the list empties and the box is to be cleared, though it holds nothing.
    // The search window answers an empty text differently, with a message and the group left as it
    // is.
    const RecordSearch::KeyReply reply = r.search.EdRicKeyPress(Qt::Key_Return, QString());
    QVERIFY(reply.consumed);
    QVERIFY(reply.clearBox);
    QVERIFY(r.card.Lv_pas.empty());
    QVERIFY(!r.card.HasSearchResultNode());
    QVERIFY(r.boxes.shown.isEmpty());
}

void TestSearch::escapeAndOtherKeys()
{
    Rig r;
    r.card.Lab_tutti = true;
    r.card.actions.Tb15 = true;
    // A letter is the box's own key; the edit it makes ends the show-all view.
    RecordSearch::KeyReply reply = r.search.EdRicKeyPress(Qt::Key_A, QStringLiteral("an"));
    QVERIFY(!reply.consumed);
    QVERIFY(!reply.clearBox);
    QVERIFY(!reply.showCard);
    r.search.EdRicEdited();
    QVERIFY(!r.card.Lab_tutti);
    QVERIFY(!r.card.actions.Tb15);
    // Typing alone searches nothing: the group's records stay listed until Enter.
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));

    // Escape empties a box that holds text, which ends the show-all view too.
    r.card.Lab_tutti = true;
    r.card.actions.Tb15 = true;
    reply = r.search.EdRicKeyPress(Qt::Key_Escape, QStringLiteral("an"));
    QVERIFY(reply.consumed);
    QVERIFY(reply.clearBox);
    QVERIFY(!r.card.Lab_tutti);
    QVERIFY(!r.card.actions.Tb15);

    // Now with hits on show: Escape only asks for the box to be cleared.
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    reply = r.search.EdRicKeyPress(Qt::Key_Escape, QStringLiteral("anna"));
    QVERIFY(reply.consumed);
    QVERIFY(reply.clearBox);
    // The hits stay until the emptied box reports its change.
    QVERIFY(r.card.HasSearchResultNode());
    QVERIFY(r.search.EdRicChange(QString()));
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));
}

// Keys that move the cursor, select, change the focus or press a modifier alone, and Escape in an
// empty box, leave the show-all view and the replace-password button as they are.
void TestSearch::keysThatLeaveTheTextKeepTheView_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("left") << int(Qt::Key_Left) << "an" << false;
    QTest::newRow("right") << int(Qt::Key_Right) << "an" << false;
    QTest::newRow("up") << int(Qt::Key_Up) << "an" << false;
    QTest::newRow("down") << int(Qt::Key_Down) << "an" << false;
    QTest::newRow("home") << int(Qt::Key_Home) << "an" << false;
    QTest::newRow("end") << int(Qt::Key_End) << "an" << false;
    QTest::newRow("shift") << int(Qt::Key_Shift) << "an" << false;
    QTest::newRow("control") << int(Qt::Key_Control) << "an" << false;
    QTest::newRow("tab") << int(Qt::Key_Tab) << "an" << false;
    QTest::newRow("back tab") << int(Qt::Key_Backtab) << "an" << false;
    // Escape is consumed even with nothing to clear, but as the text does not change, the view
    // must not either.
    QTest::newRow("escape in an empty box") << int(Qt::Key_Escape) << "" << true;
}

void TestSearch::keysThatLeaveTheTextKeepTheView()
{
    QFETCH(int, key);
    QFETCH(QString, boxText);
    QFETCH(bool, consumed);
    Rig r;
    r.card.Lab_tutti = true;
    r.card.actions.Tb15 = true;
    const RecordSearch::KeyReply reply = r.search.EdRicKeyPress(key, boxText);
    QCOMPARE(reply.consumed, consumed);
    QVERIFY(!reply.showCard);
    QVERIFY(r.card.Lab_tutti);
    QVERIFY(r.card.actions.Tb15);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));
}

void TestSearch::undecryptablePasswordRestoresTheGroup()
{
    Rig r;
    // A successful search comes first, so the failure below must take away an existing node and
    // not merely fail to add one.
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    QVERIFY(r.card.HasSearchResultNode());
    // Record 3 does not match "zzz" on any field before its password; record 4 would match after it.
    r.card.Lv_pas1[3].PASSWORD = "not a cipher text";

    // Records are tested in card order, so the search meets the broken password of record 3 and
    // stops. Hits found so far are not shown: the node goes and the group last chosen returns.
    const RecordSearch::KeyReply reply = r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("zzz"));
    QVERIFY(reply.consumed);
    QVERIFY(reply.showCard);
    // Unlike a miss, a failure leaves the typed text in the box.
    QVERIFY(!reply.clearBox);
    QCOMPARE(r.messagesShown(), QStringList{kOperationFailed});
    QVERIFY(!r.card.HasSearchResultNode());
    QCOMPARE(r.card.selectedGroup, 1);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));
    QCOMPARE(r.card.Lab_abx, 2);

    // Emptied so that the single message expected below can only come from the window searches.
    r.boxes.shown.clear();
    // Creates the node again, and does so with a broken password on the card: only the user name
    // is searched, so nothing is decrypted.
    QCOMPARE(r.search.WindowSearch(
                 windowQuery(QStringLiteral("anna"), SearchScope::WholeCard, fieldsOf(QStringLiteral("u")))),
             RecordSearch::Outcome::Found);
    QCOMPARE(r.search.WindowSearch(
                 windowQuery(QStringLiteral("zzz"), SearchScope::WholeCard, fieldsOf(QStringLiteral("iwup")))),
             RecordSearch::Outcome::Failed);
    // One message for the whole search; it does not go on to the next record after the failure.
    QCOMPARE(r.messagesShown(), QStringList{kOperationFailed});
    QVERIFY(!r.card.HasSearchResultNode());
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));

    // Without the password field the broken record is never decrypted.
    r.boxes.shown.clear();
    // The hit is record 4, behind the broken one, so the search must have passed record 3 without
    // touching its password.
    QCOMPARE(r.search.WindowSearch(
                 windowQuery(QStringLiteral("carla"), SearchScope::WholeCard, fieldsOf(QStringLiteral("iu")))),
             RecordSearch::Outcome::Found);
    QCOMPARE(r.card.Lv_pas, std::vector<int>{4});
    QVERIFY(r.boxes.shown.isEmpty());
}

// The order of the tests within a record matters: the cheaper fields come first and the first
// match ends the record. Testing the password earlier would turn this hit into a failed search.
void TestSearch::passwordDecryptedOnlyWhileNeeded()
{
    Rig r;
    // Record 3 matches on its identifier: its broken password is never tested.
    r.card.Lv_pas1[3].PASSWORD = "not a cipher text";
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("lavoro"));
    QVERIFY(r.boxes.shown.isEmpty());
    QCOMPARE(r.card.Lv_pas, std::vector<int>{3});
}

void TestSearch::windowFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<FindCase>("mode");
    QTest::addColumn<std::vector<int>>("hits");

    QTest::newRow("identifier") << "posta"
                                << "i" << FindCase::Ignore << std::vector<int>{2};
    QTest::newRow("web site") << "example"
                              << "w" << FindCase::Ignore << std::vector<int>{1, 2, 3};
    // With case ignored both spellings are found, records 1 and 2. The next row asks for capitals
    // with case observed and keeps only record 2.
    QTest::newRow("user name, case ignored") << "anna"
                                             << "u" << FindCase::Ignore << std::vector<int>{1, 2};
    QTest::newRow("user name, case observed") << "ANNA"
                                              << "u" << FindCase::Observe << std::vector<int>{2};
    // Accented letter and pound sign must survive encryption and decryption through Windows-1252
    // to be found here.
    QTest::newRow("password") << "\u00E8\u00A3"
                              << "p" << FindCase::Observe << std::vector<int>{3};
    QTest::newRow("password, case ignored") << "SEGRETO"
                                            << "p" << FindCase::Ignore << std::vector<int>{1};
    QTest::newRow("date and time") << "10.20.0"
                                   << "d" << FindCase::Ignore << std::vector<int>{0, 1, 2, 3};
    // Two groups bear this name: group 1 holds records 2 and 4, group 3 holds record 3. Each
    // record is tested against the name of its own group.
    QTest::newRow("group name") << "posta"
                                << "g" << FindCase::Ignore << std::vector<int>{2, 3, 4};
    QTest::newRow("accented identifier, case ignored")
        << QString::fromUtf8("èlite") << "i" << FindCase::Ignore << std::vector<int>{};
    // A query with every field off is valid and simply finds nothing.
    QTest::newRow("no field") << "anna"
                              << "" << FindCase::Ignore << std::vector<int>{};
}

void TestSearch::windowFields()
{
    QFETCH(QString, text);
    QFETCH(QString, fields);
    QFETCH(FindCase, mode);
    QFETCH(std::vector<int>, hits);

    Rig r;
    // Calls the collecting function directly, so no view, node or message is involved. The group
    // index -1 names no group, which does not matter while the scope is the whole card.
    const std::optional<std::vector<int>> found =
        FindRecords(r.card, r.keys, windowQuery(text, SearchScope::WholeCard, fieldsOf(fields), mode), -1);
    // An empty result and an absent one are different things: rows without hits still expect a
    // present, empty vector. The check must also come before the result is dereferenced.
    QVERIFY(found);
    QCOMPARE(*found, hits);
}

void TestSearch::recordMatchingTwoFieldsListedOnce()
{
    Rig r;
    // "Lavoro" and "https://lavoro.example"; "banca.example" and the group "Banca".
    QCOMPARE(r.search.WindowSearch(
                 windowQuery(QStringLiteral("lavoro"), SearchScope::WholeCard, fieldsOf(QStringLiteral("iwupdg")))),
             RecordSearch::Outcome::Found);
    // The caption counts records and not matching fields, so two matches in one record still make
    // "1 record".
    QCOMPARE(r.card.Lv_pas, std::vector<int>{3});
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 1 record"));

    QCOMPARE(r.search.WindowSearch(
                 windowQuery(QStringLiteral("an"), SearchScope::WholeCard, fieldsOf(QStringLiteral("iwupdg")))),
             RecordSearch::Outcome::Found);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2}));
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 3 record"));
    QCOMPARE(r.card.Lab_abx, 0);
    QVERIFY(r.card.actions.Modipasw);
    QVERIFY(r.card.actions.Tuttepas);
    QVERIFY(r.card.actions.PopupMenu1);
}

void TestSearch::windowOutcomes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchScope>("scope");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<RecordSearch::Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::vector<int>>("rows");

    using O = RecordSearch::Outcome;
    // Record 3 lies in a subgroup of Banca and is not listed: a group name counts only for the
    // records directly in that group.
    QTest::newRow("group name in the whole card")
        << "banca" << SearchScope::WholeCard << "g" << O::Found << QString() << std::vector<int>{1};
    // Within one group its name would match either every record or none, so the g field has no
    // effect in this scope.
    QTest::newRow("group name not searched in this group")
        << "posta" << SearchScope::ThisGroup << "g" << O::NoHit << kNoMatch << std::vector<int>{};
    // The shown group is called Posta, and so is group 3, which adds record 3. Record 4 is absent
    // although "Posta" contains an a, which shows that the group name was not tested.
    QTest::newRow("this group by its identifiers")
        << "a" << SearchScope::ThisGroup << "ig" << O::Found << QString() << std::vector<int>{2, 3};
    // Record 1 and record 2 have this user name, so only the missing scope can explain the empty
    // result.
    QTest::newRow("no scope chosen") << "anna" << SearchScope::None << "iu" << O::NoHit << kNoMatch
                                     << std::vector<int>{};
    QTest::newRow("no hit") << "nessuno" << SearchScope::WholeCard << "iwupd" << O::NoHit << kNoMatch
                            << std::vector<int>{};
    // Rejected before the search starts, so the list keeps the records of the group on show.
    QTest::newRow("no text") << "" << SearchScope::WholeCard << "iu" << O::NoText << kValueRequired
                             << std::vector<int>{2, 4};
}

void TestSearch::windowOutcomes()
{
    QFETCH(QString, text);
    QFETCH(SearchScope, scope);
    QFETCH(QString, fields);
    QFETCH(RecordSearch::Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(std::vector<int>, rows);

    Rig r;
    // Raised beforehand so that each outcome has to show what it does with them.
    r.card.Lab_tutti = true;
    r.card.actions.Tb15 = true;
    QCOMPARE(r.search.WindowSearch(windowQuery(text, scope, fieldsOf(fields))), outcome);
    // An empty message in the table means that no box may appear at all, not one with an empty
    // text.
    QCOMPARE(r.messagesShown(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(r.card.Lv_pas, rows);
    // The node exists exactly when something was found.
    QCOMPARE(r.card.HasSearchResultNode(), outcome == RecordSearch::Outcome::Found);
    QVERIFY(!r.card.actions.Tb15);
    if (outcome == RecordSearch::Outcome::NoHit) {
        // With the list empty no record is selected, so the actions that need one must be off.
        QCOMPARE(r.card.Lab_abx, -1);
        QVERIFY(!r.card.actions.Modipasw);
        QVERIFY(!r.card.actions.Clipbo);
    }
    // For a missing text only Tb15 is checked above; what becomes of Lab_tutti is left open in
    // that case.
    if (outcome != RecordSearch::Outcome::NoText)
        QVERIFY(!r.card.Lab_tutti);
}

void TestSearch::searchNodeSelectedSearchesLastChosenGroup()
{
    Rig r;
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    QCOMPARE(r.card.selectedGroup, r.card.SearchResultNodeIndex());
    // Selecting the result node leaves Lab_start on the group the user last chose. SearchedGroup
    // falls back to it, as the node is no group that could be searched.
    QCOMPARE(r.card.Lab_start, 1);
    QCOMPARE(SearchedGroup(r.card), 1);

    const SearchQuery query =
        windowQuery(QStringLiteral("anna"), SearchScope::ThisGroup, fieldsOf(QStringLiteral("u")));
    QCOMPARE(r.search.WindowSearch(query), RecordSearch::Outcome::Found);
    // Record 1 has a matching user name too but lies in another group, so the scope alone keeps it
    // out.
    QCOMPARE(r.card.Lv_pas, std::vector<int>{2});

    // The main window's own removal of the node leaves no group selected: the same group is searched.
    r.card.RemoveSearchResultNode();
    QCOMPARE(r.card.selectedGroup, -1);
    QCOMPARE(r.search.WindowSearch(query), RecordSearch::Outcome::Found);
    QCOMPARE(r.card.Lv_pas, std::vector<int>{2});
}

void TestSearch::groupScopeSearchesEquallyNamedGroups()
{
    Rig r;
    // Groups are matched by name, so starting from group 3 gives the same records as starting from
    // group 1.
    r.card.ShowGroup(3);
    // Group 3 is the Posta under Banca: the records of group 1, also named Posta, are searched too.
    const std::optional<std::vector<int>> found = FindRecords(
        r.card, r.keys, windowQuery(QStringLiteral("a"), SearchScope::ThisGroup, fieldsOf(QStringLiteral("iu"))),
        SearchedGroup(r.card));
    QVERIFY(found);
    // Record 4 comes in by its user name; the same text searched only in identifiers does not find
    // it.
    QCOMPARE(*found, (std::vector<int>{2, 3, 4}));

    // The search does not go down the tree: record 3, in the Posta below Banca, is left out.
    r.card.ShowGroup(2);
    QCOMPARE(*FindRecords(r.card, r.keys,
                          windowQuery(QStringLiteral("a"), SearchScope::ThisGroup, fieldsOf(QStringLiteral("iu"))),
                          SearchedGroup(r.card)),
             std::vector<int>{1});
    // No such group: nothing matches.
    QCOMPARE(*FindRecords(r.card, r.keys,
                          windowQuery(QStringLiteral("a"), SearchScope::ThisGroup, fieldsOf(QStringLiteral("iu"))), 9),
             std::vector<int>{});
}

void TestSearch::captionsAndBalloon()
{
    Rig r;
    // In Italian both kinds of search give the same caption; the difference appears only with a
    // pack, below.
    QCOMPARE(SearchResultCaption(3, r.language, SearchKind::Quick), QStringLiteral("Risultato ricerca: 3 record"));
    QCOMPARE(SearchResultCaption(3, r.language, SearchKind::Window), QStringLiteral("Risultato ricerca: 3 record"));
    SearchBalloon balloon = SearchFieldBalloon(r.language);
    QCOMPARE(balloon.title, QStringLiteral("Premere Esc per annullare la digitazione"));
    QCOMPARE(balloon.text, QStringLiteral("Digitare il valore da ricercare o parte della stringa"));

    REQUIRE_FIXTURE_KEY();
    QVERIFY(r.usePack(QStringLiteral("Relabel")));
    // With a pack the quick search puts the number straight after the pack's text, while the
    // window search sets a space between them. Both forms are expected exactly, so the two kinds
    // must not be merged.
    QCOMPARE(SearchResultCaption(12, r.language, SearchKind::Quick), QString::fromUtf8("L196 è12 record"));
    QCOMPARE(SearchResultCaption(12, r.language, SearchKind::Window), QString::fromUtf8("L196 è 12 record"));
    balloon = SearchFieldBalloon(r.language);
    QCOMPARE(balloon.title, QString::fromUtf8("L122 è"));
    QCOMPARE(balloon.text, QString::fromUtf8("L200 è"));

    // The search object was built before the pack was loaded, so it must take its texts from the
    // shared language at each search and keep no copies.
    r.search.EdRicKeyPress(Qt::Key_Return, QStringLiteral("anna"));
    QCOMPARE(r.card.searchResultNode->text, QString::fromUtf8("L196 è3 record"));
    r.search.WindowSearch(windowQuery(QStringLiteral("anna"), SearchScope::WholeCard, fieldsOf(QStringLiteral("u"))));
    // Two records here against three above, because the password of record 0 is not among the
    // fields searched.
    QCOMPARE(r.card.searchResultNode->text, QString::fromUtf8("L196 è 2 record"));
    // The status line of the first hit speaks the pack too.
    QVERIFY(r.card.recordStatus.startsWith(QString::fromUtf8("L179 è")));
}

// Starts without a GUI application object, so no test in this class may create a widget.
QTEST_GUILESS_MAIN(TestSearch)
#include "TestSearch.moc"
