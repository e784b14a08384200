/*
 * Checks that the TFrmClipbo window mirrors the system clipboard, hides copied passwords behind a
 * placeholder and empties when the countdown of ClipboardCopy runs out. The tests change the real
 * clipboard, directly or through QtClipboardWriter, and compare the window's content straight
 * afterwards. As the clipboard is shared by the whole process, it is cleared before each test.
 */
#include "ClipboardTestSupport.h"

#include "records/Clipbo.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// QVERIFY returns only from this helper: a failed save marks the test as failed, but the calling
// test goes on.
void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// Gives a marker text instead of dereferencing null, so that a missing label shows up as a
// readable mismatch.
QString labelText(const QWidget* window, const char* name)
{
    const auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

class TestClipbo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { icons::ensureIconTheme(); }
    void init() { QGuiApplication::clipboard()->clear(); }
    void followsTheClipboard();
    void showsTheCountdownClearing();
    void buttons();
    void textsOfAnotherLanguage();
};

void TestClipbo::followsTheClipboard()
{
    LanguageTable language;
    TFrmClipbo window(language, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vedi clipboard"));
    QCOMPARE(labelText(&window, "Label1"), QStringLiteral("Clipboard di Windows"));
    QCOMPARE(labelText(&window, "Label2"), QStringLiteral("Controlla la presenza di valori in memoria"));
    QCOMPARE(window.ShownText(), QString());

    QGuiApplication::clipboard()->setText(QStringLiteral("Lista della spesa: pane, latte"));
    // Nothing waits between the change and the comparison, so the new text has to be available as
    // soon as setText() returns.
    QCOMPARE(window.ShownText(), QStringLiteral("Lista della spesa: pane, latte"));
    saveScreenshot(&window, QStringLiteral("clipbo-text.png"));

    // A copied password is there, but not shown.
    QtClipboardWriter writer;
    writer.writeSecret(QStringLiteral("pw-uno"));
    // The placeholder alone would not rule out a leak if it contained the text, hence the second
    // check.
    QCOMPARE(window.ShownText(), TFrmClipbo::SecretPlaceholder());
    QVERIFY(!window.ShownText().contains(QStringLiteral("pw-uno")));
    saveScreenshot(&window, QStringLiteral("clipbo-secret.png"));

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    QVERIFY(window.ShowsImage());
    // An image replaces the earlier content completely; no text or placeholder may remain beside
    // it.
    QCOMPARE(window.ShownText(), QString());

    writer.clear();
    QVERIFY(!window.ShowsImage());
    QCOMPARE(window.ShownText(), QString());
}

void TestClipbo::showsTheCountdownClearing()
{
    KeyStore keys;
    // The key is made first because filling the card uses the key store.
    keys.MakeRecordKey();
    CardData card;
    fillViewedCard(card, keys);
    SoundRig rig;
    QtClipboardWriter writer;
    // Works on objects declared earlier in this function, which are destroyed after it.
    ClipboardCopy copy(card, {writer, rig.sounds, rig.messages, keys});

    LanguageTable language;
    TFrmClipbo window(language, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(copy.ClipboExecute(false));
    QCOMPARE(window.ShownText(), TFrmClipbo::SecretPlaceholder());
    // The ticks are called by hand instead of waiting for real time. This loop makes 14 of them,
    // and the secret must still be there; the 15th, after the loop, clears it.
    for (int second = 1; second < 15; ++second)
        copy.Timer2Timer();
    QCOMPARE(window.ShownText(), TFrmClipbo::SecretPlaceholder());
    copy.Timer2Timer();
    QCOMPARE(window.ShownText(), QString());
    // The clipboard itself is checked too, since an empty window alone would not prove that the
    // password is gone.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestClipbo::buttons()
{
    LanguageTable language;
    QList<int> contexts;
    // The window reports help requests through this callback, which records the context number;
    // the list is declared first so that it outlives the window.
    TFrmClipbo window(language, [&](int context) { contexts << context; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* help = window.findChild<QPushButton*>(QStringLiteral("SbHelp"));
    auto* close = window.findChild<QPushButton*>(QStringLiteral("SbClose"));
    QVERIFY(help && close);
    QCOMPARE(help->text(), QStringLiteral("&Aiuto"));
    QCOMPARE(close->text(), QStringLiteral("&Chiudi"));
    QCOMPARE(close->toolTip(), QStringLiteral("Chiudi"));
    QCOMPARE(close->statusTip(), QStringLiteral("Chiude la finestra attiva"));

    help->click();
    QCOMPARE(contexts, QList<int>{37});
    close->click();
    QVERIFY(!window.isVisible());
}

void TestClipbo::textsOfAnotherLanguage()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable language;
    // The name selects the pack and is set before load() reads it; the window is built last, from
    // the filled table.
    language.setName(QStringLiteral("Relabel"));
    language.load(testing::languageFixtureDir());
    TFrmClipbo window(language, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("L375 \u00E8"));
    QCOMPARE(labelText(&window, "Label1"), QStringLiteral("L376 \u00E8"));
    QCOMPARE(labelText(&window, "Label2"), QStringLiteral("L377 \u00E8"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SbClose"))->text(), QStringLiteral("L231 \u00E8"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SbHelp"))->toolTip(), QStringLiteral("L235 \u00E8"));
}

QTEST_MAIN(TestClipbo)
#include "TestClipbo.moc"
