/*
 * Drives the program's main window through its menus, tool buttons and timers and checks what the
 * user would see. A Fixture supplies a window with its own program folder, a file path for cards,
 * and fakes that record sounds, message boxes and opened addresses. Helpers at the top answer the
 * modal dialogs, and have to be armed before the command that opens one, because that command does
 * not return until the dialog has closed. Other helpers turn widget state into plain strings, so
 * that a table row can name what to look at and what to expect.
 */
#include "appdata/LanguageFakes.h"
#include "TestMainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "shell/CipherViewer.h"
#include "shell/DataModule.h"
#include "ui/LanguageMap.h"
#include "shell/Main.h"
#include "shell/RecordViews.h"
#include "records/Apri.h"
#include "records/Salva.h"
#include "ui/NivloEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Types the Master Key into the open-card or Master Key dialog once it is up, and confirms.
void answerKeyDialog(const char* key)
{
    // The lambda keeps the pointer, not a copy of the text, and runs later, so the key must
    // outlive this call. The callers pass string literals, which do. Call this before triggering
    // the command that asks for the key: once the dialog is up, the test's own code is held until
    // it closes.
    whenModal([key](QWidget* d) {
        if (auto* salva = qobject_cast<TFrmSalva*>(d)) {
            // Saving under a new key asks for it twice, so both fields get the same text. The open
            // dialog has a single field.
            salva->KeyField()->SetPlainText(key);
            salva->VerifyField()->SetPlainText(key);
        } else if (auto* apri = qobject_cast<TFrmApri*>(d)) {
            apri->KeyField()->SetPlainText(key);
        }
        // Both dialogs name their confirming button SbOk, so one line serves them. A dialog of
        // another kind that has no such button would end in a null pointer here.
        d->findChild<QPushButton*>("SbOk")->click();
    });
}

// The paths the recent-cards submenu offers, in menu order.
QStringList offeredRecentCards(const TFrmMain& window)
{
    QStringList paths;
    // The menu items are fixed and the unused ones hidden, so visibility decides what counts as
    // offered. The path is read from the item's data, not from its caption.
    for (const char* name : RecentCards::ActionNames()) {
        QAction* item = window.Action(QString::fromLatin1(name));
        if (item->isVisible())
            paths << item->data().toString();
    }
    return paths;
}

// The names of a pop-up menu's items, submenus included, that show a picture.
QStringList itemsWithPictures(const QMenu* menu)
{
    QStringList names;
    // A submenu is replaced by its own items at the place where it stands, and its own picture is
    // not looked at. An icon that is set but switched off for menus counts as no picture, which is
    // how the options that hide pictures can be observed without the icons being removed.
    for (QAction* item : menu->actions()) {
        if (item->menu())
            names << itemsWithPictures(item->menu());
        else if (!item->isSeparator() && item->isIconVisibleInMenu() && !item->icon().isNull())
            names << item->objectName();
    }
    return names;
}

// The words come in a fixed order, bold, italic, underline, strikeout, whatever order the options
// were set in. Bold with strike-out gives "bold strikeout", and a plain font gives an empty
// string, so expected values have to follow this order.
QString fontStyle(const QFont& font)
{
    QStringList styles;
    if (font.bold())
        styles << "bold";
    if (font.italic())
        styles << "italic";
    if (font.underline())
        styles << "underline";
    if (font.strikeOut())
        styles << "strikeout";
    return styles.join(' ');
}

// The words returned here are the expected values of the inactivity rows further down, so a change
// of wording has to be made in both places.
const char* actionName(InactivityCounter::Action action)
{
    switch (action) {
    case InactivityCounter::Action::LockCard:
        return "lock the card";
    case InactivityCounter::Action::CloseCard:
        return "close the card";
    case InactivityCounter::Action::LockAndMinimize:
        return "lock and minimise";
    case InactivityCounter::Action::CloseProgram:
        return "end the program";
    case InactivityCounter::Action::None:
        break;
    }
    return "none";
}

// What the window's inactivity counter does once its time is up, with a card in a file on show.
QString inactivityAction(TFrmMain& window)
{
    InactivityCounter& counter = window.Inactivity();
    // Starts the count from zero, since time already counted would bring the action on early.
    counter.reset();
    const InactivityCounter::Conditions conditions{true, true, true, false};
    // One tick stands for one second and the limit counts minutes, so a limit of 2 gives at most
    // 120 ticks, run through at once without waiting. The loop ends at the first action. With a
    // limit of 0 it does not run at all and the answer is "none".
    for (int second = 0; second < 60 * counter.limit(); ++second) {
        const InactivityCounter::Action action = counter.tick(conditions);
        if (action != InactivityCounter::Action::None)
            return QString::fromLatin1(actionName(action));
    }
    return QStringLiteral("none");
}

// The visible effect of an option, read off the window's widgets.
QString observe(TFrmMain& window, const QString& what)
{
    // A request is a widget and a property with a blank between: "tree background" gives the
    // prefix "tree" and the property "background". Any prefix other than "tree" selects the record
    // list.
    auto view = [&](const QString& prefix) { return prefix == "tree" ? window.GroupTree() : window.RecordList(); };
    const QString prefix = what.section(' ', 0, 0);
    const QString property = what.section(' ', 1);
    // Requests matched as a whole come before those matched by property alone. "window size" has
    // the property "size", so if it were tested later it would return the point size of the record
    // list's font.
    if (what == "countdown seconds")
        return QString::number(window.ClipboardCopier().Lab_nmclip1());
    if (what == "countdown")
        return window.ClipboardCopier().Lab_clip() ? "on" : "off";
    if (what == "window size")
        return QStringLiteral("%1 x %2").arg(window.width()).arg(window.height());
    if (what == "inactivity")
        return inactivityAction(window);
    if (what == "panels") {
        QStringList colors;
        for (const char* name : {"Shape1", "Shape3"}) {
            // A background colour in the palette is not painted unless the panel fills its
            // background, so a panel that does not fill is reported as "unfilled" instead of
            // showing a colour nobody would see.
            auto* panel = window.findChild<QWidget*>(name);
            colors << (panel->autoFillBackground() ? panel->palette().color(QPalette::Window).name() : "unfilled");
        }
        return colors.join(' ');
    }
    // The tray menu comes from the window's own accessor. Other menus are found by object name, so
    // "pictures PopupMenu1" looks for the menu called PopupMenu1.
    if (prefix == "pictures")
        return itemsWithPictures(property == "tray" ? window.TrayMenu() : window.findChild<QMenu*>(property)).join(' ');
    if (property == "background")
        return view(prefix)->palette().color(QPalette::Base).name();
    if (property == "text")
        return view(prefix)->palette().color(QPalette::Text).name();
    if (property == "font")
        return view(prefix)->font().family();
    if (property == "size")
        return QString::number(view(prefix)->font().pointSize());
    if (property == "style")
        return fontStyle(view(prefix)->font());
    // Matches no expected value, so a row with a misspelt request fails and the message shows the
    // request.
    return "unknown observation " + what;
}

// Types records into the record editor, one Ok each, then closes it.
void addRecords(TFrmMain& window, const QStringList& identifiers)
{
    QTreeWidget* tree = window.GroupTree();
    // Clearing the current item first makes the next line a real change. Selecting the item that
    // is already current sends no signal, and whatever the window does on a change of group would
    // not run.
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
    // A failed check in a helper returns from the helper only. The calling test is marked as
    // failed but goes on with its next line.
    QVERIFY(window.Action("Inseriscipas")->isEnabled());
    // The list is captured by value, so the lambda does not depend on the caller's argument. It is
    // armed here, ahead of the trigger below, which opens the editor and waits for it.
    whenModal([identifiers](QWidget* d) {
        // The editor stays open after Ok, so one session takes all the records through the same
        // dialog. SbClose then ends it and lets the trigger return.
        for (const QString& identifier : identifiers) {
            d->findChild<QLineEdit*>("EdIdent")->setText(identifier);
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText("segreta");
            d->findChild<QPushButton*>("SbOk")->click();
        }
        d->findChild<QPushButton*>("SbClose")->click();
    });
    window.Action("Inseriscipas")->trigger();
}

// A new card with records, saved under the fixture's card path with the key "abcde".
void savedCardWithRecords(Fixture& f, const QStringList& identifiers)
{
    f.window->Action("Nuovascheda")->trigger();
    addRecords(*f.window, identifiers);
    // The key has to be armed between the record editor and the save: addRecords arms its own
    // answer for the editor, and the next modal dialog after that is the one asking for the key.
    answerKeyDialog("abcde");
    f.window->Action("Salvscheda")->trigger();
}

// False for a collapsed root, but also for an empty tree or a first group with another name. A
// test that expects false should therefore have seen true before on the same tree, as the group
// tree test does.
bool rootExpanded(const TFrmMain& window)
{
    const QTreeWidgetItem* root = window.GroupTree()->topLevelItem(0);
    return root && root->text(0) == "Root" && root->isExpanded();
}

// Sets a larger application font for one test and puts the old one back.
struct FontScale
{
    // Initialised before the constructor body runs, so it holds the font from before the change.
    // Declare a FontScale ahead of the Fixture: the window is then built with the scaled font,
    // and, as destruction runs in reverse order, it is gone before the old font returns.
    QFont old = QApplication::font();
    explicit FontScale(double scale)
    {
        QFont font = old;
        // Uses the fractional point size, so that 10 points at 1.25 give 12.5 and are not rounded.
        font.setPointSizeF(old.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~FontScale() { QApplication::setFont(old); }
};

// A label's text is whole: as wide as its room at most, and, where it wraps, as tall.
QString clipped(const QLabel* label)
{
    // The room inside the frame and margins, which is what the text really has across.
    const QRect room = label->contentsRect();
    const QString text = label->text();
    int width = 0;
    // A wrapping label breaks between words, so the width it cannot do without is that of its
    // longest word. For "Password: 3" that is the width of "Password:".
    for (const QString& part : text.split(QRegularExpression("[ \\n]+"), Qt::SkipEmptyParts))
        width = std::max(width, label->fontMetrics().horizontalAdvance(part));
    if (!label->wordWrap())
        width = label->fontMetrics().horizontalAdvance(text);
    // Both heights include the label's frame and margins, so they are compared with the full
    // height of the label and not with the inner room.
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    if (width > room.width() || height > label->height())
        return QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
            .arg(label->objectName(), text)
            .arg(width)
            .arg(height)
            .arg(room.width())
            .arg(label->height());
    // An empty string means nothing is cut. Callers compare with QString(), so on failure the test
    // output shows the label, its text and both sizes.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for the slot of the same name without that ending. No member holds state: a test that needs
// a window builds its own, so tests can be run alone or in any order.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The lock keys' fields: hidden where the display server tells nothing (offscreen), their
    // states shown where it does.
    void keyboardLockFields()
    {
        Fixture f;
        // The window has to be on show before the fields are checked, because isVisible() is false
        // for any child of a hidden window and the check would then pass for the wrong reason.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const auto& fields = f.window->KeyboardLockFields();
        for (QLabel* field : fields)
            QVERIFY(!field->isVisible());

        // Mixed states show that each field follows its own value: the false in the middle has to
        // come out as "Scroll: OFF" between two fields that are on.
        f.window->ShowKeyboardLocks(KeyboardLockStates{true, false, true});
        QStringList shown;
        for (QLabel* field : fields) {
            QVERIFY(field->isVisible());
            shown << field->text();
        }
        QCOMPARE(shown, (QStringList{"Num: ON", "Scroll: OFF", "Caps: ON"}));

        // No states at all is different from all keys being off: the fields must go away again
        // after having been shown, not read OFF.
        f.window->ShowKeyboardLocks(std::nullopt);
        for (QLabel* field : fields)
            QVERIFY(!field->isVisible());
    }

    void everyLanguageTargetExists()
    {
        Fixture f;
        QCOMPARE(MissingLanguageTargets(f.window.get()), QStringList());
    }

    void layoutLooksFinished()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        // Five menus; every item has a caption and a picture.
        const QList<QAction*> menus = f.window->menuBar()->actions();
        // The count is cast to qsizetype because QCOMPARE expects both sides to have the same
        // type.
        QCOMPARE(menus.size(), qsizetype(5));
        for (QAction* menu : menus) {
            QVERIFY(!menu->text().isEmpty());
            for (QAction* item : menu->menu()->actions()) {
                // Separators have no text, hidden items are not seen, and a submenu's entry may go
                // without a picture, so none of them is held to the rule.
                if (item->isSeparator() || !item->isVisible() || item->menu())
                    continue;
                QVERIFY2(!item->text().isEmpty(), qPrintable(item->objectName()));
                QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
            }
        }
        // Every tool button has a picture and a hint.
        const auto buttons = f.window->findChildren<QToolButton*>(QRegularExpression("^[Tt]b\\d+$"));
        // A lower bound, so buttons may be added freely. Without it the loop below would pass even
        // if the pattern found nothing. The pattern takes names such as "Tb4" or "tb38", with
        // digits up to the end.
        QVERIFY(buttons.size() >= 35);
        for (QToolButton* button : buttons) {
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        }
        // Six tabs with captions; the card is covered while none is open.
        auto* tabs = f.window->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(tabs->count(), 6);
        const QStringList captions = {"Tarvonel", "Cifratura", "Dizionari", "Vandrel", "Nivlo", "Windows..."};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(tabs->tabText(i), captions[i]);
        QVERIFY(f.window->IsCovered());
        // The title carries three leading blanks and the version number, so a new version number
        // means changing this text as well.
        QCOMPARE(f.window->findChild<QGroupBox*>("Gb1")->title(), QString("   Tarvonel Ombrisca 3.0.1"));

        // The program's own commands work, the commands of a card wait for one.
        QVERIFY(f.window->Action("Linguaggio")->isEnabled());
        QVERIFY(f.window->Action("Contenuti")->isEnabled());
        QVERIFY(!f.window->Action("Chiudischeda")->isEnabled());
        QVERIFY(!f.window->ToolButton("Tb4")->isEnabled());

        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the page just selected be laid out and painted before its picture is taken. The
            // file names count from 1, so the first tab ends up in "main-window-no-card-tab1.png".
            QCoreApplication::processEvents();
            QVERIFY(saveScreenshot(f.window.get(), QStringLiteral("main-window-no-card-tab%1.png").arg(i + 1)));
        }
        auto* file = f.window->findChild<QMenu*>("MenuFile");
        // popup() returns at once, unlike exec(), so the menu is still open when its picture is
        // taken. It has to be closed by hand afterwards.
        file->popup(f.window->mapToGlobal(QPoint(10, 30)));
        QCoreApplication::processEvents();
        QVERIFY(saveScreenshot(file, QStringLiteral("main-window-menu-file.png")));
        file->close();
    }

    void firstRunWritesTheOptionsFileAndCloseStoresTheSize()
    {
        Fixture f;
        const QString ini = QDir(f.programDir.path()).filePath("Tarvonel.ini");
        // The window has not been shown yet, so the options file must already be there once the
        // window has been constructed.
        QVERIFY(QFile::exists(ini));
        // The close sound is read under the program's own key, which the template does not spell.
        const QString sounds = QDir(f.programDir.path()).filePath("Suoni");
        QVERIFY(QDir().mkpath(sounds));
        // An empty file will do, since the test looks only at the path handed to the fake player.
        QFile wav(sounds + "/chiusura.wav");
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        QVERIFY(f.setOptionLine(66, "TarvoDefaultPathSongs = " + sounds));
        QVERIFY(f.setOptionLine(68, "TarvoDefaultSongClosePrg = chiusura.wav"));
        f.window->show();
        f.window->resize(900, 600);
        // Nothing may have been played before the close, so that the one entry checked at the end
        // can only come from closing.
        QVERIFY(f.player.played.isEmpty());
        f.window->close();
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves the carriage return at the end of each line, which is
        // why the expected text below ends in \r.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.size() >= 118);
        // Option lines count from 0: number 1 is the second line of the file, here as in
        // setOptionLine(). The size is written with blanks around the x, the form that is also
        // needed to read it back.
        QCOMPARE(lines[1], QByteArray("TarvoWindowState = 900 x 600\r"));
        QCOMPARE(f.player.played, QStringList{sounds + "/chiusura.wav"});
    }

    // Each row: one options line, and what the window shows of it, at start-up and when the options
    // are read again after the options window.
    void optionsReachTheWidgets_data()
    {
        // The first two columns are the number of the option line and its full new text. "what" is
        // a request in the form observe() understands, and "expected" is the string it has to
        // return.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");

        QTest::newRow("countdown of 30 s") << 32 << "TarvoOptionsTimeSecondClipboardClear  = 30"
                                           << "countdown seconds"
                                           << "30";
        // 15 seconds is the least the countdown accepts: 5 is raised to 15, while 30 in the row
        // above is kept.
        QTest::newRow("countdown below 15 s") << 32 << "TarvoOptionsTimeSecondClipboardClear  = 5"
                                              << "countdown seconds"
                                              << "15";
        QTest::newRow("countdown off") << 31 << "TarvoOptionsTimeClipboardClear  = False"
                                       << "countdown"
                                       << "off";

        QTest::newRow("window size") << 1 << "TarvoWindowState = 800 x 640"
                                     << "window size"
                                     << "800 x 640";
        // Without blanks around the x the line is not understood. The window then comes out at 500
        // x 500, not at the 800 x 640 the line seems to ask for.
        QTest::newRow("window size without blanks") << 1 << "TarvoWindowState = 800x640"
                                                    << "window size"
                                                    << "500 x 500";

        // These rows change one line and leave the other inactivity options as the first run wrote
        // them, so each shows that its own choice wins over what is set by default.
        QTest::newRow("close the card when idle") << 27 << "TarvoOptionsCardClose = True"
                                                  << "inactivity"
                                                  << "close the card";
        QTest::newRow("lock and minimise when idle") << 43 << "TarvoopziApplicationMinimize = True"
                                                     << "inactivity"
                                                     << "lock and minimise";
        QTest::newRow("end the program when idle") << 28 << "TarvoOptionsProgramClose = True"
                                                   << "inactivity"
                                                   << "end the program";

        // Colours are 0x00BBGGRR: 4227327 is red FF, green 80, blue 40.
        QTest::newRow("tree background") << 47 << "Listgroupcolor = 4227327"
                                         << "tree background"
                                         << "#ff8040";
        QTest::newRow("tree font") << 48 << "Listgroupfont = DejaVu Serif"
                                   << "tree font"
                                   << "DejaVu Serif";
        // 4210816 is 0x404080, so blue 40, green 40 and red 80 become #804040. Unequal parts make
        // a swap of red and blue show up.
        QTest::newRow("tree font colour") << 49 << "ListgroupfontColor = 4210816"
                                          << "tree text"
                                          << "#804040";
        QTest::newRow("tree font size") << 50 << "ListgroupfontSize = 12"
                                        << "tree size"
                                        << "12";
        // The tree is bold by default and the record list is not. That is why switching bold off
        // gives an empty style here, and why the other tree rows expect "bold" next to their own
        // style.
        QTest::newRow("tree not bold") << 51 << "ListgroupfontStyle(fsBold) = False"
                                       << "tree style"
                                       << "";
        QTest::newRow("tree italic") << 52 << "ListgroupfontStyle(fsItalic) = True"
                                     << "tree style"
                                     << "bold italic";
        // The spelling with square brackets is not read, so the underline stays off and the
        // default bold is all that shows. The keys that do take effect have round brackets.
        QTest::newRow("tree underline, template key") << 53 << "ListgroupfontStyle[fsUnderline] = True"
                                                      << "tree style"
                                                      << "bold";
        QTest::newRow("tree strike-out") << 54 << "ListgroupfontStyle(fsStrikeOut) = True"
                                         << "tree style"
                                         << "bold strikeout";
        // Replacing the line with other text removes its key, and the colour falls back to
        // #400040. The record list has the same fallback.
        QTest::newRow("tree font colour missing") << 49 << "Reserved"
                                                  << "tree text"
                                                  << "#400040";

        QTest::newRow("list background") << 55 << "Listpasswcolor = 32768"
                                         << "list background"
                                         << "#008000";
        QTest::newRow("list font") << 56 << "Listpasswfont = DejaVu Sans Mono"
                                   << "list font"
                                   << "DejaVu Sans Mono";
        // 12615680 is 0xC08000, so blue C0, green 80 and red 00 become #0080c0.
        QTest::newRow("list font colour") << 57 << "ListpasswfontColor = 12615680"
                                          << "list text"
                                          << "#0080c0";
        QTest::newRow("list font size") << 58 << "ListpasswfontSize = 14"
                                        << "list size"
                                        << "14";
        QTest::newRow("list bold") << 59 << "ListpasswfontStyle(fsBold) = True"
                                   << "list style"
                                   << "bold";
        // The value is case-sensitive: "True" switches the style on, "true" does not, and the list
        // stays plain.
        QTest::newRow("list italic in lower case") << 60 << "ListpasswfontStyle(fsItalic) = true"
                                                   << "list style"
                                                   << "";
        QTest::newRow("list underline") << 61 << "ListpasswfontStyle(fsUnderline) = True"
                                        << "list style"
                                        << "underline";
        QTest::newRow("list font colour missing") << 57 << "Reserved"
                                                  << "list text"
                                                  << "#400040";

        // One option colours two panels, so the same colour is expected twice, in the order in
        // which observe() looks them up.
        QTest::newRow("panel colour") << 63 << "WorkBlockPanelsColor = 4227327"
                                      << "panels"
                                      << "#ff8040 #ff8040";

        // Object names in menu order, with the items of submenus listed in place, joined by single
        // blanks as observe() joins them. An item that is added, moved or given a picture has to
        // be entered here at the same position.
        const QString groupItems = "Creanuovogruppo1 Creanuovosottogruppo1 Inseriscinuovapassword1 Modificagruppo1 "
                                   "Cancellagruppo1 trovapassword1 In1 Parametri1 Crealfa1 Chiudischeda1";
        const QString recordItems = "Analisipassword1 Passwordselezionata2 tuttelepassword2 Modificapassword "
                                    "Cancellapassword Inserpaswclip InserisciUserNamenellaclipboard3 ApripaginaWeb2 "
                                    "Vediclipboard2 Pulisciclipboard2";
        const QString trayItems = "Ripristina1 Selezionalingua1 Vandrel1 Cifrafile1 Backupdelleschedeinarchivio1 "
                                  "Opzioni1 Tarvonelsulweb1 Cercaaggiornamenti1 ProfiloAboutTarvonel1";
        QTest::newRow("group menu pictures") << 84 << "TarvoDisplayIconGroupPopMenu = True"
                                             << "pictures PopupActionBarEx1" << groupItems;
        QTest::newRow("group menu without pictures") << 84 << "TarvoDisplayIconGroupPopMenu = False"
                                                     << "pictures PopupActionBarEx1"
                                                     << "";
        QTest::newRow("record menu pictures") << 85 << "TarvoDisplayIconPasswordPopMenu= True"
                                              << "pictures PopupMenu1" << recordItems;
        QTest::newRow("record menu without pictures") << 85 << "TarvoDisplayIconPasswordPopMenu= False"
                                                      << "pictures PopupMenu1"
                                                      << "";
        QTest::newRow("tray menu pictures") << 86 << "TarvoDisplayIconTryBarPopMenu = True"
                                            << "pictures tray" << trayItems;
        QTest::newRow("tray menu without pictures") << 86 << "TarvoDisplayIconTryBarPopMenu = False"
                                                    << "pictures tray"
                                                    << "";
    }
    void optionsReachTheWidgets()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        {
            // First pass: the option is changed before the window is first shown, so it has to
            // take effect at start-up.
            Fixture f;
            QVERIFY(f.setOptionLine(line, text));
            f.window->show();
            QCOMPARE(observe(*f.window, what), expected);
        }
        {
            // Second pass, on a fresh window and options file: the window first shows the
            // defaults, and LoadOptions() must bring in the change while it is open. An option
            // applied at start-up alone passes the first block and fails here.
            Fixture f;
            f.window->show();
            QVERIFY(f.setOptionLine(line, text));
            f.window->LoadOptions();
            QCOMPARE(observe(*f.window, what), expected);
        }
    }

    void inactivityActionStaysWhenNoneIsChosen()
    {
        Fixture f;
        // Locking is switched off so that closing is the one action these two lines ask for.
        QVERIFY(f.setOptionLine(26, "TarvoOptionsCardLock = False"));
        QVERIFY(f.setOptionLine(27, "TarvoOptionsCardClose = True"));
        f.window->show();
        QCOMPARE(observe(*f.window, "inactivity"), QString("close the card"));
        // Now neither line asks for an action. Reading the options again must then keep the
        // previous action, so the counter still closes the card and does not fall back to none.
        QVERIFY(f.setOptionLine(27, "TarvoOptionsCardClose = False"));
        f.window->LoadOptions();
        QCOMPARE(observe(*f.window, "inactivity"), QString("close the card"));
    }

    void closedCardIsOfferedAgainAmongTheRecentCards()
    {
        Fixture f;
        f.window->show();
        f.window->Action("Nuovascheda")->trigger();
        answerKeyDialog("abcde");
        f.window->Action("Salvscheda")->trigger();
        QVERIFY(QFile::exists(f.cardPath));
        // The card shown is not offered; once closed, it is.
        QCOMPARE(offeredRecentCards(*f.window), QStringList());
        f.window->Action("Chiudischeda")->trigger();
        QVERIFY(f.window->IsCovered());
        QCOMPARE(offeredRecentCards(*f.window), QStringList{f.cardPath});

        // The earlier answer was used up by the save, so opening the card needs its own.
        answerKeyDialog("abcde");
        f.window->Action("Aprischeda")->trigger();
        QVERIFY(!f.window->IsCovered());
        QCOMPARE(offeredRecentCards(*f.window), QStringList());
        // A new card in its place offers the card shown before.
        f.window->Action("Nuovascheda")->trigger();
        // The new card has no file yet, so the one shown before is no longer on show and returns
        // to the list without having been closed by command.
        QCOMPARE(f.window->State().Lab_mod, CardMode::New);
        QCOMPARE(offeredRecentCards(*f.window), QStringList{f.cardPath});
    }

    void cardSummaryPathOpensTheCipherViewer()
    {
        Fixture f;
        f.window->show();
        auto* label = f.window->findChild<QLabel*>("Label2");
        QVERIFY(label->toolTip().isEmpty());

        QFile card(f.cardPath);
        QVERIFY(card.open(QIODevice::WriteOnly));
        // The content is not a real card, and need not be: the viewer shows the bytes of the file
        // as they are and no key is asked for.
        card.write("ciphered");
        card.close();
        // Sets the path directly in the state and refreshes the summary, which leaves the open
        // command and its key dialog out of this test.
        f.window->State().Lab_path = f.cardPath;
        f.window->RefreshCardSummary();
        QCOMPARE(label->text(), f.cardPath);
        QCOMPARE(label->toolTip(), QString("Vedi cifratura"));
        QCOMPARE(label->statusTip(), QString("Visualizza il contenuto cifrato della scheda in esecuzione"));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QString shown;
        // The click below opens the viewer and returns once it is closed, so "shown" is still
        // alive when the lambda writes to it. The class name is noted first and the viewer closed
        // after.
        whenModal([&shown](QWidget* d) {
            shown = d->metaObject()->className();
            d->close();
        });
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(shown, QString("tarvonel::CipherViewer"));

        // Another file offers nothing.
        f.window->State().Lab_path = QDir(f.programDir.path()).filePath("Conti.txt");
        // The hint and the hand cursor were set a moment ago, so this checks that the refresh
        // takes them away again and does not merely leave them unset.
        f.window->RefreshCardSummary();
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    }

    void mousePositionOverTheListsShowsInPanel2()
    {
        Fixture f;
        f.window->show();
        f.window->Action("Nuovascheda")->trigger();
        auto* panel2 = f.window->findChild<QLabel*>("Sb1Panel2");
        for (QTreeWidget* view : {f.window->GroupTree(), f.window->RecordList()}) {
            // Coordinates are those of the viewport, the part of a tree that receives mouse
            // events, and not those of the tree with its header and frame. Sending the event
            // directly needs no real pointer and does not depend on mouse tracking being on.
            QMouseEvent move(QEvent::MouseMove, QPointF(37, 21), view->viewport()->mapToGlobal(QPointF(37, 21)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
            QCOMPARE(panel2->text(), QString("37, 21"));
            // A second position shows that the text follows the mouse. It also leaves "5, 102" in
            // the panel, so the "37, 21" expected for the record list cannot be left over from the
            // group tree.
            QMouseEvent again(QEvent::MouseMove, QPointF(5, 102), view->viewport()->mapToGlobal(QPointF(5, 102)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &again);
            QCOMPARE(panel2->text(), QString("5, 102"));
        }
    }

    // A card shows its first group open when it is made, opened or unlocked; refilling the lists
    // after an edit keeps what the user opened or closed.
    void groupTreeOpensItsFirstGroupWhenACardShows()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->Action("Nuovascheda")->trigger();
        QVERIFY(rootExpanded(*f.window));
        addRecords(*f.window, {"Banca"});
        QCOMPARE(f.window->RecordList()->topLevelItemCount(), 1);
        QVERIFY(rootExpanded(*f.window));
        // Closed by hand between two edits: the first edit had to keep the root open, the second
        // has to keep it closed. Both refill the lists, so a refill that always expands or always
        // collapses fails one of the checks.
        f.window->GroupTree()->topLevelItem(0)->setExpanded(false);
        addRecords(*f.window, {"Posta"});
        QVERIFY(!rootExpanded(*f.window));

        answerKeyDialog("abcde");
        f.window->Action("Salvscheda")->trigger();
        QVERIFY(QFile::exists(f.cardPath));
        f.window->Action("Chiudischeda")->trigger();
        QVERIFY(f.window->IsCovered());
        // The root was closed when the card was saved, yet it must be open after the card is
        // opened again, so the state the user left is not carried over.
        answerKeyDialog("abcde");
        f.window->Action("Aprischeda")->trigger();
        QVERIFY(!f.window->IsCovered());
        QVERIFY(rootExpanded(*f.window));

        // Closing the root before the lock makes sure that finding it open afterwards is the work
        // of the unlock.
        f.window->GroupTree()->topLevelItem(0)->setExpanded(false);
        // The same call locks and unlocks. Locking asks for nothing, while unlocking asks for the
        // key, so the answer is armed after the first call and before the second.
        f.window->BloccoExecute();
        QVERIFY(f.window->State().Lab_lok);
        answerKeyDialog("abcde");
        f.window->BloccoExecute();
        QVERIFY(!f.window->State().Lab_lok);
        QVERIFY(rootExpanded(*f.window));

        // A new card in place of the one shown.
        f.window->GroupTree()->topLevelItem(0)->setExpanded(false);
        f.window->Action("Nuovascheda")->trigger();
        QCOMPARE(f.window->State().Lab_mod, CardMode::New);
        QVERIFY(rootExpanded(*f.window));
    }

    // The tab panel's picture shows on every tab, in the top-right corner of the page, over nothing
    // of the page; the lock changes it and the unlock brings it back.
    void tabPictureShowsOnEveryTab()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The card is saved first because the unlock at the end asks for a key, and saving is what
        // gives the card its key.
        savedCardWithRecords(f, {"Banca"});
        auto* tabs = f.window->findChild<QTabWidget*>("PageControl1");
        auto* picture = f.window->findChild<QLabel*>("Image5");
        QVERIFY(picture);
        const QImage unlocked = picture->pixmap().toImage();
        QVERIFY(!unlocked.isNull());
        // Widgets on a page have different parents, so their own geometries cannot be compared.
        // Mapping both to the tab widget puts the rectangles in one coordinate system.
        auto inTabs = [tabs](const QWidget* w) { return QRect(w->mapTo(tabs, QPoint(0, 0)), w->size()); };
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The page just selected has to be shown and laid out first; until then its positions
            // are not the ones the user sees.
            QCoreApplication::processEvents();
            const QString tab = tabs->tabText(i);
            QVERIFY2(picture->isVisible(), qPrintable(tab));
            const QRect at = inTabs(picture);
            const QRect page = inTabs(tabs->currentWidget());
            QVERIFY2(page.contains(at), qPrintable(tab));
            // Top right is taken loosely: the left edge lies beyond the middle of the page and the
            // bottom edge above it. The picture can change in size or margin without breaking
            // this.
            QVERIFY2(at.left() > page.center().x() && at.bottom() < page.center().y(), qPrintable(tab));
            for (const QWidget* w : tabs->currentWidget()->findChildren<QWidget*>()) {
                // Hidden widgets cover nothing, and a container that holds the picture must
                // overlap it, so both are left out along with the picture itself.
                if (w->isVisible() && w != picture && !w->isAncestorOf(picture))
                    QVERIFY2(!inTabs(w).intersects(at), qPrintable(tab + ": " + w->objectName()));
            }
        }
        f.window->BloccoExecute();
        QVERIFY(f.window->State().Lab_lok);
        QVERIFY(picture->isVisible());
        QVERIFY(picture->pixmap().toImage() != unlocked);
        answerKeyDialog("abcde");
        f.window->BloccoExecute();
        QVERIFY(!f.window->State().Lab_lok);
        // Compares the pixels, so the unlock has to bring back the same picture and not just
        // another one.
        QCOMPARE(picture->pixmap().toImage(), unlocked);
    }

    // At the window's default size, with or without records and with a larger font too, the record
    // list shows every column and its dates whole, with no horizontal scroll bar.
    void recordListFitsAtTheDefaultSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("records");
        QTest::newRow("empty") << 1.0 << 0;
        QTest::newRow("three records") << 1.0 << 3;
        QTest::newRow("empty, larger font") << 1.25 << 0;
        QTest::newRow("three records, larger font") << 1.25 << 3;
    }
    void recordListFitsAtTheDefaultSize()
    {
        QFETCH(double, scale);
        QFETCH(int, records);
        // Stands before the Fixture so that the window is built and measured with the scaled font,
        // and the font is put back after the window is gone.
        FontScale font(scale);
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->Action("Nuovascheda")->trigger();
        // With no records the editor is not opened at all, which leaves the list truly empty.
        // Otherwise the first names of the list are taken, as many as the row asks for.
        if (records > 0)
            addRecords(*f.window, QStringList{"Banca", "Posta elettronica", "Lavoro"}.mid(0, records));
        QCoreApplication::processEvents();
        QTreeWidget* list = f.window->RecordList();
        QCOMPARE(list->topLevelItemCount(), records);
        QVERIFY(!list->horizontalScrollBar()->isVisible());

        const QStyle* style = list->style();
        // Qt's item views leave the focus frame margin plus one pixel on either side of a cell's
        // text, so a column needs this much on top of the width of the text.
        const int textMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const int heading = list->header()->fontMetrics().horizontalAdvance("DATA ORA") +
                            2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
        // A sample in the column's format, measured because an empty list has no date of its own
        // to measure. The column must be wide enough before the first record arrives.
        const int date = list->fontMetrics().horizontalAdvance("26/12/26 19.30.02") + textMargin;
        const int section = list->header()->sectionSize(5);
        QCOMPARE(list->headerItem()->text(5), QString("DATA ORA"));
        // The column has to hold the wider of its heading and a date. The two are measured with
        // different font metrics, since header and rows may have different fonts.
        QVERIFY2(section >= std::max(heading, date),
                 qPrintable(QString("%1 < %2").arg(section).arg(std::max(heading, date))));
        // The real dates are checked as well, because with other digits a text can be wider than
        // the sample.
        for (int row = 0; row < records; ++row)
            QVERIFY(list->fontMetrics().horizontalAdvance(list->topLevelItem(row)->text(5)) + textMargin <= section);
    }

    // The status panels under the lists show their texts whole at the default and the smallest
    // window size, with the default and a larger font: the card count is never cut, the record
    // status line goes onto a second line where one does not hold it.
    void statusPanelsShowTheirTextsWhole_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        // An invalid QSize means that the window keeps the size it opens with. 500 x 500 is the
        // smallest one.
        QTest::newRow("default size") << 1.0 << QSize();
        QTest::newRow("smallest size") << 1.0 << QSize(500, 500);
        QTest::newRow("default size, larger font") << 1.25 << QSize();
        QTest::newRow("smallest size, larger font") << 1.25 << QSize(500, 500);
    }
    void statusPanelsShowTheirTextsWhole()
    {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        FontScale font(scale);
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        if (size.isValid())
            f.window->resize(size);
        f.window->Action("Nuovascheda")->trigger();
        addRecords(*f.window, {"Banca", "Posta elettronica", "Lavoro"});
        // A record has to be selected for the status line to be filled. The check that it starts
        // with "Gruppo:" makes sure that a real text is measured and not an empty label.
        f.window->RecordList()->setCurrentItem(f.window->RecordList()->topLevelItem(0));
        QCoreApplication::processEvents();
        auto* count = f.window->findChild<QLabel*>("Sb1Panel0");
        auto* status = f.window->findChild<QLabel*>("Sb1Panel1");
        QVERIFY(count->text().contains("Password: 3"));
        QVERIFY(status->text().startsWith("Gruppo:"));
        QCOMPARE(clipped(count), QString());
        QCOMPARE(clipped(status), QString());
        // Side by side, each in its own frame.
        QVERIFY(count->geometry().right() < status->geometry().left());
        QVERIFY(count->frameShape() != QFrame::NoFrame && status->frameShape() != QFrame::NoFrame);
        // Size and font both go into the name, so the four rows write four files, for example
        // "main-window-status-smallest-larger-font.png".
        saveScreenshot(f.window.get(), QStringLiteral("main-window-status-%1-%2.png")
                                           .arg(size.isValid() ? "smallest" : "default")
                                           .arg(scale == 1.0 ? "font" : "larger-font"));
    }

    void identifierColumnFollowsTheListWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::newRow("narrow") << 600 << 162;
        // The rows at 779 and 780 pin the step exactly: the column is 162 wide up to 779 and 180
        // from 780 on.
        QTest::newRow("just below 780") << 779 << 162;
        QTest::newRow("780") << 780 << 180;
        QTest::newRow("wide") << 1100 << 180;
    }
    void identifierColumnFollowsTheListWidth()
    {
        QFETCH(int, width);
        QFETCH(int, column);
        Fixture f;
        f.window->show();
        f.window->Action("Nuovascheda")->trigger();
        QTreeWidget* list = f.window->RecordList();
        // Qt holds back the resize event of a hidden widget until it is shown, so the list has to
        // be visible for the resize below to act at once.
        QVERIFY(list->isVisible());
        QCOMPARE(list->headerItem()->text(1), QString("IDENTIFICATIVO"));
        // Resizes the list itself and not the window, so the width under test is exact and does
        // not depend on how the window shares out its space.
        list->resize(width, list->height());
        QCOMPARE(list->columnWidth(1), column);
    }

    void languagePackRelabelsTheWindow()
    {
        REQUIRE_FIXTURE_KEY();
        Fixture f;
        QVERIFY(QFile::copy(languageFixtureDir() + "/Relabel.pkg", QDir(f.programDir.path()).filePath("Relabel.pkg")));
        // The options are loaded before the line is replaced, so that saving writes the whole file
        // back with just this line changed. All of it happens before the window is shown. The pack
        // is named without its ".pkg" ending.
        QVERIFY(f.window->Options().load());
        QVERIFY(f.window->Options().replaceLine(95, "TarvoLanguagePack = Relabel"));
        QVERIFY(f.window->Options().save());
        f.window->show();
        QCOMPARE(f.window->CurrentLanguageTable().name(), QString("Relabel"));
        // Line n of the fixture pack reads "L<n> è".
        QCOMPARE(f.window->Action("Nuovascheda")->text(), QString("L5 è"));
        QCOMPARE(f.window->ToolButton("Tb38")->toolTip(), QString("L93 è"));
        QCOMPARE(f.window->ToolButton("Tb37")->toolTip(), QString("L94 è"));
        QCOMPARE(f.window->findChild<QLabel*>("Label2")->text(), QString("L100 è"));
        // The pack has a small è on this line, too. Column headings are shown in capitals,
        // accented letters included, hence the È.
        QCOMPARE(f.window->findChild<QTreeWidget*>("Lv_pas")->headerItem()->text(2), QString("L585 È"));
        QVERIFY(saveScreenshot(f.window.get(), "main-window-language-pack.png"));
    }

    void webLinksOpenTheSite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("site") << "Paginaweb"
                              << "";
        QTest::newRow("donations") << "Donazioni"
                                   << "/index.php";
        QTest::newRow("forum") << "Aiutosulsito"
                               << "/forum/forumdisplay.php?fid=8";
    }
    void webLinksOpenTheSite()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        Fixture f;
        f.window->Action(action)->trigger();
        // Both sides use the same function for the site's address, so this checks which page a
        // command opens. The check below, that the address starts with https, stands on its own.
        QCOMPARE(f.urls, QStringList{TFrmMain::WebAddress(path)});
        QVERIFY(f.urls.first().startsWith("https://"));
    }

    // Without the help file every way to the help says so in one Italian information box; with it,
    // the file goes to the desktop and nothing is said.
    void helpWithoutItsFileSaysSo_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("installed");
        // Eleven ways to the help, each with the file missing and with it installed, make 22 rows.
        // The row name holds both parts, for example "F1, help missing", so that a failure tells
        // which case it was.
        for (bool installed : {false, true}) {
            const char* file = installed ? "installed" : "missing";
            for (const char* way : {"Contenuti", "Cercaperargomento", "Iniziarecontarvonel", "Cifratura",
                                    "Condizioniutilizzo", "Tb35", "Tb37", "Tb36", "Tb26", "F1", "generator Aiuto"})
                QTest::addRow("%s, help %s", way, file) << QString::fromLatin1(way) << installed;
        }
    }
    void helpWithoutItsFileSaysSo()
    {
        QFETCH(QString, way);
        QFETCH(bool, installed);
        Fixture f;
        const QString help = QDir(f.programDir.path()).filePath("Tarvonel.chm");
        if (installed) {
            // Opening the file for writing creates it, and it is closed at the end of the block.
            // It stays empty, as its presence is all that matters here.
            QFile file(help);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.window->show();
        f.window->activateWindow();
        // Shortcuts work only in the active window, so without this wait the F1 key could be lost.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        if (way == "F1") {
            QTest::keyClick(f.window.get(), Qt::Key_F1);
        } else if (way == "generator Aiuto") {
            bool helped = false;
            whenModal([&helped](QWidget* d) {
                // The help button is clicked while the generator's dialog is open. The dialog is
                // then rejected, for otherwise the trigger below would not return. The flag proves
                // that the dialog came up and the click was made.
                d->findChild<QPushButton*>("SbHelp")->click();
                helped = true;
                qobject_cast<QDialog*>(d)->reject();
            });
            f.window->Action("Vandrel")->trigger();
            QVERIFY(helped);
        } else if (QToolButton* button = f.window->ToolButton(way)) {
            button->click();
        } else {
            f.window->Action(way)->trigger();
        }
        if (installed) {
            QCOMPARE(f.urls, QStringList{QUrl::fromLocalFile(help).toString()});
            QCOMPARE(f.boxes.shown.size(), 0);
            return;
        }
        QCOMPARE(f.urls, QStringList());
        // Exactly one box: a way to the help that reported the missing file twice would fail here.
        QCOMPARE(f.boxes.shown.size(), 1);
        QCOMPARE(f.boxes.shown.first().type, MessageType::Information);
        QCOMPARE(f.boxes.shown.first().caption, QStringLiteral("Informazione"));
        QCOMPARE(f.boxes.shown.first().text, QString::fromUtf8("La guida in linea non è installata."));
    }

    // A card saved and then closed, by its command or by the inactivity time-out, is offered by the
    // recent-cards submenu, and its item opens it again.
    void recentCardOpensTheCardClosed_data()
    {
        QTest::addColumn<bool>("byTimeOut");
        QTest::newRow("close command") << false;
        QTest::newRow("inactivity close") << true;
    }
    void recentCardOpensTheCardClosed()
    {
        QFETCH(bool, byTimeOut);
        Fixture f;
        f.window->show();
        savedCardWithRecords(f, {"Banca", "Posta"});
        QVERIFY(QFile::exists(f.cardPath));
        QCOMPARE(offeredRecentCards(*f.window), QStringList());
        if (byTimeOut) {
            // Sets the counter directly and not through the options file. The limit of 1 is a
            // single minute, so 60 calls of the timer's handler are enough and no real time
            // passes. The loop stops as soon as the card is closed.
            f.window->Inactivity().setAction(1);
            f.window->Inactivity().setLimit(1);
            f.window->Inactivity().reset();
            for (int second = 0; second < 60 && f.window->State().Lab_mod != CardMode::None; ++second)
                f.window->Timer1Timer();
        } else {
            f.window->Action("Chiudischeda")->trigger();
        }
        QCOMPARE(f.window->State().Lab_mod, CardMode::None);
        QCOMPARE(offeredRecentCards(*f.window), QStringList{f.cardPath});
        auto* recent = f.window->findChild<QMenu*>("MenuFileRecenti");
        // The entry for the submenu is hidden or shown through its menu action, so visibility is
        // read there and not from the menu, which is itself visible only while open.
        QVERIFY(recent->menuAction()->isVisible());
        QVERIFY(recent->isEnabled());

        answerKeyDialog("abcde");
        // "Uno" is the first item of the submenu, and this card is the only one in it. Opening it
        // asks for the key, which is why the answer is armed above.
        f.window->Action("Uno")->trigger();
        QCOMPARE(f.window->State().Lab_mod, CardMode::InFile);
        QCOMPARE(f.window->State().Lab_path, f.cardPath);
        // Both records must come back from the file, so the card was really read and decrypted,
        // not just named in the state.
        QCOMPARE(int(f.window->Card().Lv_pas1.size()), 2);
        QVERIFY(!f.window->IsCovered());
    }

    // The submenu offers every card saved to a new file or opened, the card shown excepted: the last one
    // used first, then by use.
    void recentCardsAreTheCardsSavedAndOpened()
    {
        Fixture f;
        f.window->show();
        const QString first = QDir(f.programDir.path()).filePath("Banca.ovn");
        const QString second = QDir(f.programDir.path()).filePath("Posta.ovn");
        // The path the next save will use. It is changed before the second card so that the two
        // end up in different files.
        f.cardPath = first;
        f.window->Action("Nuovascheda")->trigger();
        answerKeyDialog("abcde");
        f.window->Action("Salvscheda")->trigger();
        QCOMPARE(offeredRecentCards(*f.window), QStringList());

        f.cardPath = second;
        f.window->Action("Nuovascheda")->trigger();
        QCOMPARE(offeredRecentCards(*f.window), QStringList{first});
        answerKeyDialog("abcde");
        f.window->Action("Salvaconnome")->trigger();
        // The second card has just been saved and is on show, so the list still holds only the
        // first.
        QCOMPARE(offeredRecentCards(*f.window), QStringList{first});
        f.window->Action("Chiudischeda")->trigger();
        QCOMPARE(offeredRecentCards(*f.window), (QStringList{second, first}));

        answerKeyDialog("abcde");
        // "Due" is the second item. The list stands at second, first, so this opens the first
        // card.
        f.window->Action("Due")->trigger();
        QCOMPARE(f.window->State().Lab_path, first);
        QCOMPARE(offeredRecentCards(*f.window), QStringList{second});
        f.window->Action("Chiudischeda")->trigger();
        // Opening counts as use: the first card was used last and now leads, so the order is the
        // reverse of the one before.
        QCOMPARE(offeredRecentCards(*f.window), (QStringList{first, second}));
    }

    void folderIconIsWrittenOnce()
    {
        Fixture f;
        const QString icon = QDir(f.programDir.path()).filePath("Cifra.ico");
        QVERIFY(QFile::exists(icon));
        // An image that cannot be read has a width of 0, so this checks that the file is a
        // readable icon and not just present.
        QVERIFY(QImage(icon).width() > 0);
        const QDateTime written = QFileInfo(icon).lastModified();
        Fixture again; // another program folder; this one's icon is left as it is
        QCOMPARE(QFileInfo(icon).lastModified(), written);
    }

    void missingProgramFolderDoesNotStopStartUp()
    {
        TModulo1 modulo;
        // The run secret and the record key are made here by hand, before the window, since this
        // test does without a Fixture, which would bring a program folder that exists.
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        FakeSoundPlayer player;
        FakeMessageBoxes boxes;
        MainWindowSeams seams;
        // The seams hold plain pointers to the fakes. These are declared before the window and so
        // destroyed after it, which keeps the pointers valid for as long as the window lives.
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        seams.xdgFolders = [] { return privateXdgFolders(); };
        TFrmMain window(modulo, "/nonexistent/program/folder", std::move(seams));
        window.show();
        // Start-up must get through with no folder to read from or write to, and leave a window
        // whose own commands work.
        QVERIFY(window.Action("Linguaggio")->isEnabled());
    }

    void cipherViewDump_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("dump");
        // A full line has 16 bytes in 47 characters, two digits each with blanks between. Four
        // bytes take 11, so 36 blanks fill the gap and the text column stays aligned. The bytes 01
        // and FF have no printable form and show as dots.
        QTest::newRow("one short line") << QByteArray("AB\x01\xff", 4) << qint64(4)
                                        << "00000000  41 42 01 FF" + QString(36, ' ') + "  AB..\n";
        // The second argument is the size of the whole file: of 20 bytes 16 are given, so the last
        // line reports the 4 that are not shown.
        QTest::newRow("cut") << QByteArray(16, 'x') << qint64(20)
                             << "00000000  " + QString("78 ").repeated(15) +
                                    "78  xxxxxxxxxxxxxxxx\n... 4 byte non mostrati\n";
        // No bytes give no text at all, not even a line with an offset.
        QTest::newRow("empty") << QByteArray() << qint64(0) << QString();
    }
    void cipherViewDump()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, total);
        QFETCH(QString, dump);
        QCOMPARE(CipherViewer::hexDump(bytes, total), dump);
    }

    void commandLineFillsTheHandOffList()
    {
        Fixture f({"/home/u/note.txt", "/home/u/Banca.ovn"});
        f.window->show();
        // Both paths arrive in the order given, whatever their ending: the text file is kept as
        // well as the card.
        QCOMPARE(f.window->State().Memo2, (QStringList{"/home/u/note.txt", "/home/u/Banca.ovn"}));
    }
};

// Supplies main() with a QApplication, which widgets need. The include that follows brings in the
// code moc makes for the class, required here because the class is declared in a source file and
// not in a header.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
