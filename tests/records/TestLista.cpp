/*
 * Opens the TFrmLista picker over two temporary passwords and checks what it shows and which row
 * it hands back. Rig holds the rows and the fakes, and its pick() queues a lambda before blocking
 * in the static TFrmLista::Pick(). As Pick() makes the dialog itself, the lambda finds it as the
 * active modal window. The result is the index of the accepted row, or nothing when the picker is
 * closed.
 */
#include "records/Lista.h"

#include "ui/Icons.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tarvonel;

namespace {

// sounds and messages refer to the members declared above them, so the order of these members has
// to stay.
struct Rig
{
    LanguageTable language;
    testing::FakeOptions options;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{options.reader(), player};
    StandardMessages messages{language, boxes, sounds};
    // The second member of a row stands for encrypted bytes. The word "cipher" in it lets a test
    // notice if those bytes ever reach the screen.
    std::vector<TemporaryPassword> rows{{QStringLiteral("/home/user/report.pdf"), "cipher text of the first"},
                                        {QStringLiteral("/home/user/photos/beach.jpg"), "cipher text of the second"}};
    QList<int> help;

    // Opens a picker and runs `inside` while it is shown; closes it if `inside` did not.
    std::optional<int> pick(const std::function<void(TFrmLista*)>& inside)
    {
        // No pointer to the picker exists yet at this point, so the lambda looks it up when it
        // runs. It closes a picker that `inside` left open, for otherwise Pick() would not return.
        QTimer::singleShot(0, [inside] {
            auto* picker = qobject_cast<TFrmLista*>(QApplication::activeModalWidget());
            QVERIFY(picker);
            inside(picker);
            if (picker->isVisible())
                picker->reject();
        });
        return TFrmLista::Pick(
            rows, language, messages, [this](int context) { help << context; }, nullptr);
    }
};

QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestLista : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { icons::ensureIconTheme(); }
    void showsPathsWithMaskedPasswords();
    void okNeedsASelection();
    void closeHandsNothingOver();
};

void TestLista::showsPathsWithMaskedPasswords()
{
    Rig r;
    r.pick([&](TFrmLista* picker) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("Lista temporanea..."));
        QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("Label20"))->text(),
                 QStringLiteral("Lista temporanea password"));
        QTreeWidget* list = picker->RowList();
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("PERCORSO FILE"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("PASSWORD"));
        QCOMPARE(list->topLevelItemCount(), 2);
        // The tree keeps the order of the rows vector, so a row number in the list is also an
        // index into it.
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("/home/user/photos/beach.jpg"));
        // Every row shows the same mask: neither a password nor its length is on the screen.
        QCOMPARE(list->topLevelItem(0)->text(1), list->topLevelItem(1)->text(1));
        QVERIFY(!list->topLevelItem(0)->text(1).contains(QStringLiteral("cipher")));
        QVERIFY(!list->topLevelItem(0)->icon(1).isNull());
        QCOMPARE(list->statusTip(), QStringLiteral("Selezionare un valore per avviare la procedura"));
        // Selects a row so that the saved picture shows the selection too.
        list->setCurrentItem(list->topLevelItem(0));
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
        QDir().mkpath(dir);
        QVERIFY(picker->grab().save(dir + QStringLiteral("/temporary-password-picker.png")));
        QTest::mouseClick(button(picker, "SbHelp"), Qt::LeftButton);
    });
    QCOMPARE(r.help, QList<int>{TFrmLista::kHelpContext});
}

void TestLista::okNeedsASelection()
{
    Rig r;
    const std::optional<int> row = r.pick([&](TFrmLista* picker) {
        // Nothing is selected yet: Ok shows one message and the picker stays open for another try.
        QTest::mouseClick(button(picker, "SbOk"), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QCOMPARE(r.boxes.shown.size(), 1);
        QCOMPARE(r.boxes.shown[0].text, QString::fromUtf8("Attenzione: è necessario selezionare un valore!"));
        QTreeWidget* list = picker->RowList();
        // visualItemRect() is relative to the viewport, so the click has to be sent there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        QTest::mouseClick(button(picker, "SbOk"), Qt::LeftButton);
        QVERIFY(!picker->isVisible());
    });
    QCOMPARE(row, std::optional<int>(1));
    // Still the one box from the first attempt; the accepted row adds none.
    QCOMPARE(r.boxes.shown.size(), 1);
}

void TestLista::closeHandsNothingOver()
{
    Rig r;
    const std::optional<int> row = r.pick([&](TFrmLista* picker) {
        // A row is selected before closing, so the empty result comes from SbClose and not from a
        // missing selection.
        picker->RowList()->setCurrentItem(picker->RowList()->topLevelItem(0));
        QTest::mouseClick(button(picker, "SbClose"), Qt::LeftButton);
    });
    QCOMPARE(row, std::nullopt);
}

QTEST_MAIN(TestLista)
#include "TestLista.moc"
