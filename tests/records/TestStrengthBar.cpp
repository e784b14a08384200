/*
 * Checks the coloured strength bar as it is painted, by rendering widgets to images and comparing
 * single pixels. An evaluation of a secret goes to showStrength, after which the bar's caption,
 * end colour or position is read back. Each test builds its own widgets and shares no state with
 * the others. Two of them also save a screenshot below the build directory.
 */
#include "records/StrengthDisplay.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <string>

using namespace tarvonel;

namespace {

// QVERIFY returns from this helper only, so after a failed save the test is marked as failed but
// its caller still runs on.
void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// How far a pixel is from a colour, channel by channel.
int distance(const QColor& a, const QColor& b)
{
    // The sum runs from 0 for equal colours to 765 for black against white; red against yellow
    // gives 255, as only green differs. Alpha is ignored.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

class TestStrengthBar : public QObject
{
    Q_OBJECT

private slots:
    void showsTheEvaluation_data();
    void showsTheEvaluation();
    void emptyTextOnlyResetsThePosition();
    void emptyBarIsNoTextField();
};

void TestStrengthBar::showsTheEvaluation_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("weak") << QByteArray("abc") << "24 Bit Key " << QColor(255, 0, 0);
    QTest::newRow("medium") << QByteArray("!&=^*@a") << "56 Bit Key " << QColor(255, 255, 0);
    QTest::newRow("strong") << QByteArray("!&=^*+]\xB0@,_a") << "96 Bit Key " << QColor(0, 255, 0);
}

void TestStrengthBar::showsTheEvaluation()
{
    QFETCH(QByteArray, password);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);

    StrengthBar bar;
    bar.resize(240, 22);
    const std::string secret = password.toStdString();
    // The field's change handler sets the position; the evaluation sets colour and caption.
    bar.setValue(int(secret.size()));
    const std::optional<PasswordStrength> strength = EvaluatePasswordStrength(secret, int(secret.size()));
    QVERIFY(strength);
    showStrength(bar, strength);
    QCOMPARE(bar.caption(), caption);
    QCOMPARE(bar.text(), caption);
    QCOMPARE(bar.endColour(), colour);

    // The fill ends in the band's colour at the position, and stops there.
    const QImage image = bar.grab().toImage();
    // One pixel at each side is left out of the width. Stepping back 2 keeps the sample within the
    // fill, and end + 6 below lies just beyond it, where the bar must look like an empty one. With
    // half of a 240 pixel bar filled, end is 1 + 119 - 2 = 118 and the second sample is at 124.
    const int end = 1 + (bar.width() - 2) * bar.value() / bar.maximum() - 2;
    QVERIFY2(distance(image.pixelColor(end, 3), colour) < 60, qPrintable(image.pixelColor(end, 3).name()));
    StrengthBar empty;
    empty.resize(bar.size());
    QCOMPARE(image.pixelColor(end + 6, 3), empty.grab().toImage().pixelColor(end + 6, 3));
}

void TestStrengthBar::emptyBarIsNoTextField()
{
    // An empty bar shows its groove: beside an empty text field of the same size it looks different
    // inside, and it keeps its frame at the edges.
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* bar = new StrengthBar(&panel);
    auto* field = new QLineEdit(&panel);
    layout->addWidget(bar);
    layout->addWidget(field);
    panel.resize(260, 80);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The bar has its final size only once the layout has run, so the field is matched to it after
    // the panel is shown; the same point is then the centre of both images.
    field->setFixedSize(bar->size());
    saveScreenshot(&panel, QStringLiteral("strength-bar-empty.png"));

    const QImage barImage = bar->grab().toImage();
    const QImage fieldImage = field->grab().toImage();
    const QPoint inside(bar->width() / 2, bar->height() / 2);
    QVERIFY2(distance(barImage.pixelColor(inside), fieldImage.pixelColor(inside)) > 20,
             qPrintable(barImage.pixelColor(inside).name()));
    QVERIFY(distance(barImage.pixelColor(0, inside.y()), barImage.pixelColor(inside)) > 20);
}

void TestStrengthBar::emptyTextOnlyResetsThePosition()
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    const char* const passwords[] = {"abc", "!&=^*@a", "!&=^*+]\xB0@,_a", "!&=^\xF9*+]\xB0@,;_~{}<"};
    for (const char* password : passwords) {
        auto* bar = new StrengthBar(&panel);
        const std::string secret(password);
        bar->setValue(int(secret.size()));
        showStrength(*bar, EvaluateMasterKeyStrength(secret, int(secret.size())));
        layout->addWidget(bar);
    }
    panel.resize(260, 120);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    saveScreenshot(&panel, QStringLiteral("strength-bars.png"));

    // Any of the four bars will do, since each has already shown a non-empty evaluation and so has
    // a caption and colour to keep.
    auto* bar = panel.findChild<StrengthBar*>();
    const QString caption = bar->caption();
    const QColor colour = bar->endColour();
    showStrength(*bar, EvaluateMasterKeyStrength("", 0));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->caption(), caption);
    QCOMPARE(bar->endColour(), colour);
}

QTEST_MAIN(TestStrengthBar)
#include "TestStrengthBar.moc"
