/*
 * Checks that the search, alphabet, print, summary and password analysis commands are connected to
 * the main window. The fixture opens the real window with a recorder in place of the print
 * preview, makes cards with known records and saves or reopens them under a fixed key. Tests
 * trigger an action, button or pop-up item, answer the modal window through a handler armed
 * beforehand, and then read the window's state, the card and the recorded preview. Pop-up items
 * are read after PopupActionBarEx1Popup has run, because the menus themselves are never opened.
 */
#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "records/ClipboardCopy.h"
#include "records/ReportTestSupport.h"
#include "records/Apri.h"
#include "records/PersonalAlphabet.h"
#include "records/Salva.h"
#include "shell/DataModule.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// What a print preview showed: its title and the plain text of its report.
struct PreviewSeen
{
    // Raised for each preview, so a test can tell one report from none or two.
    int count = 0;
    QString title;
    QString text;
};

// The main window with its print previews recorded instead of shown.
struct Fixture : MainWindowFixture
{
    // Shared with the preview callback inside the window, so the record stays valid whichever of
    // the two is destroyed first.
    std::shared_ptr<PreviewSeen> preview;

    // `run` acts in the preview after it has been noted; `clipboard` replaces the desktop's.
    explicit Fixture(PreviewRunner run = {}, ClipboardWriter* clipboard = nullptr,
                     std::shared_ptr<PreviewSeen> seenPreview = std::make_shared<PreviewSeen>())
        : MainWindowFixture([seen = seenPreview, run, clipboard](MainWindowSeams& seams) {
              seams.runPreview = [seen, run](QPrintPreviewDialog& dialog) {
                  ++seen->count;
                  seen->title = dialog.windowTitle();
                  if (const auto* document = dialog.findChild<QTextDocument*>())
                      seen->text = document->toPlainText();
                  // An empty runner is the default and means that the preview is noted and nothing
                  // more. With a runner, the note is already complete when it prints or cancels.
                  if (run)
                      run(dialog);
              };
              // The window keeps this raw pointer, so the clipboard object has to be declared
              // before the fixture in the test. Null leaves the seam at its default.
              if (clipboard)
                  seams.clipboard = clipboard;
          }),
          preview(std::move(seenPreview))
    {
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    TFrmMain& w() { return *window; }

    // A new card whose first group shows these records (identifier and clear password).
    void newCard(const QList<QPair<QString, QByteArray>>& records = {})
    {
        w().Action("Nuovascheda")->trigger();
        // Records refer to their group by index as well as by name, so the index of "Root" is
        // looked up instead of assumed. A failed check below returns from this helper, not from
        // the test.
        int root = -1;
        for (int group = 0; group < w().Card().GroupCount(); ++group) {
            if (w().Card().Tw2[static_cast<std::size_t>(group)].text == QLatin1String("Root"))
                root = group;
        }
        QVERIFY(root >= 0);
        int second = 0;
        for (const auto& [identifier, password] : records) {
            TPasswordRecord record;
            record.IDENTIFICATIVO = identifier;
            record.PASSWORD = modulo.keys.EncryptWithRecordKey(password.toStdString());
            // Gives each record its own second: the third one gets "21/12/26 10.00.02". The
            // two-digit field suits up to 60 records.
            record.DATA = QStringLiteral("21/12/26 10.00.%1").arg(second++, 2, 10, QLatin1Char('0'));
            record.ABX = root;
            record.GRUPPI = QStringLiteral("Root");
            w().Card().AppendRecord(record);
        }
        // A card without records is not marked as changed by this helper.
        if (!records.isEmpty())
            w().Session().MarkChanged();
        const auto items = w().GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        // Done last, so that the group is selected when its records are already in the card. The
        // list checks and the commands that need a row depend on this selection.
        w().GroupTree()->setCurrentItem(items.first());
    }

    // Saves the card under the Master Key "abcde" as the fixture's card file.
    void saveAs()
    {
        whenModal([](QWidget* d) {
            auto* salva = qobject_cast<TFrmSalva*>(d);
            salva->KeyField()->SetPlainText("abcde");
            salva->VerifyField()->SetPlainText("abcde");
            salva->findChild<QPushButton*>("SbOk")->click();
        });
        w().Action("Salvaconnome")->trigger();
    }

    // Needs a card saved by saveAs, because it types the same key. The handler is armed after the
    // close, so it meets the key dialog of the opening that follows.
    void reopen()
    {
        w().Action("Chiudischeda")->trigger();
        whenModal([](QWidget* d) {
            auto* apri = qobject_cast<TFrmApri*>(d);
            apri->KeyField()->SetPlainText("abcde");
            apri->findChild<QPushButton*>("SbOk")->click();
        });
        w().Action("Aprischeda")->trigger();
    }

    // The menu must exist, since the result of the first lookup is used at once. An unknown item
    // name gives null.
    QAction* popupItem(const char* menu, const char* name) const
    {
        return window->findChild<QMenu*>(QString::fromLatin1(menu))->findChild<QAction*>(QString::fromLatin1(name));
    }
};

// Keeps the text in a public field, so a test can both plant a content and see whether it was
// cleared.
class FakeClipboard : public ClipboardWriter
{
public:
    void writeSecret(const QString& text) override { content = text; }
    void clear() override { content.clear(); }
    QString content;
};

// A whole personal alphabet: the cell i (A..Z, a..z, 0..9) is replaced by the character 0xC0 + i.
QChar fixtureSubstitute(QChar plain)
{
    const char16_t c = plain.unicode();
    // Cells run from 0 to 61. 'A' is cell 0 and gives 0xC0, 'a' is 26 and gives 0xDA, '0' is 52
    // and gives 0xF4, '9' is 61 and gives 0xFD, so no two characters share a substitute. Anything
    // else keeps -1 and comes back unchanged.
    int cell = -1;
    if (c >= u'A' && c <= u'Z')
        cell = c - u'A';
    else if (c >= u'a' && c <= u'z')
        cell = 26 + (c - u'a');
    else if (c >= u'0' && c <= u'9')
        cell = 52 + (c - u'0');
    return cell < 0 ? plain : QChar(char16_t(0xC0 + cell));
}

// One line of two characters for each of the 62 cells, the plain one first and its substitute
// second. Removing a single line is enough to make the alphabet incomplete.
QStringList fixtureAlphabet()
{
    QStringList lines;
    const QString plain = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    for (QChar c : plain)
        lines << QString(c) + fixtureSubstitute(c);
    return lines;
}

// What a protected print should show for a text. In "segreta1" the 's' is cell 44 and becomes
// 0xEC, and the '1' is cell 53 and becomes 0xF5.
QString fixtureProtected(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += fixtureSubstitute(c);
    return out;
}

// Acts on the next modal window and notes its object name; closes it when `act` leaves it open.
void noteModal(QString& name, std::function<void(QWidget*)> act = {})
{
    // `name` is held by reference and written when the window appears, so the caller's string must
    // live until then. `act` is copied.
    whenModal([&name, act](QWidget* d) {
        name = d->objectName();
        if (act)
            act(d);
        // If `act` has already closed the window, nothing is left to do. Otherwise it must be
        // closed here, or the command that opened it would never return and the test would hang.
        if (d->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->reject();
            else
                d->close();
        }
    });
}

// Reads the identifier column from top to bottom, so the comparisons also check the order of the
// rows.
QStringList listedIdentifiers(const TFrmMain& window)
{
    QStringList shown;
    for (int row = 0; row < window.RecordList()->topLevelItemCount(); ++row)
        shown << window.RecordList()->topLevelItem(row)->text(1);
    return shown;
}

// The search result node is expected behind the groups, which is why the last top-level node is
// read. A tree without nodes gives an empty string.
QString lastTreeNode(const TFrmMain& window)
{
    const int count = window.GroupTree()->topLevelItemCount();
    return count == 0 ? QString() : window.GroupTree()->topLevelItem(count - 1)->text(0);
}

// Four records, three of which contain "conto" in one letter case or another. The hit counts
// expected below (3 for "conto", 1 for "posta", none for "nessuno") come from these identifiers.
const QList<QPair<QString, QByteArray>> kThreeAccounts = {
    {QStringLiteral("Conto Banca"), "segreta1"},
    {QStringLiteral("Posta"), "segreta2"},
    {QStringLiteral("Conto Lavoro"), "segreta3"},
    {QStringLiteral("conto casa"), "segreta4"},
};

} // namespace

class TestRecordToolsWiring : public QObject
{
    Q_OBJECT

private slots:
    // Each command of the tools, its button and its pop-up items, as the card shown allows them.
    void commandsFollowTheCard_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("enabled");
        // Each list extends the one before it: 4 names with a new card, 14 once it has records, 15
        // once it is saved and 17 with a complete alphabet. Dropping the three analysis names for
        // a missing row leaves 14 again.
        const QStringList open = {"Crealfa", "Tb22", "Riepilog", "Tb12"};
        const QStringList records =
            open + QStringList{"Trovapas", "Tb16", "trovapassword1", "Inchiaro", "In1",
                               "Sicarc",   "Tb19", "Analipas",       "Tb20",     "Analisipassword1"};
        const QStringList saved = records + QStringList{"Crealfa1"};
        const QStringList complete = saved + QStringList{"Protetto", "Inmodalitprotetta1"};
        QStringList noRow = complete;
        for (const char* name : {"Analipas", "Tb20", "Analisipassword1"})
            noRow.removeAll(QString::fromLatin1(name));
        QTest::newRow("no card") << "no card" << QStringList{};
        QTest::newRow("new card without records") << "empty" << open;
        QTest::newRow("new card with records, not saved") << "records" << records;
        QTest::newRow("saved card, incomplete alphabet") << "incomplete" << saved;
        QTest::newRow("saved card, complete alphabet") << "complete" << complete;
        QTest::newRow("complete alphabet, no row selected") << "no row" << noRow;
        QTest::newRow("under the cover") << "covered" << QStringList{};
        QTest::newRow("locked") << "locked" << QStringList{};
    }

    void commandsFollowTheCard()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, enabled);
        Fixture f;
        if (situation != QLatin1String("no card"))
            f.newCard(situation == QLatin1String("empty") ? QList<QPair<QString, QByteArray>>{} : kThreeAccounts);
        // The remaining situations all start from a saved card. The covered and locked ones also
        // have the complete alphabet, so their empty lists show the effect of the cover or the
        // lock and not of something the card lacks.
        if (situation != QLatin1String("no card") && situation != QLatin1String("empty") &&
            situation != QLatin1String("records")) {
            QStringList alphabet = fixtureAlphabet();
            if (situation == QLatin1String("incomplete"))
                alphabet.removeLast();
            f.w().Card().Listalfa = alphabet;
            f.w().Session().MarkChanged();
            f.saveAs();
            QCOMPARE(f.w().State().Lab_mod, CardMode::InFile);
        }
        if (situation == QLatin1String("covered")) {
            f.w().SetCovered(true);
            // The cover is set directly here, so the refresh of the commands is called explicitly
            // as well.
            f.w().ApplyRecordActions();
        } else if (situation == QLatin1String("locked")) {
            f.w().BloccoExecute();
            QVERIFY(f.w().State().Lab_lok);
        }
        // Sets the pop-up items for the present card, as opening the menu would. The row is
        // deselected after this, so the analysis item has to follow the change of selection by
        // itself.
        f.w().PopupActionBarEx1Popup();
        if (situation == QLatin1String("no row")) {
            f.w().RecordList()->clearSelection();
            // Selection and current item are separate in a Qt item view, so both are removed.
            f.w().RecordList()->setCurrentItem(nullptr);
        }

        const char* const actions[] = {"Trovapas", "Crealfa", "Inchiaro", "Protetto", "Riepilog", "Sicarc", "Analipas"};
        const char* const buttons[] = {"Tb16", "Tb22", "Tb12", "Tb19", "Tb20"};
        const char* const groupItems[] = {"trovapassword1", "Crealfa1", "In1", "Inmodalitprotetta1"};
        QStringList shown;
        for (const char* name : actions) {
            if (f.w().Action(name)->isEnabled())
                shown << name;
        }
        for (const char* name : buttons) {
            if (f.w().ToolButton(name)->isEnabled())
                shown << name;
        }
        for (const char* name : groupItems) {
            if (f.popupItem("PopupActionBarEx1", name)->isEnabled())
                shown << name;
        }
        if (f.popupItem("PopupMenu1", "Analisipassword1")->isEnabled())
            shown << "Analisipassword1";
        // The names are collected by kind of control and not in the order of the table, so both
        // sides are sorted. Joined into one string, a failure shows the complete lists.
        shown.sort();
        enabled.sort();
        QCOMPARE(shown.join(' '), enabled.join(' '));
    }

    // Enter in the quick search box lists the hits, in card order, under one search result node; a
    // second search replaces it; a search without hits brings the group back.
    void quickSearch()
    {
        Fixture f;
        f.newCard(kThreeAccounts);
        // Taken before any search. The tree must have exactly one node more while hits are shown,
        // and the same number again after a search without hits.
        const int groupNodes = f.w().GroupTree()->topLevelItemCount();
        const QString group = f.w().GroupTree()->currentItem()->text(0);
        auto* box = f.w().findChild<QLineEdit*>("EdRic");
        QVERIFY(box->isVisible());

        box->setText(QStringLiteral("conto"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(lastTreeNode(f.w()), QString("Risultato ricerca: 3 record"));
        QCOMPARE(f.w().GroupTree()->topLevelItemCount(), groupNodes + 1);
        QCOMPARE(f.w().GroupTree()->currentItem()->text(0), QString("Risultato ricerca: 3 record"));
        QCOMPARE(listedIdentifiers(f.w()), (QStringList{"Conto Banca", "Conto Lavoro", "conto casa"}));

        box->setText(QStringLiteral("posta"));
        QTest::keyClick(box, Qt::Key_Return);
        // Still one extra node: the second search has replaced the first result and not added
        // another.
        QCOMPARE(f.w().GroupTree()->topLevelItemCount(), groupNodes + 1);
        QCOMPARE(lastTreeNode(f.w()), QString("Risultato ricerca: 1 record"));
        QCOMPARE(listedIdentifiers(f.w()), QStringList{"Posta"});

        box->setText(QStringLiteral("nessuno"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.w().GroupTree()->topLevelItemCount(), groupNodes);
        QCOMPARE(f.w().GroupTree()->currentItem()->text(0), group);
        QCOMPARE(listedIdentifiers(f.w()), (QStringList{"Conto Banca", "Posta", "Conto Lavoro", "conto casa"}));
    }

    // In the show-all view, keys that only move, select or leave the quick search box keep the view and
    // the replace-password button; a letter typed ends both.
    void quickSearchKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("endsTheView");
        QTest::newRow("left") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << false;
        QTest::newRow("right") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << false;
        QTest::newRow("up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << false;
        QTest::newRow("down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << false;
        QTest::newRow("home") << int(Qt::Key_Home) << Qt::KeyboardModifiers() << false;
        QTest::newRow("shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("shift+left selects") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << false;
        QTest::newRow("a letter") << int(Qt::Key_X) << Qt::KeyboardModifiers() << true;
        // Backspace changes the text as a letter does, so it ends the view too.
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << true;
    }

    void quickSearchKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, endsTheView);
        Fixture f;
        f.newCard(kThreeAccounts);
        auto* box = f.w().findChild<QLineEdit*>("EdRic");
        // Set before the view is opened, so that this change cannot end it. The two letters give
        // the keys something to move over, select or delete.
        box->setText(QStringLiteral("co"));
        f.w().ToolButton("Tb23")->click();
        QVERIFY(f.w().Card().Lab_tutti);
        QCOMPARE(listedIdentifiers(f.w()).size(), 4);
        // Every password decoded: the replace-password button brings the substitute words back.
        f.w().ToolButton("tb14")->click();
        QVERIFY(f.w().ToolButton("Tb15")->isEnabled());

        box->setFocus();
        QTest::keyClick(box, Qt::Key(key), modifiers);
        // The view and the button must change together: a key that keeps one keeps the other.
        QCOMPARE(f.w().Card().Lab_tutti, !endsTheView);
        QCOMPARE(f.w().ToolButton("Tb15")->isEnabled(), !endsTheView);
    }

    // The quick search box keeps no text of a card once the card is closed or another takes its place.
    void quickSearchTextGoesWithTheCard()
    {
        Fixture f;
        f.newCard(kThreeAccounts);
        f.saveAs();
        auto* box = f.w().findChild<QLineEdit*>("EdRic");
        box->setText(QStringLiteral("ban"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(listedIdentifiers(f.w()), QStringList{"Conto Banca"});

        // The card comes back from its file, so both the search text and the result node must be
        // gone.
        f.reopen();
        QVERIFY(!f.w().IsCovered());
        QCOMPARE(box->text(), QString());
        QVERIFY(!f.w().Card().HasSearchResultNode());

        box->setText(QStringLiteral("ban"));
        f.w().Action("Chiudischeda")->trigger();
        QCOMPARE(box->text(), QString());

        f.newCard();
        // The second case: no card is closed by command, a new one simply takes the place of the
        // current one.
        box->setText(QStringLiteral("ban"));
        f.newCard();
        QCOMPARE(box->text(), QString());
    }

    // A search from the window while the hits of a quick search are shown looks at the group last
    // chosen, and its hits replace the node's.
    void windowSearchOverQuickHits()
    {
        Fixture f;
        f.newCard(kThreeAccounts);
        const int groupNodes = f.w().GroupTree()->topLevelItemCount();
        auto* box = f.w().findChild<QLineEdit*>("EdRic");
        box->setText(QStringLiteral("conto"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(lastTreeNode(f.w()), QString("Risultato ricerca: 3 record"));

        QString seen;
        // Looks for "Lavoro", with the option Rb1 chosen, and confirms. SbOk closes the window, so
        // noteModal has nothing left to reject.
        noteModal(seen, [](QWidget* d) {
            d->findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("Lavoro"));
            d->findChild<QAbstractButton*>("Rb1")->click();
            d->findChild<QPushButton*>("SbOk")->click();
        });
        f.w().Action("Trovapas")->trigger();
        QCOMPARE(seen, QString("FrmRicerca"));
        // One extra node as before, now holding 1 hit where the quick search had 3.
        QCOMPARE(f.w().GroupTree()->topLevelItemCount(), groupNodes + 1);
        QCOMPARE(lastTreeNode(f.w()), QString("Risultato ricerca: 1 record"));
        QCOMPARE(listedIdentifiers(f.w()), QStringList{"Conto Lavoro"});
        // The same command is off when no row is selected, so this shows that the new list has a
        // selected row.
        QVERIFY(f.w().Action("Analipas")->isEnabled());
    }

    // Each command opens its window, from the menu and from its tool button.
    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("Trovapas") << "Trovapas" << false << "FrmRicerca";
        QTest::newRow("Tb16") << "Tb16" << true << "FrmRicerca";
        QTest::newRow("Crealfa") << "Crealfa" << false << "FrmAlfa";
        QTest::newRow("Tb22") << "Tb22" << true << "FrmAlfa";
        QTest::newRow("Riepilog") << "Riepilog" << false << "FrmScheda";
        QTest::newRow("Tb12") << "Tb12" << true << "FrmScheda";
        QTest::newRow("Sicarc") << "Sicarc" << false << "FrmGlobal";
        QTest::newRow("Tb19") << "Tb19" << true << "FrmGlobal";
        QTest::newRow("Analipas") << "Analipas" << false << "FrmAnalizza";
        QTest::newRow("Tb20") << "Tb20" << true << "FrmAnalizza";
    }

    void commandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(bool, button);
        QFETCH(QString, window);
        Fixture f;
        f.newCard(kThreeAccounts);
        QString seen;
        // Without an action the handler notes the window's name and dismisses it, which lets the
        // command return.
        noteModal(seen);
        if (button)
            f.w().ToolButton(command)->click();
        else
            f.w().Action(command)->trigger();
        QCOMPARE(seen, window);
        // Back at zero after the window has closed. A depth left above zero would mean that an
        // opening had no matching end.
        QCOMPARE(f.w().ModalDepth(), 0);
    }

    // The alphabet window's generated alphabet is written back when it closes: the card is changed
    // and may be printed protected; its matrix report goes to the preview.
    void generatedAlphabetEnablesProtectedPrint()
    {
        Fixture f;
        f.newCard(kThreeAccounts);
        // Saving first gives a card without unsaved changes, so the change flag checked at the end
        // can come only from the alphabet window.
        f.saveAs();
        QVERIFY(!f.w().State().Lab_salvico);
        QVERIFY(!f.w().Action("Protetto")->isEnabled());
        QString seen;
        // Generates an alphabet, sends its matrix to the preview and closes the window. These
        // buttons are looked up inside the alphabet window; the Tb4 checked further down is the
        // main window's own button of that name.
        noteModal(seen, [](QWidget* d) {
            d->findChild<QToolButton*>("Tb1")->click();
            d->findChild<QToolButton*>("Tb4")->click();
            d->findChild<QPushButton*>("SbOk")->click();
        });
        f.w().Action("Crealfa")->trigger();
        QCOMPARE(seen, QString("FrmAlfa"));
        QCOMPARE(f.preview->count, 1);
        QVERIFY2(f.preview->text.contains("MATRICE ALFABETO PERSONALE"), qPrintable(f.preview->text));
        QVERIFY(isCompleteAlphabet(f.w().Card().Listalfa));
        QVERIFY(f.w().State().Lab_salvico);
        QVERIFY(f.w().ToolButton("Tb4")->isEnabled());
        QVERIFY(f.w().Action("Protetto")->isEnabled());
        f.w().PopupActionBarEx1Popup();
        QVERIFY(f.popupItem("PopupActionBarEx1", "Inmodalitprotetta1")->isEnabled());
    }

    // The print commands show their report in the preview: the card in clear or through the alphabet,
    // the group's list through the pop-up's own items.
    void printsGoToThePreview_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("protectedPrint");
        // An empty menu name means an action of the main window; otherwise the command is looked
        // up in that pop-up menu.
        QTest::newRow("card in clear") << ""
                                       << "Inchiaro" << false;
        QTest::newRow("card protected") << ""
                                        << "Protetto" << true;
        QTest::newRow("group in clear") << "PopupActionBarEx1"
                                        << "In1" << false;
        QTest::newRow("group protected") << "PopupActionBarEx1"
                                         << "Inmodalitprotetta1" << true;
    }

    void printsGoToThePreview()
    {
        QFETCH(QString, menu);
        QFETCH(QString, command);
        QFETCH(bool, protectedPrint);
        Fixture f;
        f.newCard(kThreeAccounts);
        f.w().Card().Listalfa = fixtureAlphabet();
        f.w().Session().MarkChanged();
        QAction* act = f.w().Action(command);
        if (!menu.isEmpty()) {
            // Must run before the item is used, because it brings the item's enabled state up to
            // date with the new alphabet.
            f.w().PopupActionBarEx1Popup();
            act = f.popupItem(qPrintable(menu), qPrintable(command));
        }
        QVERIFY(act->isEnabled());
        act->trigger();
        QCOMPARE(f.preview->count, 1);
        for (const char* heading : {"IDENTIFICATIVI", "SITO WEB", "USERNAME", "PASSWORD"})
            QVERIFY2(f.preview->text.contains(QLatin1String(heading)), heading);
        for (const auto& [identifier, password] : kThreeAccounts) {
            QVERIFY2(f.preview->text.contains(identifier), qPrintable(identifier));
            const QString clear = QString::fromLatin1(password);
            // The clear password must be present in a clear print and absent from a protected one,
            // where its substituted form is required instead. Identifiers are expected in plain
            // text in both.
            QCOMPARE(f.preview->text.contains(clear), !protectedPrint);
            if (protectedPrint)
                QVERIFY2(f.preview->text.contains(fixtureProtected(clear)), qPrintable(fixtureProtected(clear)));
        }
    }

    // After a print that really printed, option line 36 empties the clipboard; a print with the option
    // off, or a preview closed without printing, leaves it as it was.
    void afterPrintClipboardRule_data()
    {
        QTest::addColumn<bool>("line36");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("printed, option on") << true << true << true;
        QTest::newRow("printed, option off") << false << true << false;
        QTest::newRow("cancelled, option on") << true << false << false;
    }

    void afterPrintClipboardRule()
    {
        QFETCH(bool, line36);
        QFETCH(bool, print);
        QFETCH(bool, cleared);
        // The folder, the script and the clipboard are declared before the fixture, so they
        // outlive the window that uses them.
        QTemporaryDir out;
        PreviewScript script{out.filePath("report.pdf"), print ? PreviewAction::Print : PreviewAction::Cancel};
        FakeClipboard clipboard;
        Fixture f(script.runner(), &clipboard);
        f.newCard(kThreeAccounts);
        f.w().State().Lab_print = line36;
        // Planted after the card is set up, so any clearing seen at the end comes from the print
        // command.
        clipboard.content = QStringLiteral("copiata prima");
        f.w().Action("Inchiaro")->trigger();
        QCOMPARE(script.runs, 1);
        // The PDF shows whether the script really printed, which keeps the cancelled case apart
        // from a print that had no effect on the clipboard.
        QCOMPARE(QFile::exists(script.pdf), print);
        QCOMPARE(clipboard.content.isEmpty(), cleared);
    }

    // The card keeps the alphabet it was saved with: after a first save, a reopening and a later save
    // the stored copy is the card's, so the alphabet window can restore it.
    void alphabetKeptWithTheCard()
    {
        Fixture f;
        f.newCard(kThreeAccounts);
        f.w().Card().Listalfa = fixtureAlphabet();
        f.w().Session().MarkChanged();
        // Listalfa is the alphabet in use and Lista_alfa the stored copy. The copy is empty until
        // the first save fills it.
        QVERIFY(f.w().Card().Lista_alfa.isEmpty());
        f.saveAs();
        QCOMPARE(f.w().Card().Lista_alfa, fixtureAlphabet());

        f.reopen();
        QVERIFY(!f.w().IsCovered());
        QCOMPARE(f.w().Card().Listalfa, fixtureAlphabet());
        QCOMPARE(f.w().Card().Lista_alfa, fixtureAlphabet());
        QVERIFY(f.w().Action("Protetto")->isEnabled());
        QVERIFY(!f.w().State().Lab_salvico);

        // An unsaved change of the alphabet: the window restores the card's copy, and the card keeps
        // its save question.
        QStringList edited = fixtureAlphabet();
        // The entry for B loses its substitute, so the alphabet in use now differs from the stored
        // copy.
        edited[1] = QStringLiteral("B");
        f.w().Card().Listalfa = edited;
        f.w().Session().MarkChanged();
        bool restoreEnabled = false;
        QString seen;
        noteModal(seen, [&restoreEnabled](QWidget* d) {
            auto* restore = d->findChild<QToolButton*>("Tb2");
            restoreEnabled = restore->isEnabled();
            restore->click();
            d->findChild<QPushButton*>("SbOk")->click();
        });
        f.w().Action("Crealfa")->trigger();
        QCOMPARE(seen, QString("FrmAlfa"));
        QVERIFY(restoreEnabled);
        QCOMPARE(f.w().Card().Listalfa, fixtureAlphabet());
        // The restored alphabet equals the stored one again, yet the card still counts as changed
        // and can be saved.
        QVERIFY(f.w().State().Lab_salvico);
        QVERIFY(f.w().ToolButton("Tb4")->isEnabled());

        // A new alphabet saved with "Salva scheda" becomes the stored copy.
        QStringList other = fixtureAlphabet();
        other[0] = QStringLiteral("A!");
        f.w().Card().Listalfa = other;
        f.w().Session().MarkChanged();
        // The card already has a file and a key, so no dialog handler is armed for this save.
        f.w().Action("Salvscheda")->trigger();
        QVERIFY(!f.w().State().Lab_salvico);
        QCOMPARE(f.w().Card().Lista_alfa, other);
        f.reopen();
        // Read after reopening, so the new alphabet has gone through the file and not just stayed
        // in memory.
        QCOMPARE(f.w().Card().Lista_alfa, other);
    }
};

QTEST_MAIN(TestRecordToolsWiring)
#include "TestRecordToolsWiring.moc"
