#include "files/FileCryptMessages.h"

#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"

#include <QTest>

using namespace tarvonel;

Q_DECLARE_METATYPE(tarvonel::FileCryptError)

namespace {

// The standard message boxes, shown into a list.
struct Boxes
{
    LanguageTable language;
    testing::FakeOptions options;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes shown;
    EventSounds sounds{options.reader(), player};
    StandardMessages messages{language, shown, sounds};
};

} // namespace

class TestFileCryptMessages : public QObject
{
    Q_OBJECT

private slots:
    // The box each failed row shows, by its error and by whether rows were done before it; a system
    // error shows the system's text and no standard box.
    void shown_data()
    {
        QTest::addColumn<FileCryptError>("error");
        QTest::addColumn<bool>("rowsDone");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("systemText");
        using E = FileCryptError;
        const QString selected = QStringLiteral("Impossibile aprire il file selezionato!");
        QTest::newRow("no regular file") << E::CannotOpenSelectedFile << false << selected << "";
        QTest::newRow("no regular file after rows") << E::CannotOpenSelectedFile << true << selected << "";
        QTest::newRow("encrypted name taken") << E::OperationFailed << false << "Impossibile eseguire l'operazione!"
                                              << "";
        QTest::newRow("unreadable encrypted file") << E::CannotOpenFile << true << "Impossibile aprire il file!"
                                                   << "";
        QTest::newRow("output name taken")
            << E::CannotOpenDestination << false << "Impossibile aprire il file di destinazione!"
            << "";
        QTest::newRow("wrong password on the first row")
            << E::NoCipherMatches << false << "Attenzione: la password non corrisponde!"
            << "";
        QTest::newRow("another file's password")
            << E::NoCipherMatches << true << "Attenzione: inserire adesso la password per i file in esame!"
            << "";
        QTest::newRow("archive that does not unpack")
            << E::CannotDecompress << false << QString::fromUtf8("Attenzione: il file non può essere decompresso!")
            << "";
        QTest::newRow("input changed meanwhile")
            << E::FilesInUse << true << "Attenzione: i file sono utilizzati in altro processo!"
            << "";
        QTest::newRow("disk full") << E::SystemError << false << ""
                                   << "No space left on device";
    }
    void shown()
    {
        QFETCH(FileCryptError, error);
        QFETCH(bool, rowsDone);
        QFETCH(QString, box);
        QFETCH(QString, systemText);
        Boxes boxes;
        FileCryptResult failure;
        failure.error = error;
        failure.systemText = "No space left on device";
        QStringList system;
        showFileCryptFailure(boxes.messages, failure, rowsDone,
                             [&system](const QString& text) { system.append(text); });
        QCOMPARE(boxes.shown.shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(boxes.shown.shown.first().text, box);
        QCOMPARE(system, systemText.isEmpty() ? QStringList() : QStringList{systemText});
    }

    // Every error has its row in the table.
    void everyError()
    {
        for (int e = 0; e <= static_cast<int>(FileCryptError::SystemError); ++e) {
            const auto error = static_cast<FileCryptError>(e);
            const auto& table = fileCryptMessageTable();
            QCOMPARE(std::count_if(table.begin(), table.end(),
                                   [error](const FileCryptMessage& row) { return row.error == error; }),
                     1);
        }
    }

    void success()
    {
        Boxes boxes;
        int system = 0;
        showFileCryptFailure(boxes.messages, FileCryptResult{}, true, [&system](const QString&) { ++system; });
        QVERIFY(boxes.shown.shown.isEmpty());
        QCOMPARE(system, 0);
    }
};

QTEST_GUILESS_MAIN(TestFileCryptMessages)
#include "TestFileCryptMessages.moc"
