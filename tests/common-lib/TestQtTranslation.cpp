/*
 * Installs the Italian Qt translation once, then looks up sample texts under the contexts Qt files
 * them in, one data row per text.
 */
#include "common/QtTranslation.h"

#include <QCoreApplication>
#include <QTest>

using namespace tarvonel;

class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots; when it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY2(installItalianQtTranslation(*QCoreApplication::instance()), "qtbase_it"); }

    void qtTextsInItalian_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("italian");
        QTest::newRow("Cancel") << "QPlatformTheme"
                                << "Cancel"
                                << "Annulla";
        QTest::newRow("Yes") << "QPlatformTheme"
                             << "&Yes" << QString::fromUtf8("&Sì");
        QTest::newRow("Close") << "QPlatformTheme"
                               << "Close"
                               << "Chiudi";
        QTest::newRow("Look in") << "QFileDialog"
                                 << "Look in:"
                                 << "Cerca in:";
    }

    // The standard buttons and the file dialog speak Italian once the translation is in.
    void qtTextsInItalian()
    {
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, italian);
        // translate() returns the source text when it finds no entry, so a missing translation
        // shows up as English here. Context and source must match exactly, including the "&" of
        // "&Yes".
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), english.toUtf8().constData()), italian);
    }
};

QTEST_GUILESS_MAIN(TestQtTranslation)
#include "TestQtTranslation.moc"
