/*
 * Checks the program's pictures by drawing them into images and counting or comparing pixels. The
 * first tests take the small and large picture tables and look for missing, blank, misplaced or
 * repeated entries. The later ones start a main window, open the windows its commands lead to and
 * measure whether each button's disabled picture can be told from the enabled one. A modal window
 * holds up the call that opens it, so a ModalWatch set up beforehand inspects and closes it from a
 * timer. All of this relies on initTestCase having set the icon theme first.
 */
#include "common/WidgetTestUtil.h"
#include "records/Apri.h"
#include "records/Salva.h"
#include "shell/MainWindowFixture.h"
#include "shell/DataModule.h"
#include "shell/Main.h"
#include "ui/Icons.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// The pixel ratio is fixed at 1.0, so the result does not depend on the scaling of the screen. One
// common format lets two renderings be compared pixel by pixel.
QImage render(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    // An alpha of 32 out of 255 or less counts as empty, so faint smoothing at the edges does not
    // make a blank picture look drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 32 ? 1 : 0;
    return count;
}

// Pixels whose colour differs clearly between two pictures of the same size.
int clearlyDifferentPixels(const QImage& a, const QImage& b)
{
    // Reads both images at the coordinates of the first, so the second must be at least as large.
    // disabledToolButtonLooksDisabled compares the sizes before calling.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Sum of the differences in the four channels, 0 to 1020. A change of 20 in each of
            // red, green and blue gives 60 and does not count, while 21 in each gives 63 and does.
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            count += distance > 60 ? 1 : 0;
        }
    }
    return count;
}

using MainWindow = testing::MainWindowFixture;

// How a button's picture shows disabled against how it shows enabled, both drawn over the button's
// background: the colour saturation (0 to 255) it loses on average, and the part of its contrast with
// the background it keeps. A person tells a disabled picture from an enabled one by either.
struct DisabledLook
{
    // The two defaults describe a disabled picture identical to the enabled one. A picture that
    // cannot be measured therefore ends up reported and is not passed over.
    double saturationLost = 0;
    double contrastKept = 1;
};

// Draws the icon in both modes over the same background and compares them only where the enabled
// picture has visible pixels. Counting the empty surroundings would dilute the average.
DisabledLook disabledLook(const QIcon& icon, const QSize& size, const QColor& background)
{
    const auto over = [&](QIcon::Mode mode) {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
        image.fill(background);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, icon.pixmap(size, 1.0, mode));
        return image;
    };
    // Taken from the bare picture, because once it is drawn over an opaque background every pixel
    // has full alpha and the shape can no longer be told. Both drawings start at (0, 0), so the
    // coordinates agree.
    const QImage mask = icon.pixmap(size, 1.0, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage enabled = over(QIcon::Normal);
    const QImage disabled = over(QIcon::Disabled);
    const int ground = qGray(background.rgb());
    double saturation = 0, enabledContrast = 0, disabledContrast = 0;
    int pixels = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(mask.pixel(x, y)) <= 32)
                continue;
            ++pixels;
            const QRgb on = enabled.pixel(x, y);
            const QRgb off = disabled.pixel(x, y);
            // The difference keeps its sign: pixels that gain saturation when disabled offset
            // those that lose it.
            saturation += QColor::fromRgb(on).hsvSaturation() - QColor::fromRgb(off).hsvSaturation();
            enabledContrast += std::abs(qGray(on) - ground);
            disabledContrast += std::abs(qGray(off) - ground);
        }
    }
    // Guards both divisions below, against a picture with no visible pixel and against one exactly
    // as bright as its background.
    if (pixels == 0 || enabledContrast == 0)
        return {};
    // With a summed contrast of 12000 enabled and 4800 disabled, the part kept is 0.4.
    return {saturation / pixels, disabledContrast / enabledContrast};
}

// The buttons with a picture of a window whose disabled picture a person could take for the enabled one:
// neither its colour gone (a saturation loss of 40 at least) nor its contrast at most 45 %.
QStringList lookAlikeButtons(QWidget* window, int* looked)
{
    QStringList faults;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons without a name are passed over, as are those whose name starts with "qt_", the
        // prefix Qt gives to its own internal widgets.
        const QString name = button->objectName();
        if (button->icon().isNull() || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // Counted after the filter and never reset here, so the caller can tell a window without
        // faults from one where nothing was looked at.
        ++*looked;
        auto* tool = qobject_cast<QToolButton*>(button);
        // An auto-raise tool button lies flat on the window until the mouse is over it, so its
        // picture is judged against the window's colour.
        const QColor background =
            button->palette().color(tool && tool->autoRaise() ? QPalette::Window : QPalette::Button);
        const DisabledLook look = disabledLook(button->icon(), button->iconSize(), background);
        // Both signs must be missing for a fault. A loss of 10 with 0.30 of the contrast kept
        // passes, and so does a loss of 60 with 0.90 kept, but a loss of 10 with 0.90 kept is
        // reported.
        if (look.saturationLost < 40 && look.contrastKept > 0.45)
            faults << QStringLiteral("%1 %2: saturation lost %3, contrast kept %4")
                          .arg(window->objectName(), name)
                          .arg(look.saturationLost, 0, 'f', 1)
                          .arg(look.contrastKept, 0, 'f', 2);
    }
    return faults;
}

// Acts on the next modal window while it lives; one that never opens leaves nothing behind.
class ModalWatch
{
public:
    // Create it before the call that opens the window, since that call returns only when the
    // window closes. The timer keeps firing inside the modal window's own event loop, and it stops
    // for good when the watch is destroyed.
    explicit ModalWatch(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_outer) {
                // Stopped before acting, because the action may open a further window whose event
                // loop would let the timer fire again and repeat the action.
                m_timer.stop();
                m_act(modal);
            }
        });
        // Remembers a modal window that is already open, so that a watch created inside another
        // one's action waits for the next window and does not act on the current one.
        m_outer = QApplication::activeModalWidget();
        m_timer.start();
    }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    // Only compared, never dereferenced, so it does no harm if that window is deleted meanwhile.
    QWidget* m_outer = nullptr;
};

// Rejecting a dialog ends its exec() as a cancel, so the command that opened it goes on without
// accepted input.
void closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// The main window with a saved card of two records, the first one selected: every command it has can be
// used.
void everyCommandAtHand(MainWindow& m)
{
    TFrmMain& window = *m.window;
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.Action(QStringLiteral("Nuovascheda"))->trigger();
    // Searched at every depth, as the tree's nesting is not assumed.
    const auto roots = window.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!roots.isEmpty());
    // The records refer to their group by its index in the card, which the tree item found above
    // does not give.
    int root = -1;
    for (int group = 0; group < window.Card().GroupCount(); ++group) {
        if (window.Card().Tw2[static_cast<std::size_t>(group)].text == QLatin1String("Root"))
            root = group;
    }
    for (const char* identifier : {"Banca", "Posta"}) {
        TPasswordRecord record;
        record.IDENTIFICATIVO = QLatin1String(identifier);
        record.PASSWORD = m.modulo.keys.EncryptWithRecordKey("segreta");
        // The last character is the identifier's first letter, B or P, so the two records differ
        // in DATA.
        record.DATA = QStringLiteral("21/12/26 10.00.0") + QLatin1Char(identifier[0]);
        record.ABX = root;
        record.GRUPPI = QStringLiteral("Root");
        window.Card().AppendRecord(record);
    }
    // Makes Root the current group, the one both records were given.
    window.GroupTree()->setCurrentItem(roots.first());
    // The records were put into the card directly and not through a command, so the session is
    // told of the change here.
    window.Session().MarkChanged();
    // Set up before the command is triggered, because the dialog then holds trigger() until it is
    // answered. Both fields get the same text so that the entry agrees with its repetition.
    test::whenModal([](QWidget* d) {
        auto* salva = qobject_cast<TFrmSalva*>(d);
        salva->KeyField()->SetPlainText("abcde");
        salva->VerifyField()->SetPlainText("abcde");
        salva->findChild<QPushButton*>(QStringLiteral("SbOk"))->click();
    });
    window.Action(QStringLiteral("Salvaconnome"))->trigger();
    // Chosen again after saving, then the selection is cleared, so that the first row ends up as
    // the only one selected. The list must have a row at this point, which Root with its two
    // records provides.
    window.GroupTree()->setCurrentItem(roots.first());
    window.RecordList()->clearSelection();
    window.RecordList()->topLevelItem(0)->setSelected(true);
    // A temporary password, which the record editor's list shows.
    window.Card().Lv_list.push_back({QStringLiteral("/home/utente/Documenti/relazione.pdf"), "x"});
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before all the tests. If the theme is not the expected one it fails
    // here, and the remaining tests are not run.
    void initTestCase()
    {
        icons::ensureIconTheme();
        // The set-up script installs the full-colour theme; the table is drawn from it.
        QCOMPARE(QIcon::themeName(), QStringLiteral("oxygen"));
    }

    // Draws both tables, with index and meaning, on one sheet for a person to look over. The only
    // thing tested is that the sheet can be saved.
    void contactSheet()
    {
        const auto smallSet = icons::smallPictures();
        const auto largeSet = icons::largePictures();
        const int columns = 6, cellWidth = 190, cellHeight = 40;
        // Rounds up, so that a last row only partly filled still gets its space: 118 pictures in 6
        // columns give (118 + 5) / 6 = 20 rows.
        const int smallRows = int(smallSet.size() + columns - 1) / columns;
        const int largeRows = int(largeSet.size() + columns - 1) / columns;
        // The two extra rows are for the headings.
        QImage sheet(columns * cellWidth, (smallRows + largeRows + 2) * cellHeight, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        // Shared by both lambdas, each of which moves it past what it has drawn. The calls below
        // must therefore follow the order of the sheet.
        int row = 0;
        auto heading = [&](const QString& text) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(8, row * cellHeight, sheet.width(), cellHeight), Qt::AlignVCenter, text);
            ++row;
        };
        auto draw = [&](std::span<const icons::Picture> set, bool large) {
            for (std::size_t i = 0; i < set.size(); ++i) {
                // Picture 8 of a set falls in column 2 and row 1, so x is 380 and y is 40 below
                // the first row of the set.
                const int x = int(i % columns) * cellWidth;
                const int y = (row + int(i / columns)) * cellHeight;
                const QIcon icon = large ? icons::large(set[i].index) : icons::small(set[i].index);
                const int size = large ? 32 : 16;
                // Both sizes are centred in a slot 32 wide: a small picture starts 8 further right
                // than a large one, and the captions line up at x + 42.
                painter.drawPixmap(x + 4 + (32 - size) / 2, y + (cellHeight - size) / 2, icon.pixmap(size, size));
                painter.drawText(QRect(x + 42, y, cellWidth - 44, cellHeight), Qt::AlignVCenter,
                                 QStringLiteral("%1 %2").arg(set[i].index).arg(QLatin1String(set[i].meaning)));
            }
            row += int(set.size() + columns - 1) / columns;
        };
        heading(QStringLiteral("ImageList1 (16 x 16)"));
        draw(smallSet, false);
        heading(QStringLiteral("ImageList3 (32 x 32)"));
        draw(largeSet, true);
        // The painter must be finished with the sheet before the image is saved.
        painter.end();
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(sheet.save(dir + QStringLiteral("/icons-contact-sheet.png")));
    }

    // The index in each row's name keeps the names apart even where two pictures share a meaning.
    void everyPictureIsDrawn_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        for (const icons::Picture& p : icons::smallPictures())
            QTest::addRow("small %d %s", p.index, p.meaning) << false << p.index << QString::fromLatin1(p.name);
        for (const icons::Picture& p : icons::largePictures())
            QTest::addRow("large %d %s", p.index, p.meaning) << true << p.index << QString::fromLatin1(p.name);
    }

    void everyPictureIsDrawn()
    {
        QFETCH(bool, large);
        QFETCH(int, index);
        QFETCH(QString, name);
        // Asked first, so that a name missing from the theme is reported as such and not as an
        // empty icon.
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name + " is not in the theme"));
        const QIcon icon = large ? icons::large(index) : icons::small(index);
        QVERIFY(!icon.isNull());
        const QImage image = render(icon, large ? 32 : 16);
        // An icon can be non-null and still draw nothing, which only the pixels reveal.
        QVERIFY2(opaquePixels(image) > 0, "the picture is blank");
    }

    void smallIndexesAreInOrder()
    {
        // small(i) looks its row up by position.
        const auto set = icons::smallPictures();
        // The fixed number catches a row added or dropped at the end, which the comparison of
        // positions alone would not notice.
        QCOMPARE(int(set.size()), 118);
        for (std::size_t i = 0; i < set.size(); ++i)
            QCOMPARE(set[i].index, int(i));
    }

    void groupIconsAreAllDifferent()
    {
        // A group picker of 98 icons where two look alike would hide a choice.
        QSet<QString> names;
        // Compares names, not drawings. A set keeps a repeated name once, so a single repeat
        // leaves it one short.
        for (int i = 0; i < icons::kGroupIconCount; ++i)
            names.insert(icons::smallName(i));
        QCOMPARE(names.size(), qsizetype(icons::kGroupIconCount));
    }

    void distinctCommandsLookDifferent_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // These are indexes into the small pictures. Three dictionaries need three rows for each
        // pair to be compared.
        QTest::newRow("Italian and English dictionaries") << 101 << 102;
        QTest::newRow("Italian and Latin dictionaries") << 101 << 103;
        QTest::newRow("English and Latin dictionaries") << 102 << 103;
        QTest::newRow("Ok and Chiudi") << icons::kOkPicture << icons::kClosePicture;
        QTest::newRow("Ok and Aiuto") << icons::kOkPicture << icons::kHelpPicture;
        QTest::newRow("Chiudi and Aiuto") << icons::kClosePicture << icons::kHelpPicture;
        QTest::newRow("Dizionari and the default root folder") << 13 << 97;
        QTest::newRow("Anti Brute Force and eMail") << 51 << 5;
    }

    void distinctCommandsLookDifferent()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        // One differing pixel is enough here. This rules out identical pictures, not merely
        // similar ones.
        QVERIFY(render(icons::small(first), 16) != render(icons::small(second), 16));
    }

    void newPasswordAndChangeMasterKeyLookDifferent()
    {
        MainWindow m;
        QToolButton* newPassword = m.window->ToolButton(QStringLiteral("Tb9"));
        QToolButton* changeKey = m.window->ToolButton(QStringLiteral("Tb18"));
        QVERIFY(newPassword && changeKey);
        // The tool buttons and the actions carry icons of their own, so each pair is compared
        // separately, at 24 and at 16 pixels.
        QVERIFY(render(newPassword->icon(), 24) != render(changeKey->icon(), 24));
        QVERIFY(render(m.window->Action(QStringLiteral("Inseriscipas"))->icon(), 16) !=
                render(m.window->Action(QStringLiteral("Cambiamaster"))->icon(), 16));
    }

    // Every button with a picture, in the main window and in the windows its commands open, shows a
    // disabled picture a person tells from the enabled one.
    void everyWindowsButtonsLookDisabled_data()
    {
        // Name of the main window's action that opens the window. Empty means the main window
        // itself, and "open card" is no action but a word the test handles apart.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("inside"); // the button of the window that opens the window looked at
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << ""
                                     << ""
                                     << "FrmMain";
        QTest::newRow("record editor") << "Inseriscipas"
                                       << ""
                                       << "FrmPasw";
        // Takes two steps: the command opens the record editor, and a click on SbTempore there
        // opens the list. The last column names the window that must finally be seen.
        QTest::newRow("temporary passwords") << "Inseriscipas"
                                             << "SbTempore"
                                             << "FrmLista";
        QTest::newRow("group editor") << "Gruppo"
                                      << ""
                                      << "FrmGruppi";
        QTest::newRow("icon picker") << "Gruppo"
                                     << "SbIco"
                                     << "FrmIcone";
        QTest::newRow("search") << "Trovapas"
                                << ""
                                << "FrmRicerca";
        QTest::newRow("personal alphabet") << "Crealfa"
                                           << ""
                                           << "FrmAlfa";
        QTest::newRow("card summary") << "Riepilog"
                                      << ""
                                      << "FrmScheda";
        QTest::newRow("card security") << "Sicarc"
                                       << ""
                                       << "FrmGlobal";
        QTest::newRow("password analysis") << "Analipas"
                                           << ""
                                           << "FrmAnalizza";
        QTest::newRow("clipboard viewer") << "Vediclipbo"
                                          << ""
                                          << "FrmClipbo";
        QTest::newRow("security parameters") << "Parametri"
                                             << ""
                                             << "FrmSetting";
        QTest::newRow("Master Key") << "Cambiamaster"
                                    << ""
                                    << "FrmSalva";
        QTest::newRow("open card") << "open card"
                                   << ""
                                   << "FrmApri";
        QTest::newRow("generator") << "Vandrel"
                                   << ""
                                   << "FrmGenera";
        QTest::newRow("file encryption") << "Cifrafile"
                                         << ""
                                         << "FrmCifrafile";
        QTest::newRow("address book") << "Cifrafile"
                                      << "TbRub"
                                      << "FrmRubrica";
        QTest::newRow("backup wizard") << "Backup"
                                       << ""
                                       << "FrmBackup";
        QTest::newRow("options") << "Opzioni"
                                 << ""
                                 << "FrmOpzioni";
        QTest::newRow("language") << "Linguaggio"
                                  << ""
                                  << "FrmLanguage";
        QTest::newRow("about") << "About"
                               << ""
                               << "FrmAbout";
    }

    void everyWindowsButtonsLookDisabled()
    {
        QFETCH(QString, command);
        QFETCH(QString, inside);
        QFETCH(QString, window);
        MainWindow m;
        // Each row starts from its own main window with a card and a selected record, since a
        // command that is not available would open nothing.
        everyCommandAtHand(m);
        QStringList faults;
        // Stays empty if no window opens, so the comparison with the expected name fails and the
        // test does not pass unnoticed.
        QString seen;
        int looked = 0;
        const auto lookAt = [&](QWidget* shown) {
            seen = shown->objectName();
            faults << lookAlikeButtons(shown, &looked);
        };
        if (command.isEmpty()) {
            lookAt(m.window.get());
        } else {
            const ModalWatch watch([&](QWidget* d) {
                if (inside.isEmpty()) {
                    lookAt(d);
                } else {
                    // Must exist before the click below, which returns only when the inner window
                    // has closed. The outer window is then the modal one, so this watch ignores
                    // it.
                    const ModalWatch nested([&](QWidget* inner) {
                        lookAt(inner);
                        closeWindow(inner);
                    });
                    d->findChild<QAbstractButton*>(inside)->click();
                }
                // The click may already have closed this window. If it is still open it has to be
                // closed here, or the command that opened it would never return.
                if (d->isVisible())
                    closeWindow(d);
            });
            // The dialog asks for a function to receive the key. The watch dismisses the dialog
            // without entering one.
            if (command == QLatin1String("open card"))
                m.window->OpenCardDialog()->AskMasterKey(
                    [](const SecureString&) { return TFrmApri::OkOutcome::Close; });
            else
                m.window->Action(command)->trigger();
        }
        // Checked before the faults, so that a wrong or missing window is named first.
        QCOMPARE(seen, window);
        // Without this, a window in which no button was examined would count as faultless.
        QVERIFY(looked > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void disabledToolButtonLooksDisabled_data()
    {
        QTest::addColumn<QString>("button");
        // The buttons that looked the same with and without a card.
        QTest::newRow("find") << QStringLiteral("Tb16");
        QTest::newRow("hide") << QStringLiteral("Tb15");
        QTest::newRow("analysis") << QStringLiteral("Tb20");
        QTest::newRow("lock") << QStringLiteral("Tb21");
    }

    void disabledToolButtonLooksDisabled()
    {
        QFETCH(QString, button);
        MainWindow m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        QToolButton* b = m.window->ToolButton(button);
        QVERIFY(b);
        // Set explicitly both times, so the result does not depend on whether the command is
        // available without a card.
        b->setEnabled(true);
        // grab() draws the whole button, frame and background included, as the style shows it.
        // This tests what appears on the screen and not just the icon's disabled mode.
        const QImage enabled = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        b->setEnabled(false);
        const QImage disabled = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // clearlyDifferentPixels relies on equal sizes.
        QCOMPARE(disabled.size(), enabled.size());
        // A greyed picture changes most of its pixels, not a few at the edges.
        const int picture = opaquePixels(render(b->icon(), b->iconSize().width()));
        QVERIFY(picture > 0);
        const int changed = clearlyDifferentPixels(enabled, disabled);
        // The bound is a third of the picture's visible pixels. With 300 of them, 100 changed
        // pixels pass, while 99 give 297 and fail. Multiplying avoids the rounding of an integer
        // division.
        QVERIFY2(changed * 3 >= picture, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(picture)));
    }
};

QTEST_MAIN(TestIcons)
#include "TestIcons.moc"
