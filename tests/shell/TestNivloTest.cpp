/*
 * Types into the Nivlo test tab and checks the cipher text it shows by decrypting it with a
 * separately keyed cipher. The Tab helper owns a module, the key material and the widget built on
 * both, so a test can type into the field and then look at the labels, the material and the shared
 * cipher. The remaining cases cover the key sizes, the resets on leaving and showing the tab, and
 * the clipboard countdown callback.
 */
#include "shell/NivloTest.h"
#include "common/WidgetTestUtil.h"
#include "ui/NivloEdit.h"
#include "shell/DataModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// The order of the members matters: they are initialised as declared, the widget is built from the
// module's cipher and the material, and the pointers below are looked up in the finished widget.
struct Tab
{
    TModulo1 modulo;
    NivloKeyMaterial material;
    TNivloTest widget{modulo.Nivlo, material};
    QLabel* Lab_num = widget.findChild<QLabel*>(QStringLiteral("Lab_num"));
    QLabel* Lab_rdl = widget.findChild<QLabel*>(QStringLiteral("Lab_rdl"));
    QCheckBox* Cb1 = widget.findChild<QCheckBox*>(QStringLiteral("Cb1"));

    Tab()
    {
        widget.resize(620, 200);
        widget.show();
        // Called by hand because the widget stands alone here, with no surrounding tab control to
        // announce that the page is shown.
        widget.TabSheet5Show();
    }

    // item("128") looks up the radio button named "Radiog_128"; a size without a button gives
    // null.
    QRadioButton* item(const char* bits) const
    {
        return widget.findChild<QRadioButton*>(QStringLiteral("Radiog_") + QLatin1String(bits));
    }
    // Latin-1 maps each byte to one character, so the bytes compare directly with the label's
    // text.
    QString hidden() const { return QString::fromLatin1(widget.Field()->HiddenText()); }
};

} // namespace

class TestNivloTest : public QObject
{
    Q_OBJECT

private slots:
    void cipherTextChangesAtEveryKey();
    void enterLeavesTheCipherText();
    void keySize_data();
    void keySize();
    void leavingAndShowingResets();
    void keystrokeCancelsClipboardCountdown();
    void screenshot();
};

void TestNivloTest::cipherTextChangesAtEveryKey()
{
    Tab tab;
    QVERIFY(tab.widget.Field()->IsMasked());
    QVERIFY(tab.Lab_rdl->text().isEmpty());
    QString previous;
    // Must be longer than kLimit, or the branch for keys beyond the limit would never run.
    const QString typed = QStringLiteral("abcdefghijklmnopq");
    const std::string typedBytes = typed.toStdString();
    SecureString material;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(tab.widget.Field(), typed.at(i).toLatin1());
        // Counts 1 after the first key and stays at kLimit once the limit is reached.
        const int count = int(std::min<qsizetype>(i + 1, TNivloTest::kLimit));
        QCOMPARE(tab.widget.Field()->Length(), count);
        QCOMPARE(tab.Lab_num->text(), QString::number(count));
        QCOMPARE(tab.Lab_num->styleSheet().contains(QLatin1String("red")), count == TNivloTest::kLimit);
        QCOMPARE(tab.Lab_rdl->text(), QLatin1Char(' ') + tab.hidden());
        // From the second key on, the cipher is keyed with the text before the key followed by the
        // material of that key; a key beyond the limit changes nothing.
        if (i < TNivloTest::kLimit) {
            QVERIFY(tab.Lab_rdl->text() != previous);
            if (i == 0) {
                // Until the first re-keying the cipher keeps the key it holds.
                QCOMPARE(tab.modulo.Nivlo.DecryptString(tab.widget.Field()->HiddenText()).view(),
                         std::string_view("a"));
            } else {
                material = tab.material.Value();
                // A cipher of its own, so that the check does not lean on the state of the one in
                // the module.
                TLbRijndael check(cmCBC, ks256);
                // At i = 2 the key is "ab" plus the material just made, and the cipher text must
                // decrypt to "abc". The text before the key is used, not the text after it.
                check.GenerateKey(SecureString(typedBytes.substr(0, std::size_t(i))) + material.view());
                QCOMPARE(check.DecryptString(tab.widget.Field()->HiddenText()).view(),
                         std::string_view(typedBytes).substr(0, std::size_t(count)));
            }
        } else {
            QCOMPARE(tab.Lab_rdl->text(), previous);
            // A refused key must not renew the material either, or the text on show could no
            // longer be decrypted with it.
            QVERIFY(tab.material.Value() == material.view());
        }
        // The cipher text never holds a run of 8 typed characters (a chance match: below 1 in 10^10 a run).
        for (int from = 0; from + 8 <= count; ++from)
            QVERIFY(!tab.Lab_rdl->text().contains(typed.mid(from, 8)));
        previous = tab.Lab_rdl->text();
    }
    QCOMPARE(QByteArray(tab.widget.Field()->PlainText().data(), 15), typed.left(15).toLatin1());
    QVERIFY(tab.Lab_rdl->statusTip().contains(QLatin1String("Rijndael 256 Bit Key CBC Cipher Mode")));
    QCOMPARE(tab.Lab_rdl->cursor().shape(), Qt::CrossCursor);

    // Plain mode has no hidden text to show; Esc empties everything.
    tab.Cb1->click();
    QVERIFY(tab.Lab_rdl->text().isEmpty());
    // Going back to masked mode brings the cipher text back without any new typing.
    tab.Cb1->click();
    QVERIFY(!tab.Lab_rdl->text().isEmpty());
    QTest::keyClick(tab.widget.Field(), Qt::Key_Escape);
    QVERIFY(tab.Lab_rdl->text().isEmpty());
    QVERIFY(tab.Lab_rdl->statusTip().isEmpty());
    QCOMPARE(tab.Lab_num->text(), QStringLiteral("0"));
}

void TestNivloTest::enterLeavesTheCipherText()
{
    Tab tab;
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("key"));
    const QString shown = tab.Lab_rdl->text();
    // Taken before Return is pressed: that key adds no character, so it must cause no re-keying.
    const SecureString material = tab.material.Value();
    QTest::keyClick(tab.widget.Field(), Qt::Key_Return);
    QCOMPARE(tab.Lab_rdl->text(), shown);
    QVERIFY(tab.material.Value() == material.view());
}

void TestNivloTest::keySize_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<int>("size");
    QTest::newRow("256") << "256" << int(ks256);
    QTest::newRow("192") << "192" << int(ks192);
    QTest::newRow("128") << "128" << int(ks128);
}

void TestNivloTest::keySize()
{
    QFETCH(QString, bits);
    QFETCH(int, size);

    Tab tab;
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("abc"));
    // Choosing a size empties the field, so the text typed next is enciphered at the new size from
    // its first character.
    tab.item(qPrintable(bits))->click();
    QCOMPARE(int(tab.modulo.Nivlo.KeySize()), size);
    QCOMPARE(tab.widget.Field()->Length(), 0);
    QVERIFY(tab.Lab_rdl->text().isEmpty());
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("xyz"));
    QCOMPARE(QByteArray(tab.widget.Field()->PlainText().data(), 3), QByteArray("xyz"));
    QVERIFY(tab.Lab_rdl->statusTip().contains(QStringLiteral("Rijndael %1 Bit Key").arg(bits)));
}

void TestNivloTest::leavingAndShowingResets()
{
    Tab tab;
    // Size, text and masking are all moved away from their starting state, so that the resets
    // below can be seen.
    tab.item("128")->click();
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("abc"));
    tab.Cb1->click();
    QVERIFY(!tab.widget.Field()->IsMasked());

    tab.widget.TabSheet5Exit();
    QCOMPARE(tab.widget.Field()->Length(), 0);
    QVERIFY(tab.item("256")->isChecked());
    QCOMPARE(tab.modulo.Nivlo.KeySize(), ks256);

    // Changed once more after leaving, so that the return to 256 is the work of TabSheet5Show and
    // not left over from the exit.
    tab.item("192")->click();
    tab.widget.TabSheet5Show();
    QVERIFY(tab.widget.Field()->IsMasked());
    QVERIFY(tab.Cb1->isChecked());
    QVERIFY(tab.item("256")->isChecked());
    QCOMPARE(tab.modulo.Nivlo.KeySize(), ks256);
    QVERIFY(tab.Lab_rdl->text().isEmpty());
}

void TestNivloTest::keystrokeCancelsClipboardCountdown()
{
    Tab tab;
    int cancels = 0;
    tab.widget.SetCancelClipboardCountdown([&] { ++cancels; });
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("ab"));
    QTest::keyClick(tab.widget.Field(), Qt::Key_Backspace);
    // Two letters and one Backspace make three: deleting cancels the countdown just as typing
    // does.
    QCOMPARE(cancels, 3);
}

void TestNivloTest::screenshot()
{
    Tab tab;
    QTest::keyClicks(tab.widget.Field(), QStringLiteral("Nivlo test"));
    QVERIFY(saveScreenshot(&tab.widget, QStringLiteral("nivlo-test-tab.png")));
}

QTEST_MAIN(TestNivloTest)
#include "TestNivloTest.moc"
