#include "files/EncryptionRun.h"

#include "CipherFixtures.h"
#include "files/Staging.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <string>
#include <utility>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

filerows::Row row(const QString& path, bool compress = false, bool checked = true)
{
    filerows::Row made = filerows::fileRow(path, QFileInfo(path).size());
    made.compress = compress;
    made.checked = checked;
    return made;
}

// The file layer of the system, but a delete of one path fails.
class RefusedDelete final : public FileOps
{
public:
    explicit RefusedDelete(std::string path) : m_path(std::move(path)) {}

    int unlink(const std::string& path) override
    {
        if (path != m_path)
            return FileOps::unlink(path);
        errno = EACCES;
        return -1;
    }

private:
    std::string m_path;
};

QList<bool> ticks(const filerows::List& rows)
{
    QList<bool> checked;
    for (const filerows::Row& listed : rows)
        checked.append(listed.checked);
    return checked;
}

} // namespace

class TestEncryptionRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_folder;  // the rows' files
    QString m_staging; // the engine's staging folder

    FileCipherEngine engine() const { return FileCipherEngine(QFile::encodeName(m_staging).toStdString()); }

    // A plain file of the writer's pattern in the rows' folder.
    QString plainFile(const char* name, int size) const
    {
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(name);
        return writeAll(path, pattern(size)) ? path : QString();
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        const QString base = m_tmp.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction());
        m_folder = base + QStringLiteral("/dati");
        m_staging = base + QStringLiteral("/Temp");
        QVERIFY(QDir().mkpath(m_folder));
        std::string error;
        QVERIFY(ensureStagingRoot(QFile::encodeName(m_staging).toStdString(), error));
    }

    // Two rows encrypted, one of them compressed: each plain file gives way to its encrypted file, both
    // rows are unticked, the first path is kept; a decryption run of the encrypted rows gives the bytes
    // back.
    void twoRowsEncryptedAndBack()
    {
        const QString a = plainFile("a.txt", 100);
        const QString b = plainFile("b.bin", 9000);
        filerows::List rows;
        rows.append(row(a));
        rows.append(row(b, true));
        EncryptionRunRequest request;
        request.cipher = 1;
        request.keepFirstEncrypted = true;
        FileCipherEngine cipher = engine();
        const EncryptionRunResult encrypted = runFileList(rows, kPassword, request, cipher);
        QVERIFY(encrypted);
        QCOMPARE(encrypted.doneRows, (std::vector<int>{0, 1}));
        QCOMPARE(encrypted.failedRow, -1);
        QCOMPARE(encrypted.firstEncrypted, a);
        QVERIFY(encrypted.notDeleted.isEmpty());
        QCOMPARE(ticks(rows), (QList<bool>{false, false}));
        QCOMPARE(filesIn(m_folder), (QStringList{"a.txt.Criptato", "b.bin.hkj.Criptato"}));

        filerows::List back;
        back.append(row(a + QStringLiteral(".Criptato")));
        back.append(row(b + QStringLiteral(".hkj.Criptato"), true));
        request.decrypt = true;
        const EncryptionRunResult decrypted = runFileList(back, kPassword, request, cipher);
        QVERIFY(decrypted);
        QCOMPARE(decrypted.done(), 2);
        // Only an encryption keeps a path.
        QVERIFY(decrypted.firstEncrypted.isEmpty());
        QCOMPARE(filesIn(m_folder), (QStringList{"a.txt", "b.bin"}));
        QCOMPARE(readAll(a), pattern(100));
        QCOMPARE(readAll(b), pattern(9000));
    }

    // Files of the fixture writer, under two ciphers, decrypt to its pattern.
    void writerFilesDecrypted()
    {
        filerows::List rows;
        for (const char* name : {"known-aes-16.Criptato", "known-twofish-8193.Criptato"}) {
            const QString copy = m_folder + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(QFile::copy(kData + QLatin1String(name), copy));
            rows.append(row(copy));
        }
        EncryptionRunRequest request;
        request.decrypt = true;
        FileCipherEngine cipher = engine();
        const EncryptionRunResult result = runFileList(rows, kPassword, request, cipher);
        QVERIFY(result);
        QCOMPARE(result.done(), 2);
        QCOMPARE(filesIn(m_folder), (QStringList{"known-aes-16", "known-twofish-8193"}));
        QCOMPARE(readAll(m_folder + QStringLiteral("/known-aes-16")), pattern(16));
        QCOMPARE(readAll(m_folder + QStringLiteral("/known-twofish-8193")), pattern(8193));
    }

    // A row whose encrypted name is taken stops the run with its error: the row before it is done and
    // unticked, it and the row after it keep their ticks and their files as they were.
    void failingRowStopsTheRun()
    {
        const QString a = plainFile("a.txt", 10);
        const QString b = plainFile("b.txt", 20);
        const QString c = plainFile("c.txt", 30);
        QVERIFY(writeAll(b + QStringLiteral(".Criptato"), "taken"));
        filerows::List rows;
        for (const QString& path : {a, b, c})
            rows.append(row(path));
        FileCipherEngine cipher = engine();
        const EncryptionRunResult result = runFileList(rows, kPassword, EncryptionRunRequest{}, cipher);
        QVERIFY(!result);
        QCOMPARE(result.doneRows, std::vector<int>{0});
        QCOMPARE(result.failedRow, 1);
        QVERIFY(result.failure->error);
        QCOMPARE(*result.failure->error, FileCryptError::OperationFailed);
        QCOMPARE(ticks(rows), (QList<bool>{false, true, true}));
        QCOMPARE(filesIn(m_folder), (QStringList{"a.txt.Criptato", "b.txt", "b.txt.Criptato", "c.txt"}));
        QCOMPARE(readAll(b), pattern(20));
        QCOMPARE(readAll(b + QStringLiteral(".Criptato")), QByteArray("taken"));
        QCOMPARE(readAll(c), pattern(30));
    }

    // A password no cipher matches fails on the first row, before anything is written.
    void wrongPasswordOnTheFirstRow()
    {
        const QString copy = m_folder + QStringLiteral("/known-aes-16.Criptato");
        QVERIFY(QFile::copy(kData + QStringLiteral("known-aes-16.Criptato"), copy));
        const QByteArray before = readAll(copy);
        filerows::List rows;
        rows.append(row(copy));
        EncryptionRunRequest request;
        request.decrypt = true;
        FileCipherEngine cipher = engine();
        const EncryptionRunResult result = runFileList(rows, "abcdf", request, cipher);
        QCOMPARE(result.done(), 0);
        QCOMPARE(result.failedRow, 0);
        QCOMPARE(*result.failure->error, FileCryptError::NoCipherMatches);
        QCOMPARE(ticks(rows), QList<bool>{true});
        QCOMPARE(filesIn(m_folder), QStringList{"known-aes-16.Criptato"});
        QCOMPARE(readAll(copy), before);
    }

    // Unticked rows are passed over; the reports come row by row, each with the count done so far.
    void untickedRowsAndReports()
    {
        filerows::List rows;
        rows.append(row(plainFile("a.txt", 5)));
        rows.append(row(plainFile("b.txt", 5), false, false));
        rows.append(row(plainFile("c.txt", 5)));
        QStringList reports;
        EncryptionRunProgress progress;
        progress.rowStarted = [&reports](int at) { reports.append(QStringLiteral("start %1").arg(at)); };
        progress.rowDone = [&reports, &rows](int at, int done) {
            reports.append(QStringLiteral("done %1 %2 %3").arg(at).arg(done).arg(rows.at(at).checked));
        };
        FileCipherEngine cipher = engine();
        const EncryptionRunResult result = runFileList(rows, kPassword, EncryptionRunRequest{}, cipher, progress);
        QVERIFY(result);
        QCOMPARE(result.doneRows, (std::vector<int>{0, 2}));
        QVERIFY(result.firstEncrypted.isEmpty());
        QCOMPARE(reports, (QStringList{"start 0", "done 0 1 0", "start 2", "done 2 2 0"}));
        QCOMPARE(ticks(rows), (QList<bool>{false, false, false}));
        QCOMPARE(filesIn(m_folder), (QStringList{"a.txt.Criptato", "b.txt", "c.txt.Criptato"}));
    }

    // A plain file whose delete fails stays where it is beside its encrypted file; the run goes on to
    // the next row and names the file it left.
    void undeletedFileNamed()
    {
        const QString a = plainFile("a.txt", 50);
        filerows::List rows;
        rows.append(row(a));
        rows.append(row(plainFile("b.txt", 60)));
        RefusedDelete ops(QFile::encodeName(a).toStdString());
        FileCipherEngine cipher(QFile::encodeName(m_staging).toStdString(), ops);
        const EncryptionRunResult result = runFileList(rows, kPassword, EncryptionRunRequest{}, cipher);
        QVERIFY(result);
        QCOMPARE(result.done(), 2);
        QCOMPARE(result.notDeleted, QStringList{a});
        QCOMPARE(filesIn(m_folder), (QStringList{"a.txt", "a.txt.Criptato", "b.txt.Criptato"}));
        QCOMPARE(readAll(a), pattern(50));
        QCOMPARE(ticks(rows), (QList<bool>{false, false}));
    }
};

QTEST_GUILESS_MAIN(TestEncryptionRun)
#include "TestEncryptionRun.moc"
