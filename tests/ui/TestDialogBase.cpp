#include "appdata/LanguageFakes.h"

#include "appdata/LanguageTable.h"
#include "ui/DialogBase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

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

struct HostLog
{
    QStringList calls;
    ModalHost host()
    {
        return {[this] { calls << "begin"; }, [this] { calls << "end"; },
                [this](int c) { calls << QString::number(c); }};
    }
};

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
        connect(help, &QPushButton::clicked, this, [this] { showHelp(7); });
    }

    void setTexts()
    {
        applyTextTable(kTexts);
        applyStandardButtonTexts();
    }
    using TDialogBase::claimEscape;
    using TDialogBase::setOkButton;
    using TDialogBase::text;
    bool busy() const override { return running; }

    QStringList hooks;
    bool running = false;
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;

protected:
    void FormShow() override
    {
        hooks << "FormShow";
        beginModal();
        beginModal();
    }
    void FormHide() override
    {
        hooks << "FormHide";
        endModal();
        endModal();
    }
};

QString caption(const QWidget& window, const char* name)
{
    return captionOf(window.findChild<QObject*>(QLatin1String(name)));
}

QString relabel(int line)
{
    return QStringLiteral("L%1 \u00E8").arg(line);
}

} // namespace

class TestDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void showAndHideRunTheHooksAndTheModalStateOnce();
    void spontaneousShowAndHideAreNotTheWindows();
    void busyKeepsTheWindowOpen_data();
    void busyKeepsTheWindowOpen();
    void escapeInAClaimedFieldRunsItsAction();
    void okButtonTakesEnter();
    void textsInItalian();
    void textsOfAnotherLanguage();
    void hintPartsAreShownAsTheyStand();
};

void TestDialogBase::showAndHideRunTheHooksAndTheModalStateOnce()
{
    HostLog log;
    LanguageTable italian;
    Window window(italian, log.host());
    window.show();
    window.findChild<QPushButton*>(QStringLiteral("SbHelp"))->click();
    window.hide();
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
    window.claimEscape(window.field, [&] {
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
    QCOMPARE(clicks, 0);
    window.setOkButton(window.ok);
    QTest::keyClick(window.other, Qt::Key_Return);
    QCOMPARE(clicks, 1);
}

void TestDialogBase::textsInItalian()
{
    LanguageTable italian;
    Window window(italian, {});
    window.setTexts();
    QCOMPARE(window.windowTitle(), QStringLiteral("Titolo..."));
    QCOMPARE(caption(window, "Label1"), QStringLiteral("Etichetta:"));
    QCOMPARE(caption(window, "Label3"), QStringLiteral(" Spazio:"));
    QCOMPARE(caption(window, "Label6"), QStringLiteral("Breve"));
    QCOMPARE(caption(window, "Label7"), QStringLiteral("Lunga"));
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
    QCOMPARE(window.text(231, QStringLiteral("&Chiudi")), QStringLiteral("&Chiudi"));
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
    QCOMPARE(window.text(231, QStringLiteral("&Chiudi")), relabel(231));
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
    QCOMPARE(shortPart->text(), QStringLiteral("<i>a  b</i> & c"));
    QCOMPARE(shortPart->textFormat(), Qt::PlainText);
    QCOMPARE(caption(window, "Label7"), QStringLiteral("<u>z</u>"));
}

QTEST_MAIN(TestDialogBase)
#include "TestDialogBase.moc"
