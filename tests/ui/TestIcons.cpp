/*
 * Checks the program's picture tables against the installed icon theme: each listed picture must
 * exist and draw something, the small table must keep its order, and chosen pairs must not look
 * alike. Icons are fetched by index, rendered to plain images and judged by their pixels, so most
 * tests need no window; the tool button tests build the main window through its fixture. The theme
 * must be set before a picture is looked up, which the set-up step does. One test also saves a
 * sheet of all listed pictures for viewing by eye.
 */
#include "shell/MainWindowFixture.h"
#include "shell/DataModule.h"
#include "shell/Main.h"
#include "ui/Icons.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// The ratio is fixed at 1.0 so that size means real pixels on a high-density screen too, and the
// single format lets two results be compared directly with != and read by alpha.
QImage render(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Nearly transparent pixels, such as faint soft edges, do not count: alpha 32 is left out, 33 is
// counted.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 32 ? 1 : 0;
    return count;
}

// Pixels whose colour differs clearly between two pictures of the same size.
int clearlyDifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The four channel differences are summed, so a grey shift of 20 in red, green and
            // blue gives 60 and is not counted, while 21 gives 63 and is.
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            count += distance > 60 ? 1 : 0;
        }
    }
    return count;
}

using MainWindow = testing::MainWindowFixture;

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails, so a missing theme
    // shows as one failure here.
    void initTestCase()
    {
        icons::ensureIconTheme();
        // The set-up script installs the full-colour theme; the table is drawn from it.
        QCOMPARE(QIcon::themeName(), QStringLiteral("oxygen"));
    }

    void contactSheet()
    {
        const auto smallSet = icons::smallPictures();
        const auto largeSet = icons::largePictures();
        const int columns = 6, cellWidth = 190, cellHeight = 40;
        // Division rounded up: 118 pictures in 6 columns give 123 / 6 = 20 rows, the last one
        // partly filled. The 2 added to the sheet's height below is for the two headings.
        const int smallRows = int(smallSet.size() + columns - 1) / columns;
        const int largeRows = int(largeSet.size() + columns - 1) / columns;
        QImage sheet(columns * cellWidth, (smallRows + largeRows + 2) * cellHeight, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int row = 0;
        auto heading = [&](const QString& text) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(8, row * cellHeight, sheet.width(), cellHeight), Qt::AlignVCenter, text);
            ++row;
        };
        // Draws from the shared row downwards and moves it on only after the loop, because each y
        // is counted from the row where the set began.
        auto draw = [&](std::span<const icons::Picture> set, bool large) {
            for (std::size_t i = 0; i < set.size(); ++i) {
                const int x = int(i % columns) * cellWidth;
                const int y = (row + int(i / columns)) * cellHeight;
                const QIcon icon = large ? icons::large(set[i].index) : icons::small(set[i].index);
                const int size = large ? 32 : 16;
                // Both sizes are centred in a 32 pixel column, so the texts line up: a small icon
                // starts at x + 12, a large one at x + 4.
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
        // Painting must be finished before the image is saved.
        painter.end();
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(sheet.save(dir + QStringLiteral("/icons-contact-sheet.png")));
    }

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
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name + " is not in the theme"));
        const QIcon icon = large ? icons::large(index) : icons::small(index);
        QVERIFY(!icon.isNull());
        const QImage image = render(icon, large ? 32 : 16);
        // An icon that is not null can still give an empty pixmap, so the pixels are counted as
        // well.
        QVERIFY2(opaquePixels(image) > 0, "the picture is blank");
    }

    void smallIndexesAreInOrder()
    {
        // small(i) looks its row up by position.
        const auto set = icons::smallPictures();
        // Adding or removing a small picture means changing this count; the fixed indexes in the
        // tests below depend on the same order.
        QCOMPARE(int(set.size()), 118);
        for (std::size_t i = 0; i < set.size(); ++i)
            QCOMPARE(set[i].index, int(i));
    }

    void groupIconsAreAllDifferent()
    {
        // A group picker of 98 icons where two look alike would hide a choice.
        QSet<QString> names;
        for (int i = 0; i < icons::kGroupIconCount; ++i)
            names.insert(icons::smallName(i));
        // The set drops repeats, so one name used twice leaves it one short. Only names are
        // compared, not the drawings.
        QCOMPARE(names.size(), qsizetype(icons::kGroupIconCount));
    }

    void distinctCommandsLookDifferent_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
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
        // One differing pixel is enough to pass.
        QVERIFY(render(icons::small(first), 16) != render(icons::small(second), 16));
    }

    void newPasswordAndChangeMasterKeyLookDifferent()
    {
        MainWindow m;
        QToolButton* newPassword = m.window->toolButton(QStringLiteral("Tb9"));
        QToolButton* changeKey = m.window->toolButton(QStringLiteral("Tb18"));
        QVERIFY(newPassword && changeKey);
        QVERIFY(render(newPassword->icon(), 24) != render(changeKey->icon(), 24));
        QVERIFY(render(m.window->action(QStringLiteral("Inseriscipas"))->icon(), 16) !=
                render(m.window->action(QStringLiteral("Cambiamaster"))->icon(), 16));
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
        QToolButton* b = m.window->toolButton(button);
        QVERIFY(b);
        // Both states are set by hand, so the result does not depend on how the window left the
        // button.
        b->setEnabled(true);
        const QImage enabled = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        b->setEnabled(false);
        const QImage disabled = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The pixel comparison walks the first image's size, so the second must match it.
        QCOMPARE(disabled.size(), enabled.size());
        // A greyed picture changes most of its pixels, not a few at the edges.
        const int picture = opaquePixels(render(b->icon(), b->iconSize().width()));
        // With a count of zero the check below would pass whatever had changed.
        QVERIFY(picture > 0);
        const int changed = clearlyDifferentPixels(enabled, disabled);
        // The bound is one third of the icon's visible pixels: for 300 of them, 100 changed pixels
        // pass and 99 fail.
        QVERIFY2(changed * 3 >= picture, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(picture)));
    }
};

// Creates the QApplication that pixmaps and widgets need before the tests run.
QTEST_MAIN(TestIcons)
#include "TestIcons.moc"
