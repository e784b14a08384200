/*
 * Tests TDialogBase through two dialogs made for the purpose. Window logs its show and hide hooks
 * and serves the tests of language texts, modal state, busy state and claimed Esc; LaidOut nests
 * layouts, tabs and a stack, and serves the tests of reading order, Tab, the default button and
 * fields that Esc empties. The base finishes part of its work when the window shows, such as
 * taking tool buttons out of the focus order and choosing the default button, so some tests read
 * state before and after show(). Keys are sent only once the window is exposed or active.
 */
#include "appdata/LanguageFakes.h"

#include "appdata/LanguageTable.h"
#include "ui/DialogBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <array>

using namespace tarvonel;

namespace {

using P = TextProperty;
using F = LanguageTextForm;

// Every property and form once; lines 670 and 671 lie outside a 670-line pack.
constexpr WindowText kTexts[] = {
    {nullptr, 5, "Titolo...", P::WindowTitle, F::Ellipsis},
    {"Label1", 6, "Etichetta:", P::Caption, F::Colon},
    {"Label2", 7, " Spazio", P::Caption, F::LeadingBlank},
    {"Label3", 8, " Spazio:", P::Caption, F::BlankColon},
    {"Label4", 670, "Fuori tabella"},
    {"Label5", -1, "Sempre italiano"},
    {"Label6", 60, "Breve", P::Caption, F::ShortPart},
    {"Label7", 60, "Lunga", P::Caption, F::LongPart},
    {"Box1", 9, "Riquadro"},
    {"Edit1", 10, "|Suggerimento", P::Hint, F::DropFirst},
    {"Tool1", 11, "Attrezzo|Descrizione", P::ToolCaption},
    {"Combo1", 12, "Voce", P::ItemText, F::AsIs, 1},
    {"Combo1", 13, "Scegliere", P::Placeholder},
    {"Tree1", 14, "COLONNA", P::ColumnTitle, F::UpperCase, 1},
    {"Grid1", 15, "Cella", P::Cell, F::AsIs, 1, 0},
    {"Button1", 16, "&Pulsante", P::Caption, F::Ampersand},
};

// The three functions log "begin", "end" and the help number into calls. They hold this, so the
// log has to stay in place and outlive the window that was given its host; the tests declare it
// first.
struct HostLog
{
    QStringList calls;
    ModalHost host()
    {
        return {[this] { calls << "begin"; }, [this] { calls << "end"; },
                [this](int c) { calls << QString::number(c); }};
    }
};

// Its controls bear the object names that kTexts and the standard button texts look for, so
// renaming one here breaks the match.
class Window : public TDialogBase
{
public:
    Window(const LanguageTable& language, ModalHost host) : TDialogBase(language, std::move(host))
    {
        for (int i = 1; i <= 7; ++i)
            (new QLabel(this))->setObjectName(QStringLiteral("Label%1").arg(i));
        (new QGroupBox(this))->setObjectName(QStringLiteral("Box1"));
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("Edit1"));
        other = new QLineEdit(this);
        other->setObjectName(QStringLiteral("Edit2"));
        (new QToolButton(this))->setObjectName(QStringLiteral("Tool1"));
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Combo1"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        // addItems() makes the first item current, and a placeholder shows only while no item is,
        // so the choice is taken back. textsOfAnotherLanguage() checks that writing the texts
        // leaves it at -1.
        combo->setCurrentIndex(-1);
        auto* tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("Tree1"));
        tree->setHeaderLabels({QStringLiteral("c0"), QStringLiteral("c1")});
        auto* grid = new QTableWidget(1, 2, this);
        grid->setObjectName(QStringLiteral("Grid1"));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("old")));
        grid->item(0, 1)->setToolTip(QStringLiteral("old tip"));
        ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("Button1"));
        auto* close = new QPushButton(this);
        close->setObjectName(QStringLiteral("SbClose"));
        auto* help = new QPushButton(this);
        help->setObjectName(QStringLiteral("SbHelp"));
        // As the windows make them: no button is a default of its own.
        for (QPushButton* button : {ok, close, help})
            button->setAutoDefault(false);
        // The number goes on to the third function of the host and ends up as "7" in the log.
        connect(help, &QPushButton::clicked, this, [this] { ShowHelp(7); });
    }

    void setTexts()
    {
        ApplyTextTable(kTexts);
        ApplyStandardButtonTexts();
    }
    using TDialogBase::ClaimEscape;
    using TDialogBase::SetOkButton;
    using TDialogBase::Text;
    bool Busy() const override { return running; }

    QStringList hooks;
    bool running = false;
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;

protected:
    void FormShow() override
    {
        hooks << "FormShow";
        // The second call finds the modal state already begun and must not reach the host again;
        // EndModal() in FormHide() is doubled for the same check.
        BeginModal();
        BeginModal();
    }
    void FormHide() override
    {
        hooks << "FormHide";
        EndModal();
        EndModal();
    }
};

// A null parent is for widgets that a tab widget or stack takes over soon after; until then
// nothing owns them. Object names are what the order tests compare.
template <typename W> W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A dialog laid out as the windows are, its controls made in an order unlike the one they are read in:
// a tool row with a search field; two columns, a grid of fields in a group box at the left, a group box
// and a tab widget at the right; a stack of two steps; the button row; a chooser that no layout places,
// made first; and a window of its own inside it.
class LaidOut : public TDialogBase
{
public:
    LaidOut()
    {
        chooser = named<QTreeWidget>(this, "Chooser");
        chooser->hide();
        ok = named<QPushButton>(this, "SbOk");
        close = named<QPushButton>(this, "SbClose");
        generate = named<QPushButton>(this, "Generate");
        // A QPushButton in a QDialog is auto-default unless told otherwise, and would then compete
        // with SbOk for Enter.
        for (QPushButton* button : {ok, close, generate})
            button->setAutoDefault(false);

        auto* left = named<QGroupBox>(this, "Left");
        auto* site = named<QLineEdit>(left, "Site");
        auto* name = named<QLineEdit>(left, "Name");
        pick = named<QToolButton>(left, "Pick");
        auto* grid = new QGridLayout(left);
        // The cells are filled from the bottom up, Pick at row 2, Site at 1, Name at 0, so the
        // order made is the reverse of the order read. The two labels take no focus and do not
        // appear in it.
        grid->addWidget(pick, 2, 1);
        grid->addWidget(site, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Sito"), left), 1, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Nome"), left), 0, 0);

        auto* tabs = named<QTabWidget>(this, "Pages");
        auto* level = named<QSpinBox>(nullptr, "Level");
        auto* sound = named<QComboBox>(nullptr, "Sound");
        // The first page added becomes the current one, so Level is shown and Sound stays hidden
        // until its tab is chosen. The stack below treats StepOne and StepTwo alike.
        tabs->addTab(level, QStringLiteral("Uno"));
        tabs->addTab(sound, QStringLiteral("Due"));
        auto* right = named<QGroupBox>(this, "Right");
        auto* masked = named<QCheckBox>(right, "Masked");
        field = named<QLineEdit>(right, "Secret");
        auto* rightRows = new QVBoxLayout(right);
        rightRows->addWidget(field);
        rightRows->addWidget(masked);
        auto* rightColumn = new QVBoxLayout;
        rightColumn->addWidget(right);
        rightColumn->addWidget(tabs);

        auto* steps = named<QStackedWidget>(this, "Steps");
        steps->addWidget(named<QLineEdit>(nullptr, "StepOne"));
        steps->addWidget(named<QLineEdit>(nullptr, "StepTwo"));

        find = named<QLineEdit>(this, "Find");
        tools = {named<QToolButton>(this, "Tool1"), named<QToolButton>(this, "Tool2")};
        auto* toolRow = new QHBoxLayout;
        toolRow->addWidget(tools[0]);
        toolRow->addWidget(tools[1]);
        toolRow->addWidget(find);

        auto* inner = new QDialog(this);
        named<QLineEdit>(inner, "InnerEdit");

        auto* columns = new QHBoxLayout;
        // The left box is read to its end before the right column starts, although the two stand
        // side by side: Name, Site, Pick, then Secret.
        columns->addWidget(left);
        columns->addLayout(rightColumn);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(generate);
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(close);
        auto* top = new QVBoxLayout(this);
        top->addLayout(toolRow);
        top->addLayout(columns);
        top->addWidget(steps);
        top->addLayout(buttons);
        // Tool buttons lose their focus when the window shows; this call makes Pick the exception.
        KeepInTabChain(pick);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
    using TDialogBase::EmptyOnEscape;
    using TDialogBase::SetOkButton;

    QTreeWidget* chooser;
    QPushButton* ok;
    QPushButton* close;
    QPushButton* generate;
    QToolButton* pick;
    QLineEdit* field;
    QLineEdit* find;
    std::array<QToolButton*, 2> tools;
};

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList all;
    for (const QWidget* w : widgets)
        all << w->objectName();
    return all;
}

QString caption(const QWidget& window, const char* name)
{
    return CaptionOf(window.findChild<QObject*>(QLatin1String(name)));
}

QString relabel(int line)
{
    return QStringLiteral("L%1 \u00E8").arg(line);
}

} // namespace

// A Window takes its LanguageTable by reference, so a test declares the table first and it
// outlives the window. No window or table is shared between tests.
class TestDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void showAndHideRunTheHooksAndTheModalStateOnce();
    void spontaneousShowAndHideAreNotTheWindows();
    // Qt Test runs the slot ending in _data first and then the test of the same name once for each
    // row it added.
    void busyKeepsTheWindowOpen_data();
    void busyKeepsTheWindowOpen();
    void escapeInAClaimedFieldRunsItsAction();
    void okButtonTakesEnter();
    void textsInItalian();
    void textsOfAnotherLanguage();
    void hintPartsAreShownAsTheyStand();
    void readingOrderFollowsTheLayouts();
    void tabVisitsTheShownControlsInReadingOrder();
    void toolButtonsTakeNoFocus();
    void okIsTheDefaultButton();
    void enterOnAFocusedButtonClicksIt();
    void escapeInAFieldThatEmpties_data();
    void escapeInAFieldThatEmpties();
};

void TestDialogBase::showAndHideRunTheHooksAndTheModalStateOnce()
{
    HostLog log;
    LanguageTable italian;
    Window window(italian, log.host());
    window.show();
    // Help is clicked while the window is shown, so its "7" has to fall between "begin" and "end".
    window.findChild<QPushButton*>(QStringLiteral("SbHelp"))->click();
    window.hide();
    // The second round proves that hiding resets the modal state: "begin" is logged again, once.
    window.show();
    window.hide();
    QCOMPARE(window.hooks, (QStringList{"FormShow", "FormHide", "FormShow", "FormHide"}));
    QCOMPARE(log.calls, (QStringList{"begin", "7", "end", "begin", "end"}));
}

void TestDialogBase::spontaneousShowAndHideAreNotTheWindows()
{
    HostLog log;
    LanguageTable italian;
    Window window(italian, log.host());
    window.show();
    // A spontaneous event comes from the window system, for instance when a window is minimised or
    // restored. The dialog has not been left, so neither the hooks nor the host may hear of it.
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    // Sent as the window system sends it: sendEvent() would clear the mark.
    qApp->notify(&window, &hide);
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    qApp->notify(&window, &show);
    QCOMPARE(window.hooks, QStringList{"FormShow"});
    QCOMPARE(log.calls, QStringList{"begin"});
}

void TestDialogBase::busyKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("reject") << "reject";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close";
}

void TestDialogBase::busyKeepsTheWindowOpen()
{
    QFETCH(QString, leaveBy);
    LanguageTable italian;
    Window window(italian, {});
    // Three ways out of the dialog. The key goes to a plain field, which leaves Esc unhandled, so
    // it travels up to the dialog.
    const auto leave = [&] {
        if (leaveBy == QLatin1String("reject"))
            window.reject();
        else if (leaveBy == QLatin1String("Esc"))
            QTest::keyClick(window.other, Qt::Key_Escape);
        else
            window.close();
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.other->setFocus();
    window.running = true;
    leave();
    QVERIFY(window.isVisible());
    QCOMPARE(window.result(), 0);
    window.running = false;
    leave();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void TestDialogBase::escapeInAClaimedFieldRunsItsAction()
{
    LanguageTable italian;
    Window window(italian, {});
    int claimed = 0;
    // The action replaces the closing: it empties the field itself, and the dialog stays open.
    // EmptyOnEscape(), tested below, does the emptying on its own and steps aside for an empty
    // field.
    window.ClaimEscape(window.field, [&] {
        ++claimed;
        window.field->clear();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.field->setText(QStringLiteral("abc"));
    window.field->setFocus();
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(claimed, 1);
    QCOMPARE(window.field->text(), QString());
    QVERIFY(window.isVisible());
    // Other keys reach the field as always.
    QTest::keyClicks(window.field, QStringLiteral("xy"));
    QCOMPARE(window.field->text(), QStringLiteral("xy"));
    // Esc anywhere else closes the window.
    window.other->setFocus();
    QTest::keyClick(window.other, Qt::Key_Escape);
    QCOMPARE(claimed, 1);
    QVERIFY(!window.isVisible());
}

void TestDialogBase::okButtonTakesEnter()
{
    LanguageTable italian;
    Window window(italian, {});
    int clicks = 0;
    connect(window.ok, &QPushButton::clicked, &window, [&] { ++clicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.other->setFocus();
    QTest::keyClick(window.other, Qt::Key_Return);
    // No button here is called SbOk or is auto-default, so Enter has nothing to click until
    // SetOkButton() names one. That also works on a window already shown.
    QCOMPARE(clicks, 0);
    window.SetOkButton(window.ok);
    QTest::keyClick(window.other, Qt::Key_Return);
    QCOMPARE(clicks, 1);
}

void TestDialogBase::textsInItalian()
{
    LanguageTable italian;
    Window window(italian, {});
    window.setTexts();
    // Nothing is loaded, so the Italian of kTexts appears as written: the Ellipsis form adds no
    // second "..." to a text that has its own.
    QCOMPARE(window.windowTitle(), QStringLiteral("Titolo..."));
    QCOMPARE(caption(window, "Label1"), QStringLiteral("Etichetta:"));
    QCOMPARE(caption(window, "Label3"), QStringLiteral(" Spazio:"));
    QCOMPARE(caption(window, "Label6"), QStringLiteral("Breve"));
    QCOMPARE(caption(window, "Label7"), QStringLiteral("Lunga"));
    // The part before the bar is the tool tip and the part after it the status tip.
    // "|Suggerimento" has nothing before the bar, hence the empty tip.
    QCOMPARE(window.field->statusTip(), QStringLiteral("Suggerimento"));
    QCOMPARE(window.field->toolTip(), QString());
    QCOMPARE(caption(window, "Tool1"), QStringLiteral("Attrezzo"));
    QCOMPARE(window.findChild<QToolButton*>(QStringLiteral("Tool1"))->statusTip(), QStringLiteral("Descrizione"));
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    QCOMPARE(combo->itemText(0), QStringLiteral("a"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Voce"));
    QCOMPARE(combo->placeholderText(), QStringLiteral("Scegliere"));
    QCOMPARE(window.findChild<QTreeWidget*>(QStringLiteral("Tree1"))->headerItem()->text(1), QStringLiteral("COLONNA"));
    QTableWidgetItem* cell = window.findChild<QTableWidget*>(QStringLiteral("Grid1"))->item(0, 1);
    QCOMPARE(cell->text(), QStringLiteral("Cella"));
    QCOMPARE(cell->toolTip(), QString());
    QCOMPARE(caption(window, "SbClose"), QStringLiteral("&Chiudi"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SbHelp"))->statusTip(),
             QStringLiteral("Visualizza Tarvonel Guida in linea aiuto contestuale"));
    QCOMPARE(window.Text(231, QStringLiteral("&Chiudi")), QStringLiteral("&Chiudi"));
}

void TestDialogBase::textsOfAnotherLanguage()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable language;
    language.setName(QStringLiteral("Relabel"));
    QCOMPARE(language.load(testing::languageFixtureDir()).outcome, LanguageTable::Outcome::Relabel);
    Window window(language, {});
    window.setTexts();
    QCOMPARE(window.windowTitle(), relabel(5) + QStringLiteral("..."));
    QCOMPARE(caption(window, "Label1"), relabel(6) + QStringLiteral(":"));
    QCOMPARE(caption(window, "Label2"), QStringLiteral(" ") + relabel(7));
    QCOMPARE(caption(window, "Label3"), QStringLiteral(" ") + relabel(8) + QStringLiteral(":"));
    QCOMPARE(caption(window, "Label4"), QStringLiteral("Fuori tabella"));
    QCOMPARE(caption(window, "Label5"), QStringLiteral("Sempre italiano"));
    QCOMPARE(caption(window, "Box1"), relabel(9));
    // DropFirst takes off the first character, which is the bar in the Italian text but the L
    // here, so "L10 è" becomes "10 è".
    QCOMPARE(window.field->statusTip(), relabel(10).mid(1));
    QCOMPARE(caption(window, "Tool1"), relabel(11));
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    QCOMPARE(combo->itemText(1), relabel(12));
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->placeholderText(), relabel(13));
    QCOMPARE(window.findChild<QTreeWidget*>(QStringLiteral("Tree1"))->headerItem()->text(1), relabel(14).toUpper());
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("Grid1"))->item(0, 1)->text(), relabel(15));
    QCOMPARE(caption(window, "Button1"), QStringLiteral("&") + relabel(16));
    QCOMPARE(caption(window, "SbClose"), relabel(231));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SbHelp"))->toolTip(), relabel(235));
    QCOMPARE(window.Text(231, QStringLiteral("&Chiudi")), relabel(231));
}

void TestDialogBase::hintPartsAreShownAsTheyStand()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable language;
    language.setName(QStringLiteral("Markup"));
    QCOMPARE(language.load(testing::languageFixtureDir()).outcome, LanguageTable::Outcome::Relabel);
    Window window(language, {});
    window.setTexts();
    // Line 60 reads "<i>a  b</i> & c|<u>z</u>".
    auto* shortPart = window.findChild<QLabel*>(QStringLiteral("Label6"));
    // The bar parts the line in two: ShortPart is what stands before it, LongPart what follows.
    // The double blank and the tags come through unchanged.
    QCOMPARE(shortPart->text(), QStringLiteral("<i>a  b</i> & c"));
    // With QLabel's usual automatic format the tags would be taken as markup, and the text shown
    // would be an italic "a b".
    QCOMPARE(shortPart->textFormat(), Qt::PlainText);
    QCOMPARE(caption(window, "Label7"), QStringLiteral("<u>z</u>"));
}

void TestDialogBase::readingOrderFollowsTheLayouts()
{
    LaidOut window;
    // Before the window shows, its tool buttons still take the focus.
    QCOMPARE(names(readingOrder(&window)),
             (QStringList{"Tool1", "Tool2", "Find", "Name", "Site", "Pick", "Secret", "Masked", "Pages", "Level",
                          "Sound", "StepOne", "StepTwo", "Generate", "SbOk", "SbClose", "Chooser"}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only Tool1 and Tool2 are gone. Sound, StepTwo and Chooser are hidden yet still listed, since
    // the order does not depend on what is shown at the moment.
    QCOMPARE(names(readingOrder(&window)),
             (QStringList{"Find", "Name", "Site", "Pick", "Secret", "Masked", "Pages", "Level", "Sound", "StepOne",
                          "StepTwo", "Generate", "SbOk", "SbClose", "Chooser"}));
}

void TestDialogBase::tabVisitsTheShownControlsInReadingOrder()
{
    LaidOut window;
    window.show();
    // QApplication::focusWidget() is null until a window of the application is active, so the loop
    // below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.find->setFocus();
    QStringList visited;
    // The walk ends when the focus reaches a name already visited. A full round has 12 stops, so
    // 20 is only a bound for a chain that never repeats. A tab widget hands its focus to its tab
    // bar, hence qt_tabwidget_tabbar in place of Pages.
    for (int i = 0; i < 20 && !visited.contains(QApplication::focusWidget()->objectName()); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The hidden page, step and chooser are passed over, and Tab comes back to the first.
    QCOMPARE(visited, (QStringList{"Find", "Name", "Site", "Pick", "Secret", "Masked", "qt_tabwidget_tabbar", "Level",
                                   "StepOne", "Generate", "SbOk", "SbClose"}));
    QCOMPARE(QApplication::focusWidget(), window.find);
}

void TestDialogBase::toolButtonsTakeNoFocus()
{
    LaidOut window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QToolButton* tool : window.tools)
        QCOMPARE(tool->focusPolicy(), Qt::NoFocus);
    // TabFocus lets the Tab key reach Pick, while a mouse click on it leaves the focus alone.
    QCOMPARE(window.pick->focusPolicy(), Qt::TabFocus);
    // A tool button is still clicked, and the focus stays where it was.
    window.find->setFocus();
    QSignalSpy clicked(window.tools[0], &QToolButton::clicked);
    QTest::mouseClick(window.tools[0], Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(window.find->hasFocus());
}

void TestDialogBase::okIsTheDefaultButton()
{
    {
        LaidOut window;
        // The default is chosen on show, and only if none was named before; the second half of the
        // test covers that.
        QVERIFY(!window.ok->isDefault());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.ok->isDefault());
        QSignalSpy ok(window.ok, &QPushButton::clicked);
        window.field->setFocus();
        QTest::keyClick(window.field, Qt::Key_Return);
        QTest::keyClick(window.field, Qt::Key_Enter);
        QCOMPARE(ok.size(), 2);
    }
    // A window that names its own default button keeps it.
    LaidOut window;
    window.SetOkButton(window.generate);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.generate->isDefault());
    QVERIFY(!window.ok->isDefault());
    QSignalSpy generate(window.generate, &QPushButton::clicked);
    window.field->setFocus();
    QTest::keyClick(window.field, Qt::Key_Return);
    QCOMPARE(generate.size(), 1);
}

void TestDialogBase::enterOnAFocusedButtonClicksIt()
{
    LaidOut window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy ok(window.ok, &QPushButton::clicked);
    QSignalSpy generate(window.generate, &QPushButton::clicked);
    // Generate is neither default nor auto-default, so by QDialog's own rule Enter would click
    // SbOk. The base has to let the focused button win.
    window.generate->setFocus();
    QTest::keyClick(window.generate, Qt::Key_Return);
    QCOMPARE(generate.size(), 1);
    QCOMPARE(ok.size(), 0);
    window.close->setFocus();
    QTest::keyClick(window.close, Qt::Key_Return);
    QCOMPARE(ok.size(), 0);
    QVERIFY(!window.isVisible());
}

void TestDialogBase::escapeInAFieldThatEmpties_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    QTest::newRow("a field with text is emptied") << "abc" << false;
    // A blank counts as text: nothing is trimmed first, so this Esc empties the field and leaves
    // the window open.
    QTest::newRow("a field holding a blank is emptied") << " " << false;
    QTest::newRow("an empty field lets the window close") << "" << true;
}

void TestDialogBase::escapeInAFieldThatEmpties()
{
    QFETCH(QString, typed);
    QFETCH(bool, closes);
    LaidOut window;
    int emptied = 0;
    // The callback runs once when there was something to empty. For "abc" emptied is 1 and the
    // window stays; for an empty field it is 0 and Esc goes on to close the window.
    window.EmptyOnEscape(window.field, [&] { ++emptied; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.field->setText(typed);
    window.field->setFocus();
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.field->text(), QString());
    QCOMPARE(!window.isVisible(), closes);
    QCOMPARE(emptied, closes ? 0 : 1);
}

QTEST_MAIN(TestDialogBase)
#include "TestDialogBase.moc"
