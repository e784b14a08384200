#include "files/ListTexts.h"

#include "platform/Settings.h"
#include "appdata/LanguageTable.h"

#include <QTest>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::listtexts;

using TextOf = std::function<QString(const LanguageTable&)>;
// A std::function can be a test column only once its type is known to Qt's meta type system.
Q_DECLARE_METATYPE(TextOf)

namespace {

// Relabel.pkg (tests/tools/make_language_packs.py, key byte 73): line n reads "L<n> è".
bool loadRelabelPack(LanguageTable& language)
{
    // load() is given only the folder, so the pack has to be named before the call.
    language.setName(QStringLiteral("Relabel"));
    return language.load(QStringLiteral(TARVONEL_TEST_DATA "/lang")).outcome == LanguageTable::Outcome::Relabel;
}

} // namespace

class TestListTexts : public QObject
{
    Q_OBJECT

    LanguageTable m_italian;
    // Stays Italian-free only through initTestCase(); m_italian is never loaded and keeps its
    // built-in texts.
    LanguageTable m_other;

private slots:
    void initTestCase()
    {
        // A skip here skips the whole class, since the pack cannot be read with another key byte.
        if (settings::kEncodedStreamKey != 73)
            QSKIP("the language fixtures are encoded with the default key byte 73");
        QVERIFY(loadRelabelPack(m_other));
        // The "italian" column rests on this: a table that was never loaded counts as Italian.
        QVERIFY(m_italian.isItalian());
    }

    // Every text byte for byte, blanks included; "language" is the same text built from the pack's lines.
    void texts_data()
    {
        QTest::addColumn<TextOf>("text");
        QTest::addColumn<QString>("italian");
        QTest::addColumn<QString>("language");

        QTest::newRow("dialog add, encrypt")
            << TextOf([](auto& l) { return dialogAdded(l, false, 3); }) << "File da cifrare in totale: 3"
            << "L358 \u00e8: 3 ";
        QTest::newRow("dialog add, decrypt")
            << TextOf([](auto& l) { return dialogAdded(l, true, 3); }) << "File da decifrare in totale: 3 "
            << "L362 \u00e8: 3 ";
        QTest::newRow("drop, encrypt") << TextOf([](auto& l) { return droppedOrAllChecked(l, false, 12); })
                                       << "12 File da cifrare in totale "
                                       << "12 L357 \u00e8 ";
        QTest::newRow("drop, decrypt") << TextOf([](auto& l) { return droppedOrAllChecked(l, true, 12); })
                                       << "12 File da decifrare in totale "
                                       << "12 L365 \u00e8 ";
        QTest::newRow("checked, encrypt")
            << TextOf([](auto& l) { return checkedCount(l, false, 0); }) << "File da cifrare in totale: 0"
            << "L358 \u00e8: 0";
        QTest::newRow("checked, decrypt")
            << TextOf([](auto& l) { return checkedCount(l, true, 7); }) << "File da decifrare in totale: 7"
            << "L362 \u00e8: 7";
        QTest::newRow("none checked, encrypt")
            << TextOf([](auto& l) { return noneChecked(l, false); }) << " 0 file da cifrare in totale"
            << " 0 L357 \u00e8";
        QTest::newRow("none checked, decrypt")
            << TextOf([](auto& l) { return noneChecked(l, true); }) << " 0 file da decifrare in totale"
            << " 0 L365 \u00e8";
        QTest::newRow("scan aborted") << TextOf([](auto& l) { return scanAborted(l); }) << "Ricerca annullata: "
                                      << "L363 \u00e8 ";
        QTest::newRow("scan finished, encrypted files")
            << TextOf([](auto& l) { return scanFinished(l, true, 4, 9, 1.25, QLatin1Char(',')); })
            << "Cartelle esaminate durante la scansione: 4  File cifrati individuati: 9  Tempo di scansione: 1,250 "
               "secondi"
            << "L361 \u00e8: 4   L617 \u00e8: 9  L618 \u00e8: 1,250 L198 \u00e8";
        QTest::newRow("scan finished, plain files")
            << TextOf([](auto& l) { return scanFinished(l, false, 4, 9, 0.007, QLatin1Char('.')); })
            << "Cartelle esaminate durante la scansione: 4   File da cifrare individuati: 9  Tempo di scansione: "
               "0.007 secondi"
            << "L361 \u00e8: 4   L365 \u00e8: 9  L618 \u00e8: 0.007 L198 \u00e8";
        QTest::newRow("level 0") << TextOf([](auto& l) { return compressionLevelText(l, 0); }) << " Massimo"
                                 << "L352 \u00e8";
        QTest::newRow("level 1") << TextOf([](auto& l) { return compressionLevelText(l, 1); }) << " Veloce"
                                 << "L353 \u00e8";
        QTest::newRow("level 2") << TextOf([](auto& l) { return compressionLevelText(l, 2); }) << " Normale"
                                 << "L354 \u00e8";
        QTest::newRow("level 3") << TextOf([](auto& l) { return compressionLevelText(l, 3); }) << " Nessuno"
                                 << "L355 \u00e8";
    }
    void texts()
    {
        QFETCH(TextOf, text);
        QFETCH(QString, italian);
        QFETCH(QString, language);
        QCOMPARE(text(m_italian), italian);
        QCOMPARE(text(m_other), language);
    }

    void compressionLevelOutOfRange()
    {
        for (const int level : {-1, 4, 7}) {
            QVERIFY(compressionLevelText(m_italian, level).isNull());
            QVERIFY(compressionLevelText(m_other, level).isNull());
        }
    }

    void runProgress()
    {
        QCOMPARE(listtexts::runProgress(false, QStringLiteral("foto.jpg")),
                 QStringLiteral("Encryption in progress: writing foto.jpg"));
        QCOMPARE(listtexts::runProgress(true, QStringLiteral("foto.jpg.Criptato")),
                 QStringLiteral("Decryption in progress: writing foto.jpg.Criptato"));
    }

    // The seconds with three decimals, rounded, whatever their size.
    void scanSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0 << "0,000";
        QTest::newRow("a whole number") << 12.0 << "12,000";
        QTest::newRow("milliseconds") << 3.141 << "3,141";
        QTest::newRow("rounded up") << 2.0006 << "2,001";
        QTest::newRow("rounded down") << 2.0004 << "2,000";
        QTest::newRow("long") << 86400.5 << "86400,500";
    }
    void scanSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        QCOMPARE(scanFinished(m_italian, true, 1, 1, seconds, QLatin1Char(',')),
                 QStringLiteral("Cartelle esaminate durante la scansione: 1  File cifrati individuati: 1  Tempo di "
                                "scansione: ") +
                     shown + QStringLiteral(" secondi"));
    }
};

QTEST_GUILESS_MAIN(TestListTexts)
#include "TestListTexts.moc"
