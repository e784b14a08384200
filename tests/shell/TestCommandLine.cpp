/*
 * Checks how routeCommandLine sorts the program's arguments: whether the first one is a card to
 * open, or whether the encryption window is wanted instead. The whole list is handed on unchanged
 * in each case.
 */
#include "shell/CommandLine.h"

#include <QTest>

using namespace tarvonel;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void routes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("encryption");
        QTest::newRow("no arguments") << QStringList{} << QString() << false;
        QTest::newRow("a card, then a text file")
            << QStringList{"/home/u/Banca.ovn", "/home/u/note.txt"} << "/home/u/Banca.ovn" << false;
        QTest::newRow("the extension in capitals is no card") << QStringList{"/home/u/Banca.OVN"} << QString() << true;
        // The first argument decides: a card in second place is not opened, while a card in first
        // place wins over a text file behind it.
        QTest::newRow("a text file, then a card")
            << QStringList{"/home/u/note.txt", "/home/u/Banca.ovn"} << QString() << true;
        QTest::newRow("a name that only contains .ovn") << QStringList{"/home/u/a.ovn.bak"} << QString() << true;
        // The test is on the ending alone, in lower case, so a name with nothing before the
        // extension passes.
        QTest::newRow("just the extension") << QStringList{".ovn"} << ".ovn" << false;
    }
    void routes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, card);
        QFETCH(bool, encryption);
        const CommandLineRoute route = routeCommandLine(arguments);
        QCOMPARE(route.handOff, arguments); // every argument is handed over, in order
        QCOMPARE(route.cardPath, card);
        QCOMPARE(route.openEncryption, encryption);
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
