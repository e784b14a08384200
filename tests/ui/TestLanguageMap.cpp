#include "ui/LanguageMap.h"

#include "appdata/LanguageFakes.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace tarvonel;
using K = LanguageTargetKind;

namespace {

// A stand-in for the main window, built from the map's own names; every built text says which
// object it belongs to, so a target the map never reaches keeps it.
std::unique_ptr<QWidget> buildMainWindow()
{
    // The root owns all that is made below, directly or through the menu bar and the tab widget,
    // so dropping the returned pointer frees the whole window.
    auto root = std::make_unique<QWidget>();
    auto* bar = new QMenuBar(root.get());
    QTabWidget* tabs = nullptr;
    QStringList made;
    for (const LanguageMapEntry& entry : LanguageMap()) {
        const QString name = QLatin1String(entry.target);
        // A target can stand in several entries, as Nuovascheda does with a text and a shortcut.
        // The first entry decides the class of the object. Building it again would leave two
        // objects of one name, and findChild() would return just one of them.
        if (made.contains(name))
            continue;
        made.append(name);
        const QString built = QStringLiteral("built-") + name;
        QObject* object = nullptr;
        switch (entry.kind) {
        case K::MenuTitle:
            object = bar->addMenu(built);
            break;
        // Both kinds need an action, so it doesn't matter which entry of a target comes first. No
        // shortcut is set here, so one that is read later was set by ApplyLanguage.
        case K::ActionText:
        case K::Shortcut:
            object = new QAction(built, root.get());
            break;
        case K::Caption:
            // Names beginning with Sb become push buttons and the others labels, so captions are
            // written to two different widget classes.
            if (name.startsWith(QStringLiteral("Sb"))) {
                object = new QPushButton(built, root.get());
            } else {
                auto* label = new QLabel(built, root.get());
                // Labels start as rich text, so the PlainText check in packReachesEveryTarget()
                // passes only if relabelling has changed the format.
                label->setTextFormat(Qt::RichText);
                object = label;
            }
            break;
        // Hint targets start with empty tips. A tip found later was therefore written by
        // ApplyLanguage, whichever of the three widget classes holds it.
        case K::Hint:
            if (name.startsWith(QStringLiteral("Shape")))
                object = new QFrame(root.get());
            else if (name == QStringLiteral("Radiog"))
                object = new QGroupBox(root.get());
            else
                object = new QToolButton(root.get());
            break;
        case K::ColumnTitle: {
            auto* list = new QTreeWidget(root.get());
            // Seven known titles, so a test can see that columns 0 and 6 keep "c0" and "c6" while
            // the ones between them change.
            list->setHeaderLabels({"c0", "c1", "c2", "c3", "c4", "c5", "c6"});
            object = list;
            break;
        }
        case K::TabCaption:
            // The tab widget is made at the first tab entry, and TabSheet1 is put in by hand ahead
            // of that entry's page, at index 0. This gives the tests a page whose caption has to
            // survive relabelling.
            if (!tabs) {
                tabs = new QTabWidget(root.get());
                tabs->setObjectName(QStringLiteral("PageControl1"));
                auto* first = new QWidget;
                first->setObjectName(QStringLiteral("TabSheet1"));
                tabs->addTab(first, QStringLiteral("built-TabSheet1"));
            }
            // The page needs no parent here, because addTab() takes it over.
            object = new QWidget;
            tabs->addTab(static_cast<QWidget*>(object), built);
            break;
        }
        // Naming comes last, for whichever object was made, since this name is what the lookups go
        // by. A new kind needs its own case above, or object would still be null here.
        object->setObjectName(name);
    }
    return root;
}

// What a row of a test table reads: "text", "toolTip", "statusTip", "shortcut", "tab" or
// "columnN".
QString aspectOf(QObject* root, const QString& target, const QString& aspect)
{
    // The search covers all levels, so it also finds pages inside the tab widget. An unknown name
    // gives "<missing>", which makes the comparison fail with a readable value.
    QObject* object = root->findChild<QObject*>(target);
    if (!object)
        return QStringLiteral("<missing>");
    if (aspect == QStringLiteral("text"))
        return CaptionOf(object);
    // Reading the tips as Qt properties works for actions and widgets alike, which have no common
    // base class with these getters.
    if (aspect == QStringLiteral("toolTip") || aspect == QStringLiteral("statusTip"))
        return object->property(aspect.toLatin1().constData()).toString();
    // The branches for shortcut, tab and column use the cast result unchecked. A row must pair
    // them with an action, a page of PageControl1 or a tree widget.
    if (aspect == QStringLiteral("shortcut"))
        return qobject_cast<QAction*>(object)->shortcut().toString(QKeySequence::PortableText);
    if (aspect == QStringLiteral("tab")) {
        auto* page = qobject_cast<QWidget*>(object);
        auto* tabs = root->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        return tabs->tabText(tabs->indexOf(page));
    }
    // The number follows the six letters of "column", so "column5" reads header column 5.
    if (aspect.startsWith(QStringLiteral("column")))
        return qobject_cast<QTreeWidget*>(object)->headerItem()->text(aspect.mid(6).toInt());
    return QStringLiteral("<bad aspect>");
}

// The text Qt shows for a tool tip: it renders one that looks like markup as rich text.
QString shownToolTip(const QString& tip)
{
    // Qt makes this same test before it shows a tool tip, so text that passes as plain is shown
    // character by character.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    // toPlainText() gives line separators back as \n and no-break spaces as blanks, so the result
    // can be compared directly with the text that was meant to be seen.
    return document.toPlainText();
}

// Picks the aspect that an entry's kind writes to, so a loop over the map can check each entry
// without a table of its own.
QString aspectOfEntry(QObject* root, const LanguageMapEntry& entry)
{
    switch (entry.kind) {
    // The status tip is read because it holds the long part of a hint, or the whole hint when
    // there is no bar. The tool tip holds the short part, which may be empty, as for Shape1.
    case K::Hint:
        return aspectOf(root, QLatin1String(entry.target), QStringLiteral("statusTip"));
    case K::ColumnTitle:
        return aspectOf(root, QLatin1String(entry.target), QStringLiteral("column%1").arg(entry.column));
    case K::TabCaption:
        return aspectOf(root, QLatin1String(entry.target), QStringLiteral("tab"));
    case K::Shortcut:
        return aspectOf(root, QLatin1String(entry.target), QStringLiteral("shortcut"));
    // Menu titles, action texts and captions are all read through CaptionOf().
    default:
        return aspectOf(root, QLatin1String(entry.target), QStringLiteral("text"));
    }
}

} // namespace

// Test class for the language map. Its message boxes and table are members, reset by init(), while
// each test makes its own window, so no relabelled text passes from one data row to the next.
class TestLanguageMap : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row. Without it,
    // boxes recorded by one row would be counted in the next, and a table would start with the
    // former pack's lines.
    void init()
    {
        m_boxes.shown.clear();
        m_table = LanguageTable();
    }
    void packRelabels_data();
    void packRelabels();
    void packReachesEveryTarget();
    void switchBackRestoresItalian_data();
    void switchBackRestoresItalian();
    void welcomeLabelsWaitWhileCardOpen();
    void shortPackRelabelsNothing();
    void unreadablePackResetsFirstMenuAndReports();
    void buttonBoundToActionKeepsItsHint();
    void packToolTipsShowAsText_data();
    void packToolTipsShowAsText();
    void plainToolTip_data();
    void plainToolTip();
    void parseShortcutText_data();
    void parseShortcutText();
    void missingTargetsAreReported();
    void statusTexts_data();
    void statusTexts();

private:
    testing::FakeMessageBoxes m_boxes;
    LanguageTable m_table;
    // Names the pack first, because ApplyLanguage takes the wanted language from the table. The
    // name may differ afterwards: a pack that is refused leaves "Italiano" there, so tests compare
    // m_table.name() to learn whether the pack was taken.
    void applyPack(QObject* root, const QString& name, bool cardOpen = false)
    {
        m_table.setName(name);
        ApplyLanguage(m_table, testing::languageFixtureDir(), root, cardOpen, m_boxes);
    }
};

// Rows for the Relabel pack. A marker such as "L5 è" names the pack line by its number, and its
// accented letter shows that text outside ASCII gets through unharmed.
void TestLanguageMap::packRelabels_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first menu") << "MenuFile"
                                << "text"
                                << "L0 è";
    QTest::newRow("menu item") << "Nuovascheda"
                               << "text"
                               << "L5 è";
    QTest::newRow("recent-cards submenu") << "MenuFileRecenti"
                                          << "text"
                                          << "L7 è";
    QTest::newRow("hidden item") << "Analisischeda"
                                 << "text"
                                 << "L41 è";
    // A hint without a bar has no separate parts, so the same text goes to both the tool tip and
    // the status tip.
    QTest::newRow("hint without bar: tool tip") << "Tb1"
                                                << "toolTip"
                                                << "L59 è";
    QTest::newRow("hint without bar: status tip") << "Tb1"
                                                  << "statusTip"
                                                  << "L59 è";
    QTest::newRow("Tb38 takes line 93") << "Tb38"
                                        << "toolTip"
                                        << "L93 è";
    QTest::newRow("Tb37 takes line 94") << "Tb37"
                                        << "toolTip"
                                        << "L94 è";
    QTest::newRow("column 0 keeps its title") << "Lv_pas"
                                              << "column0"
                                              << "c0";
    QTest::newRow("column 1") << "Lv_pas"
                              << "column1"
                              << "L95 è";
    // Columns 2 to 4 are turned to upper case, and the accent goes along: "L585 è" becomes "L585
    // È". Columns 1 and 5 keep the case of the pack.
    QTest::newRow("column 2 upper case") << "Lv_pas"
                                         << "column2"
                                         << "L585 È";
    QTest::newRow("column 3 upper case") << "Lv_pas"
                                         << "column3"
                                         << "L586 È";
    QTest::newRow("column 4 upper case") << "Lv_pas"
                                         << "column4"
                                         << "L587 È";
    QTest::newRow("column 5") << "Lv_pas"
                              << "column5"
                              << "L97 è";
    QTest::newRow("column 6 keeps its title") << "Lv_pas"
                                              << "column6"
                                              << "c6";
    QTest::newRow("page 1 keeps its caption") << "TabSheet1"
                                              << "tab"
                                              << "built-TabSheet1";
    QTest::newRow("page 2") << "TabSheet2"
                            << "tab"
                            << "L98 è";
    QTest::newRow("SbAg is & and line 111") << "SbAg"
                                            << "text"
                                            << "&L111 è";
    QTest::newRow("SbAg hint") << "SbAg"
                               << "toolTip"
                               << "L116 è";
    QTest::newRow("description label") << "Lab_diz"
                                       << "text"
                                       << "L110 è";
    // An empty result counts as a translation. It replaces the built text and doesn't fall back to
    // it or to the Italian one.
    QTest::newRow("empty line gives empty text") << "Label25"
                                                 << "text"
                                                 << "";
    QTest::newRow("line read twice") << "Label19"
                                     << "text"
                                     << "";
    QTest::newRow("Label20 of the generator page") << "Label20"
                                                   << "text"
                                                   << "L114 è";
    QTest::newRow("both work-area panels") << "Shape3"
                                           << "statusTip"
                                           << "L117 è";
    // This item reads Italian even under a pack. The expected text isn't the built one either, so
    // it has been written by ApplyLanguage.
    QTest::newRow("group pop-up stays Italian") << "Creanuovogruppo1"
                                                << "text"
                                                << "Crea nuovo &gruppo...";
    QTest::newRow("shortcut with two modifiers") << "Nuovascheda"
                                                 << "shortcut"
                                                 << "Ctrl+Shift+F3";
    // Rows such as this one compare Qt's portable form, which has its own spelling and modifier
    // order, rather than the spelling in the pack.
    QTest::newRow("shortcut in lower case") << "Aprischeda"
                                            << "shortcut"
                                            << "Ctrl+Alt+Del";
    QTest::newRow("named key") << "Chiudischeda"
                               << "shortcut"
                               << "Alt+Space";
    QTest::newRow("key alone") << "Salvscheda"
                               << "shortcut"
                               << "F12";
    QTest::newRow("three modifiers") << "Salvaconnome"
                                     << "shortcut"
                                     << "Ctrl+Alt+Shift+PgDown";
    QTest::newRow("digit") << "FileExit1"
                           << "shortcut"
                           << "Ctrl+9";
    QTest::newRow("Enter") << "Gruppo"
                           << "shortcut"
                           << "Ctrl+Return";
    QTest::newRow("Ins") << "Sottogruppo"
                         << "shortcut"
                         << "Shift+Ins";
    QTest::newRow("BkSp") << "Modipasw"
                          << "shortcut"
                          << "Alt+Backspace";
    QTest::newRow("last valid line") << "Userclipbo"
                                     << "shortcut"
                                     << "Ctrl+F1";
    // A line that can't be parsed clears the shortcut and doesn't keep the fixed Italian one,
    // which is Ctrl+B for this item.
    QTest::newRow("bad shortcut line leaves none") << "Pulclipbo"
                                                   << "shortcut"
                                                   << "";
}

// Builds a new window for each row and checks one aspect of one object after the whole pack has
// been applied.
void TestLanguageMap::packRelabels()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, target);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);

    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Relabel"));
    // Checked before the aspect: a refused pack would have left "Italiano" here, which tells a
    // fixture that failed to load from a wrong mapping.
    QCOMPARE(m_table.name(), QStringLiteral("Relabel"));
    QCOMPARE(aspectOf(root.get(), target, aspect), expected);
}

// Goes through the whole map instead of chosen rows, so a new entry is checked without adding a
// row. Its expected value comes from the entry's own line number.
void TestLanguageMap::packReachesEveryTarget()
{
    REQUIRE_FIXTURE_KEY();
    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Relabel"));
    QVERIFY(m_boxes.shown.isEmpty());

    for (const LanguageMapEntry& entry : LanguageMap()) {
        const QString value = aspectOfEntry(root.get(), entry);
        if (entry.line < 0 || entry.line == 113)
            continue;
        if (entry.kind == K::Shortcut) {
            QVERIFY2(entry.line == 668 || !value.isEmpty(), entry.target);
            continue;
        }
        // A part match is enough because the value may carry more than the marker, such as the &
        // of "&L111 è" or the capital accent of "L585 È".
        QVERIFY2(value.contains(QStringLiteral("L%1").arg(entry.line)),
                 qPrintable(QStringLiteral("%1 line %2: %3").arg(entry.target).arg(entry.line).arg(value)));
    }
    // Pack texts must be shown as they stand. The labels were built as rich text, so each of them
    // has to have been switched over.
    for (QLabel* label : root->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// The expected Italian texts come from the code and not from the window, whose texts began with
// "built-".
void TestLanguageMap::switchBackRestoresItalian_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first menu") << "MenuFile"
                                << "text"
                                << "&File";
    QTest::newRow("item text differs from the built one") << "Nascondi"
                                                          << "text"
                                                          << "S&ostiusci password";
    QTest::newRow("exit item") << "FileExit1"
                               << "text"
                               << "Chiudi s&essione";
    QTest::newRow("submenu") << "MenuVisualizzaPassword"
                             << "text"
                             << "Visualizza password";
    // The trailing blank belongs to the Italian text, so trimming it would break this row.
    QTest::newRow("hint short part keeps its blank") << "Tb1"
                                                     << "toolTip"
                                                     << "Nuova scheda ";
    QTest::newRow("hint long part") << "Tb1"
                                    << "statusTip"
                                    << "Crea una nuova scheda con i parametri di default";
    // Shape1 has a long part only. Its tool tip has to be empty, not a copy of the status tip.
    QTest::newRow("hint with empty short part") << "Shape1"
                                                << "toolTip"
                                                << "";
    QTest::newRow("hint long part only") << "Shape1"
                                         << "statusTip"
                                         << "Premere F1 per ottenere la guida";
    QTest::newRow("Tb37") << "Tb37"
                          << "toolTip"
                          << "Iniziare con tarvonel";
    QTest::newRow("Tb38") << "Tb38"
                          << "toolTip"
                          << "Sito web";
    QTest::newRow("column 2") << "Lv_pas"
                              << "column2"
                              << "SITO WEB";
    QTest::newRow("column 5") << "Lv_pas"
                              << "column5"
                              << "DATA E ORA";
    QTest::newRow("page 3") << "TabSheet3"
                            << "tab"
                            << "Dizionari";
    QTest::newRow("SbAg") << "SbAg"
                          << "text"
                          << "&Aggiorna";
    QTest::newRow("tip label keeps two blanks") << "Lab_tip"
                                                << "text"
                                                << "  Suggerimento del giorno: sapevi che...";
    QTest::newRow("two-line label") << "Label32"
                                    << "text"
                                    << "Organizza\npreferiti";
    // Lab_diz goes back to what it showed before the pack, not to a fixed text. The first switch
    // overwrote it with "L110 è", so the former text has to be kept somewhere for the second.
    QTest::newRow("description gets its built text back") << "Lab_diz"
                                                          << "text"
                                                          << "built-Lab_diz";
    QTest::newRow("welcome label") << "Label3"
                                   << "text"
                                   << "Cifratura e compressione dei file, immagini e film";
    QTest::newRow("fixed shortcut") << "Nuovascheda"
                                    << "shortcut"
                                    << "Ctrl+N";
    // Relabel left this action without a shortcut, so Ctrl+B can't simply have survived. It has to
    // be set anew.
    QTest::newRow("fixed shortcut lost to a bad line") << "Pulclipbo"
                                                       << "shortcut"
                                                       << "Ctrl+B";
    QTest::newRow("fixed shortcut with two modifiers") << "Chiudischeda"
                                                       << "shortcut"
                                                       << "Ctrl+Alt+C";
}

// Applies two languages in turn to the same window and table. The pack must come first, or texts
// that ApplyLanguage doesn't touch would look restored.
void TestLanguageMap::switchBackRestoresItalian()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, target);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);

    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Relabel"));
    applyPack(root.get(), QStringLiteral("Italiano"));
    QCOMPARE(m_table.name(), QStringLiteral("Italiano"));
    QCOMPARE(aspectOf(root.get(), target, aspect), expected);
}

// With a card open, Label2 to Label4 must keep their text while the rest is relabelled. Label10
// proves that the pack was applied and that the three weren't spared by a refused pack.
void TestLanguageMap::welcomeLabelsWaitWhileCardOpen()
{
    REQUIRE_FIXTURE_KEY();
    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Relabel"), true);
    for (const char* name : {"Label2", "Label3", "Label4"})
        QCOMPARE(aspectOf(root.get(), QLatin1String(name), QStringLiteral("text")), QStringLiteral("built-") + name);
    QCOMPARE(aspectOf(root.get(), QStringLiteral("Label10"), QStringLiteral("text")), QStringLiteral("L103 è"));
}

// A pack that is too short is refused silently: no box is shown, and the window keeps even its
// built texts. The Italian shortcuts aren't set either, so Nuovascheda has none instead of Ctrl+N.
void TestLanguageMap::shortPackRelabelsNothing()
{
    REQUIRE_FIXTURE_KEY();
    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Short669"));
    QCOMPARE(m_table.name(), QStringLiteral("Italiano"));
    QCOMPARE(m_table.size(), 0);
    QVERIFY(m_boxes.shown.isEmpty());
    QCOMPARE(aspectOf(root.get(), QStringLiteral("Nuovascheda"), QStringLiteral("text")),
             QStringLiteral("built-Nuovascheda"));
    QCOMPARE(aspectOf(root.get(), QStringLiteral("Nuovascheda"), QStringLiteral("shortcut")), QString());
}

// A pack that can't be read, unlike a short one, is reported and resets the first menu title. The
// other texts stay in the language applied before it.
void TestLanguageMap::unreadablePackResetsFirstMenuAndReports()
{
    REQUIRE_FIXTURE_KEY();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // ApplyLanguage gets one folder for its packs, so Relabel is copied next to the oversized
    // file. The temporary folder removes both at the end.
    QVERIFY(QFile::copy(testing::languageFixtureDir() + QStringLiteral("/Relabel.pkg"), dir.filePath("Relabel.pkg")));
    QFile big(dir.filePath(QStringLiteral("Big.pkg")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that has to be refused. The content plays no
    // part in this check.
    QVERIFY(big.resize(LanguageTable::kMaximumPackBytes + 1));
    big.close();

    const auto root = buildMainWindow();
    // Relabel goes in first so that the two outcomes differ later: MenuFile returns to "&File",
    // while MenuAiuto still shows "L4 è".
    m_table.setName(QStringLiteral("Relabel"));
    ApplyLanguage(m_table, dir.path(), root.get(), false, m_boxes);
    m_table.setName(QStringLiteral("Big"));
    ApplyLanguage(m_table, dir.path(), root.get(), false, m_boxes);

    // A single box also proves that the first, valid pack raised none.
    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.shown.at(0).type, MessageType::Plain);
    QCOMPARE(m_boxes.shown.at(0).text, QStringLiteral("Attenzione: Tarvonel ha trovato errori nel file Big.pkg"));
    QCOMPARE(m_table.name(), QStringLiteral("Italiano"));
    QCOMPARE(m_table.size(), 0);
    QCOMPARE(aspectOf(root.get(), QStringLiteral("MenuFile"), QStringLiteral("text")), QStringLiteral("&File"));
    QCOMPARE(aspectOf(root.get(), QStringLiteral("MenuAiuto"), QStringLiteral("text")), QStringLiteral("L4 è"));
}

// A tool button copies the tips of its default action whenever that action changes, so a hint
// written to the button alone would be lost. The window holds just two targets, which also runs
// ApplyLanguage with the others absent.
void TestLanguageMap::buttonBoundToActionKeepsItsHint()
{
    REQUIRE_FIXTURE_KEY();
    QWidget root;
    auto* action = new QAction(QStringLiteral("built"), &root);
    action->setObjectName(QStringLiteral("Nuovascheda"));
    auto* button = new QToolButton(&root);
    button->setObjectName(QStringLiteral("Tb1"));
    button->setDefaultAction(action);

    applyPack(&root, QStringLiteral("Relabel"));
    // Any change of the action (enabling it, its text) makes the button copy the action's tips.
    action->setEnabled(false);
    QCOMPARE(button->toolTip(), QStringLiteral("L59 è"));
    QCOMPARE(button->statusTip(), QStringLiteral("L59 è"));
}

// Tool tips are compared as the user sees them and status tips as stored, because only a tool tip
// can be taken for rich text.
void TestLanguageMap::packToolTipsShowAsText_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");

    QTest::newRow("hint without bar") << "Tb1"
                                      << "<b>x</b>"
                                      << "<b>x</b>";
    QTest::newRow("short and long part, blanks and ampersand") << "Tb2"
                                                               << "<i>a  b</i> & c"
                                                               << "<u>z</u>";
}

void TestLanguageMap::packToolTipsShowAsText()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, target);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);

    const auto root = buildMainWindow();
    applyPack(root.get(), QStringLiteral("Markup"));
    QCOMPARE(m_table.name(), QStringLiteral("Markup"));
    QCOMPARE(shownToolTip(aspectOf(root.get(), target, QStringLiteral("toolTip"))), toolTip);
    // The status bar shows its text as it is.
    QCOMPARE(aspectOf(root.get(), target, QStringLiteral("statusTip")), statusTip);
}

// The rows marked true must come back untouched, since Qt already shows them as plain text. "a
// &lt; b" has no tag, but its entity would be shown as "<" if it weren't escaped.
void TestLanguageMap::plainToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("plain text stays as it is") << "Chiudi" << true;
    QTest::newRow("plain text with a line break") << "Premere Esc\nDigitare" << true;
    QTest::newRow("entity") << "a &lt; b" << false;
    QTest::newRow("tag") << "<b>x</b>" << false;
    // Two blanks and a line break would both shrink to one blank in HTML, so they need more than
    // escaped brackets to survive.
    QTest::newRow("tags over two lines") << "<i>Premere</i>  Esc\n<u>Digitare</u> & co" << false;
}

void TestLanguageMap::plainToolTip()
{
    QFETCH(QString, text);
    QFETCH(bool, unchanged);

    const QString tip = tarvonel::PlainToolTip(text);
    // For "<b>x</b>", the user must read exactly these characters and not a bold x.
    QCOMPARE(shownToolTip(tip), text);
    // A false row claims nothing about the form of the tip, only about how it is shown.
    if (unchanged)
        QCOMPARE(tip, text);
}

// An empty expected value means that the text is refused as a whole, with no part of it kept.
void TestLanguageMap::parseShortcutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Ctrl and letter") << "Ctrl+N"
                                     << "Ctrl+N";
    QTest::newRow("modifiers in any order") << "Shift+Ctrl+F3"
                                            << "Ctrl+Shift+F3";
    QTest::newRow("any case") << "ALT+f4"
                              << "Alt+F4";
    // A repeated modifier does no harm, whereas a second key, as in "Ctrl+N+M", makes the text
    // invalid.
    QTest::newRow("repeated modifier") << "Shift+Shift+A"
                                       << "Shift+A";
    QTest::newRow("key without modifier") << "Ins"
                                          << "Ins";
    QTest::newRow("highest function key") << "F24"
                                          << "F24";
    QTest::newRow("PgUp") << "Ctrl+PgUp"
                          << "Ctrl+PgUp";
    QTest::newRow("Esc") << "Esc"
                         << "Esc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("modifier alone") << "Ctrl+"
                                    << "";
    QTest::newRow("unknown key name") << "Ctrl+Nope"
                                      << "";
    QTest::newRow("two keys") << "Ctrl+N+M"
                              << "";
    QTest::newRow("unknown modifier") << "Meta+A"
                                      << "";
    // Blanks aren't trimmed, neither at the start nor around the plus sign.
    QTest::newRow("leading blank") << " Ctrl+A"
                                   << "";
    QTest::newRow("blanks around plus") << "Ctrl + A"
                                        << "";
    // Function keys run from F1 to F24 without a leading zero. F0, F25 and F01 lie just outside
    // this rule.
    QTest::newRow("F0") << "F0"
                        << "";
    QTest::newRow("F25") << "F25"
                         << "";
    QTest::newRow("leading zero") << "F01"
                                  << "";
    QTest::newRow("accented letter") << "Ctrl+é"
                                     << "";
    // Qt's own parser would read this as two key presses in a row, while only a single one is
    // accepted here.
    QTest::newRow("Qt's own list form") << "Ctrl+A, Ctrl+B"
                                        << "";
}

void TestLanguageMap::parseShortcutText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(tarvonel::ParseShortcutText(text).toString(QKeySequence::PortableText), expected);
}

// Needs no pack, only object names. An empty window must report the whole target list in the same
// order, and a complete one nothing.
void TestLanguageMap::missingTargetsAreReported()
{
    QWidget empty;
    QCOMPARE(MissingLanguageTargets(&empty), LanguageMapTargets());

    const auto root = buildMainWindow();
    QVERIFY(MissingLanguageTargets(root.get()).isEmpty());
    // Deleting a child also takes it out of its parent, so the next search no longer finds it. The
    // lower-case name matters, as the lookup is case-sensitive.
    delete root->findChild<QObject*>(QStringLiteral("tb14"));
    QCOMPARE(MissingLanguageTargets(root.get()), QStringList{QStringLiteral("tb14")});
}

void TestLanguageMap::statusTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("count");

    QTest::newRow("Italian") << "Italiano"
                             << "Gruppo: Banca  Valutazione: 80 %  carattere: 12 % Analisi: Tutti  Acquisizione: FACILE"
                             << "Voci nella scheda: 3   Password: 7";
    QTest::newRow("pack") << "Relabel"
                          << "L179 èBancaL180 è80 % L181 è12 %L182 èTuttiL183 èFACILE"
                          << "L146 è3 L204 è: 7";
}

void TestLanguageMap::statusTexts()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, language);
    QFETCH(QString, record);
    QFETCH(QString, count);

    LanguageTable table;
    // Both rows load Relabel and set the wanted language afterwards. The Italian row so checks
    // that the name decides, even right after a pack was loaded.
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());
    table.setName(language);
    const RecordStatusFields fields{QStringLiteral("Banca"), QStringLiteral("80"), QStringLiteral("12"),
                                    QStringLiteral("Tutti"), QStringLiteral("FACILE")};
    QCOMPARE(RecordStatusText(table, fields), record);
    QCOMPARE(CardCountText(table, 3, 7), count);
}

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
// Without it, the meta-object code wouldn't be linked.
QTEST_MAIN(TestLanguageMap)
#include "TestLanguageMap.moc"
