#include "files/FileCipher.h"
#include "files/FileOps.h"
#include "files/Staging.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace tarvonel;

Q_DECLARE_METATYPE(FileCryptError)

namespace {

const QString kData = QStringLiteral(TARVONEL_TEST_DATA "/files/");
constexpr char kPassword[] = "abcde";

// The writer script's test pattern: byte i is (7 * i + 3) mod 251.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((7 * i + 3) % 251);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool exists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Every name in a folder, hidden ones too.
QStringList names(const QString& folder)
{
    QStringList list =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return list;
}

std::string str(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString known(const QString& cipher, int size)
{
    return kData + QStringLiteral("known-%1-%2.Criptato").arg(cipher).arg(size);
}

// Fails one call of the file layer as a test says, or changes the world at that moment.
class FaultyOps final : public FileOps
{
public:
    std::function<bool(int fd, void* buffer, std::size_t size, ssize_t& result)> onRead;
    std::function<bool(int fd, ssize_t& result)> onWrite;
    int syncErrno = 0;
    int closeErrno = 0;
    std::function<void(const std::string& to)> beforeRename;
    std::string failUnlink;
    int creates = 0;

    int CreateExclusive(const std::string& path) override
    {
        ++creates;
        return FileOps::CreateExclusive(path);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override
    {
        ssize_t result = 0;
        if (onRead && onRead(fd, buffer, size, result))
            return result;
        return FileOps::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override
    {
        ssize_t result = 0;
        if (onWrite && onWrite(fd, result))
            return result;
        return FileOps::Write(fd, data, size);
    }
    int Sync(int fd) override
    {
        if (syncErrno != 0) {
            errno = syncErrno;
            return -1;
        }
        return FileOps::Sync(fd);
    }
    int Close(int fd) override
    {
        const int result = FileOps::Close(fd);
        if (closeErrno != 0) {
            errno = closeErrno;
            return -1;
        }
        return result;
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        if (beforeRename)
            beforeRename(to);
        return FileOps::RenameNoReplace(from, to);
    }
    int Unlink(const std::string& path) override
    {
        if (path == failUnlink) {
            errno = EACCES;
            return -1;
        }
        return FileOps::Unlink(path);
    }
};

enum class Fault { NoSpace, ReadError, ShortReads, SyncFails, CloseFails, OutputAppears, DeleteFails, InputChanges };

} // namespace

class TestFileCipher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_work;
    QString temp() const { return m_work + "/Temp"; }
    FileCipherEngine engine(FileOps& ops = systemFileOps()) { return FileCipherEngine(str(temp()), ops); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_work = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                 QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(m_work + "/files"));
    }

    void knownAnswers_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        const QStringList ciphers{"aes", "twofish", "blowfish"};
        for (int index = 0; index < 3; ++index)
            for (int size : {0, 5, 16, 8191, 8192, 8193, 16384, 20000})
                QTest::addRow("%s-%d", qPrintable(ciphers[index]), size) << ciphers[index] << index << size;
    }

    // The writer script's files decrypt to the pattern, and the engine writes the same files.
    void knownAnswers()
    {
        QFETCH(QString, cipher);
        QFETCH(int, index);
        QFETCH(int, size);
        const QByteArray expected = readAll(known(cipher, size));
        QCOMPARE(expected.size(), size + 32);

        const QString encrypted = m_work + "/files/dati.bin.Criptato";
        writeAll(encrypted, expected);
        FileCipherEngine files = engine();
        int chunks = 0;
        files.SetOnChunk([&] { ++chunks; });
        const FileCryptResult plain = files.DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, kPassword);
        QVERIFY(plain);
        QCOMPARE(QString::fromStdString(plain.output), m_work + "/files/dati.bin");
        QCOMPARE(readAll(m_work + "/files/dati.bin"), pattern(size));
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin"});
        QCOMPARE(chunks, (size + 8191) / 8192);

        const FileCryptResult again =
            files.EncryptListedFile({"dati.bin", str(m_work + "/files/dati.bin"), false}, kPassword, index);
        QVERIFY(again);
        QCOMPARE(readAll(encrypted), expected);
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin.Criptato"});
        QCOMPARE(QFileInfo(encrypted).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions{});
    }

    // A file of several write buffers and write-back stretches comes out as the writer script's file
    // (kept as its digest) and decrypts back; a write failing after the first buffers fails the run.
    void largeFile()
    {
        constexpr int kSize = 9 * 1024 * 1024 + 5;
        QFile digestFile(kData + QStringLiteral("known-aes-%1.sha256").arg(kSize));
        QVERIFY(digestFile.open(QIODevice::ReadOnly));
        const QByteArray digest = digestFile.readAll().trimmed();
        const QString plain = m_work + "/files/dati.bin";
        const QString encrypted = plain + ".Criptato";
        writeAll(plain, pattern(kSize));

        FileCipherEngine files = engine();
        int chunks = 0;
        files.SetOnChunk([&] { ++chunks; });
        QVERIFY(files.EncryptListedFile({"dati.bin", str(plain), false}, kPassword, 0));
        QCOMPARE(QCryptographicHash::hash(readAll(encrypted), QCryptographicHash::Sha256).toHex(), digest);
        QCOMPARE(chunks, (kSize + 8191) / 8192);
        QVERIFY(files.DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, kPassword));
        QVERIFY(readAll(plain) == pattern(kSize));

        FaultyOps ops;
        int writes = 0;
        ops.onWrite = [&](int, ssize_t& result) {
            if (++writes < 3)
                return false;
            errno = EIO;
            result = -1;
            return true;
        };
        const FileCryptResult failed = engine(ops).EncryptListedFile({"dati.bin", str(plain), false}, kPassword, 0);
        QVERIFY(failed.error && *failed.error == FileCryptError::SystemError);
        QCOMPARE(QString::fromStdString(failed.systemText), QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin"});
    }

    void cipherIndexOutsideTheListMeansRijndael()
    {
        writeAll(m_work + "/files/dati.bin", pattern(5));
        QVERIFY(engine().EncryptListedFile({"dati.bin", str(m_work + "/files/dati.bin"), false}, kPassword, 7));
        QCOMPARE(readAll(m_work + "/files/dati.bin.Criptato"), readAll(known("aes", 5)));
    }

    void decryptedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("output");
        QTest::newRow("suffix") << "/a/b.txt.Criptato"
                                << "/a/b.txt";
        QTest::newRow("any nine") << "/a/b.txt123456789"
                                  << "/a/b.txt";
        QTest::newRow("characters, not bytes")
            << QString::fromUtf8("/a/f\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8")
            << QString::fromUtf8("/a/f\u00e8");
        QTest::newRow("nothing left") << "/a/.Criptato"
                                      << "";
        QTest::newRow("shorter than nine") << "Criptato"
                                           << "";
        QTest::newRow("a folder name") << "/a/b/..Criptato"
                                       << "";
    }

    void decryptedNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, output);
        QCOMPARE(QString::fromStdString(DecryptedName(path.toStdString())), output);
    }

    void compressedFixtureUnpacksToItsFile()
    {
        const QString encrypted = m_work + "/files/nota.txt.hkj.Criptato";
        QVERIFY(QFile::copy(kData + "nota.txt.hkj.Criptato", encrypted));
        const FileCryptResult result =
            engine().DecryptListedFile({"nota.txt.hkj.Criptato", str(encrypted), true}, kPassword);
        QVERIFY(result);
        QCOMPARE(QString::fromStdString(result.output), m_work + "/files/nota.txt");
        QCOMPARE(readAll(m_work + "/files/nota.txt"), QByteArray("Appunti del file compresso.\r\n").repeated(40));
        QCOMPARE(names(m_work + "/files"), QStringList{"nota.txt"});
        QCOMPARE(names(temp()), QStringList{});
    }

    // A compressed row round-trips, and the archive the engine writes is one that unzip and Python read.
    void compressedRoundTripAndForeignReaders()
    {
        const QByteArray content = pattern(30000);
        const QString plain = m_work + "/files/relazione finale.txt";
        writeAll(plain, content);
        FileCipherEngine files = engine();
        const FileCryptResult encrypted =
            files.EncryptListedFile({"relazione finale.txt", str(plain), true}, kPassword, 1);
        QVERIFY(encrypted);
        QCOMPARE(names(m_work + "/files"), QStringList{"relazione finale.txt.hkj.Criptato"});
        QCOMPARE(names(temp()), QStringList{});
        const FileCryptResult decrypted =
            files.DecryptListedFile({"relazione finale.txt.hkj.Criptato", encrypted.output, true}, kPassword);
        QVERIFY(decrypted);
        QCOMPARE(readAll(plain), content);
        QCOMPARE(names(m_work + "/files"), QStringList{"relazione finale.txt"});

        QVERIFY(QDir().mkpath(m_work + "/copy"));
        writeAll(m_work + "/copy/relazione finale.txt", content);
        const QString archive = m_work + "/archivio.hkj";
        QVERIFY(files.BuildPreCompressionArchive(str(m_work + "/copy"), str(archive)));
        const QString password = QString::fromLatin1(settings::kArchivePassword);
        if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
            QProcess unzip;
            unzip.start("unzip", {"-t", "-P", password, archive});
            QVERIFY(unzip.waitForFinished());
            QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
        }
        QProcess python;
        python.start("python3", {"-c",
                                 "import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "z.setpassword(sys.argv[2].encode('cp1252'))\n"
                                 "assert [i.filename for i in z.infolist()] == ['relazione finale.txt']\n"
                                 "assert z.infolist()[0].flag_bits & 1\n"
                                 "sys.stdout.buffer.write(z.read('relazione finale.txt'))\n",
                                 archive, password});
        QVERIFY(python.waitForFinished());
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QCOMPARE(python.readAllStandardOutput(), content);
    }

    // Blowfish is tried last: the key is derived once, and the one output is made after the match.
    void blowfishDecryptsAfterTwoMisses()
    {
        const QString encrypted = m_work + "/files/dati.bin.Criptato";
        QVERIFY(QFile::copy(known("blowfish", 8193), encrypted));
        FaultyOps ops;
        const FileCryptResult result =
            engine(ops).DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, kPassword);
        QVERIFY(result);
        QCOMPARE(ops.creates, 1);
        QCOMPARE(readAll(m_work + "/files/dati.bin"), pattern(8193));
    }

    void noCipherMatches_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << readAll(known("twofish", 20000)) << "abcdf";
        QTest::newRow("31 bytes") << readAll(known("aes", 0)).left(31) << kPassword;
        QTest::newRow("empty file") << QByteArray() << kPassword;
    }

    void noCipherMatches()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);
        const QString encrypted = m_work + "/files/dati.bin.Criptato";
        writeAll(encrypted, file);
        FaultyOps ops;
        const FileCryptResult result =
            engine(ops).DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, password.toStdString());
        QCOMPARE(result.error, std::optional(FileCryptError::NoCipherMatches));
        QCOMPARE(readAll(encrypted), file);
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin.Criptato"});
        QCOMPARE(ops.creates, 0);
    }

    // The output name is looked at before the password: an existing output is the message, not the password.
    void existingOutputBeforeWrongPassword()
    {
        const QString encrypted = m_work + "/files/dati.bin.Criptato";
        QVERIFY(QFile::copy(known("aes", 16), encrypted));
        writeAll(m_work + "/files/dati.bin", "mine");
        const FileCryptResult result =
            engine().DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, "wrong");
        QCOMPARE(result.error, std::optional(FileCryptError::CannotOpenDestination));
        QCOMPARE(readAll(m_work + "/files/dati.bin"), QByteArray("mine"));
        QCOMPARE(readAll(encrypted), readAll(known("aes", 16)));
    }

    void existingEncryptedFileIsNeverReplaced()
    {
        writeAll(m_work + "/files/b.txt", "plain");
        writeAll(m_work + "/files/b.txt.Criptato", "older");
        const FileCryptResult result =
            engine().EncryptListedFile({"b.txt", str(m_work + "/files/b.txt"), false}, kPassword, 0);
        QCOMPARE(result.error, std::optional(FileCryptError::OperationFailed));
        QCOMPARE(readAll(m_work + "/files/b.txt"), QByteArray("plain"));
        QCOMPARE(readAll(m_work + "/files/b.txt.Criptato"), QByteArray("older"));
        QCOMPARE(names(m_work + "/files").size(), 2);
    }

    void faults_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("error"); // -1: success
        for (bool encrypt : {true, false}) {
            const char* way = encrypt ? "encrypt" : "decrypt";
            const int appeared = int(encrypt ? FileCryptError::OperationFailed : FileCryptError::CannotOpenDestination);
            QTest::addRow("%s ENOSPC", way) << encrypt << Fault::NoSpace << int(FileCryptError::SystemError);
            QTest::addRow("%s EIO", way) << encrypt << Fault::ReadError << int(FileCryptError::SystemError);
            QTest::addRow("%s short reads", way) << encrypt << Fault::ShortReads << -1;
            QTest::addRow("%s sync fails", way) << encrypt << Fault::SyncFails << int(FileCryptError::SystemError);
            QTest::addRow("%s close fails", way) << encrypt << Fault::CloseFails << int(FileCryptError::SystemError);
            QTest::addRow("%s output appears", way) << encrypt << Fault::OutputAppears << appeared;
            QTest::addRow("%s delete fails", way) << encrypt << Fault::DeleteFails << -1;
            QTest::addRow("%s input changes", way) << encrypt << Fault::InputChanges << int(FileCryptError::FilesInUse);
        }
    }

    // After every fault the input is intact and no partial file is left, under a final name or hidden.
    void faults()
    {
        QFETCH(bool, encrypt);
        QFETCH(Fault, fault);
        QFETCH(int, error);
        const QString plainPath = m_work + "/files/dati.bin";
        const QString encryptedPath = plainPath + ".Criptato";
        const QString input = encrypt ? plainPath : encryptedPath;
        const QString output = encrypt ? encryptedPath : plainPath;
        QByteArray inputBytes = encrypt ? pattern(20000) : readAll(known("aes", 20000));
        writeAll(input, inputBytes);

        FaultyOps ops;
        int reads = 0;
        switch (fault) {
        case Fault::NoSpace:
            ops.onWrite = [&](int, ssize_t& result) {
                errno = ENOSPC;
                result = -1;
                return true;
            };
            break;
        case Fault::ReadError:
            ops.onRead = [&](int, void*, std::size_t, ssize_t& result) {
                if (++reads < 2)
                    return false;
                errno = EIO;
                result = -1;
                return true;
            };
            break;
        case Fault::ShortReads:
            ops.onRead = [&](int fd, void* buffer, std::size_t size, ssize_t& result) {
                result = ::read(fd, buffer, std::min<std::size_t>(size, 1000));
                return true;
            };
            break;
        case Fault::SyncFails:
            ops.syncErrno = EIO;
            break;
        case Fault::CloseFails:
            ops.closeErrno = EIO;
            break;
        case Fault::OutputAppears:
            ops.beforeRename = [&](const std::string& to) {
                if (to == str(output))
                    writeAll(output, "theirs");
            };
            break;
        case Fault::DeleteFails:
            ops.failUnlink = str(input);
            break;
        case Fault::InputChanges:
            ops.onRead = [&](int, void*, std::size_t, ssize_t&) {
                if (++reads == 2) {
                    QFile file(input);
                    file.open(QIODevice::Append);
                    file.write("more");
                    inputBytes += "more";
                }
                return false;
            };
            break;
        }

        FileCipherEngine files = engine(ops);
        const FileCryptResult result =
            encrypt ? files.EncryptListedFile({"dati.bin", str(input), false}, kPassword, 0)
                    : files.DecryptListedFile({"dati.bin.Criptato", str(input), false}, kPassword);
        QCOMPARE(result.error ? int(*result.error) : -1, error);
        if (!result) {
            QCOMPARE(readAll(input), inputBytes);
            const QStringList expected = fault == Fault::OutputAppears ? QStringList{"dati.bin", "dati.bin.Criptato"}
                                                                       : QStringList{QFileInfo(input).fileName()};
            QCOMPARE(names(m_work + "/files"), expected);
            if (fault == Fault::OutputAppears)
                QCOMPARE(readAll(output), QByteArray("theirs"));
            return;
        }
        QCOMPARE(readAll(output), encrypt ? readAll(known("aes", 20000)) : pattern(20000));
        if (fault == Fault::DeleteFails) {
            QCOMPARE(result.notDeleted, std::vector<std::string>{str(input)});
            QCOMPARE(readAll(input), inputBytes);
        } else {
            QVERIFY(result.notDeleted.empty());
            QVERIFY(!exists(input));
        }
    }

    void refusedInputs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << "symlink";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("hard link") << "hardlink";
        QTest::newRow("folder") << "folder";
    }

    // Only regular files with one name are taken; what was offered stays as it was.
    void refusedInputs()
    {
        QFETCH(QString, kind);
        const QString target = m_work + "/target.txt";
        writeAll(target, "target");
        const QString path = m_work + "/files/offered";
        if (kind == "symlink")
            QVERIFY(QFile::link(target, path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(str(path).c_str(), 0600), 0);
        else if (kind == "hardlink")
            QCOMPARE(::link(str(target).c_str(), str(path).c_str()), 0);
        else
            QVERIFY(QDir().mkdir(path));
        for (bool compress : {false, true}) {
            const FileCryptResult result = engine().EncryptListedFile({"offered", str(path), compress}, kPassword, 0);
            QCOMPARE(result.error, std::optional(FileCryptError::CannotOpenSelectedFile));
        }
        QCOMPARE(engine().DecryptListedFile({"offered", str(path), false}, kPassword).error,
                 std::optional(FileCryptError::CannotOpenFile));
        QCOMPARE(names(m_work + "/files"), QStringList{"offered"});
        QCOMPARE(readAll(target), QByteArray("target"));
    }

    void danglingLinkAtOutputName_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }

    // Nothing is written through a link that stands at the output name, even one that leads nowhere.
    void danglingLinkAtOutputName()
    {
        QFETCH(bool, encrypt);
        const QString plain = m_work + "/files/dati.bin";
        const QString nowhere = m_work + "/nowhere";
        if (encrypt) {
            writeAll(plain, pattern(100));
            QVERIFY(QFile::link(nowhere, plain + ".Criptato"));
            QCOMPARE(engine().EncryptListedFile({"dati.bin", str(plain), false}, kPassword, 0).error,
                     std::optional(FileCryptError::OperationFailed));
            QCOMPARE(readAll(plain), pattern(100));
        } else {
            QVERIFY(QFile::copy(known("aes", 5), plain + ".Criptato"));
            QVERIFY(QFile::link(nowhere, plain));
            QCOMPARE(
                engine().DecryptListedFile({"dati.bin.Criptato", str(plain + ".Criptato"), false}, kPassword).error,
                std::optional(FileCryptError::CannotOpenDestination));
            QCOMPARE(readAll(plain + ".Criptato"), readAll(known("aes", 5)));
        }
        QVERIFY(!exists(nowhere));
        QCOMPARE(names(m_work + "/files").size(), 2);
    }

    // A staging folder that is a link is replaced by a real folder; the link's target is untouched.
    void stagingFolderAsLink()
    {
        QVERIFY(QDir().mkpath(m_work + "/elsewhere"));
        writeAll(m_work + "/elsewhere/keep.txt", "keep");
        QVERIFY(QFile::link(m_work + "/elsewhere", temp()));
        const QString plain = m_work + "/files/dati.bin";
        writeAll(plain, pattern(9000));
        QVERIFY(engine().EncryptListedFile({"dati.bin", str(plain), true}, kPassword, 2));
        QCOMPARE(names(m_work + "/elsewhere"), QStringList{"keep.txt"});
        QCOMPARE(readAll(m_work + "/elsewhere/keep.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(temp()).isDir() && !QFileInfo(temp()).isSymLink());
        QCOMPARE(QFileInfo(temp()).permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(names(temp()), QStringList{});

        writeAll(temp() + "/leftover", "x");
        QVERIFY(QDir().mkpath(temp() + "/sub"));
        QVERIFY(QFile::link(m_work + "/elsewhere", temp() + "/sub/link"));
        EmptyStagingRoot(str(temp()));
        QCOMPARE(names(temp()), QStringList{});
        QCOMPARE(names(m_work + "/elsewhere"), QStringList{"keep.txt"});
    }

    void killedAtChunk_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<int>("chunk");
        QTest::newRow("encrypt, first chunk") << true << false << 1;
        QTest::newRow("encrypt, third chunk") << true << false << 3;
        QTest::newRow("encrypt compressed, second chunk") << true << true << 2;
        QTest::newRow("decrypt, second chunk") << false << false << 2;
    }

    // A run killed in the middle leaves the input whole and nothing under a final name.
    void killedAtChunk()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, compress);
        QFETCH(int, chunk);
        const QString plain = m_work + "/files/dati.bin";
        // Random-looking bytes so that a compressed archive still spans several chunks.
        QByteArray content(40000, '\0');
        quint32 x = 12345;
        for (char& c : content) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        const QString input = encrypt ? plain : plain + ".Criptato";
        if (encrypt)
            writeAll(input, content);
        else
            QVERIFY(QFile::copy(known("twofish", 20000), input));
        const QByteArray before = readAll(input);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileCipherEngine files(str(temp()));
            int chunks = 0;
            files.SetOnChunk([&] {
                if (++chunks == chunk)
                    ::raise(SIGKILL);
            });
            if (encrypt)
                files.EncryptListedFile({"dati.bin", str(input), compress}, kPassword, 0);
            else
                files.DecryptListedFile({"dati.bin.Criptato", str(input), false}, kPassword);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(readAll(input), before);
        for (const QString& name : names(m_work + "/files"))
            QVERIFY2(name == QFileInfo(input).fileName() || name.startsWith(".tarvonel-"), qPrintable(name));
    }

    void unpackRefusals_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("../x") << "unpack-dotdot.hkj";
        QTest::newRow("/x") << "unpack-absolute.hkj";
        QTest::newRow("a/b") << "unpack-subfolder.hkj";
        QTest::newRow("two entries") << "unpack-two.hkj";
        QTest::newRow("folder entry") << "unpack-folder.hkj";
        QTest::newRow("wrong archive password") << "unpack-wrong-password.hkj";
        QTest::newRow("no archive") << "unpack-not-archive.hkj";
        QTest::newRow("existing target") << "unpack-good.hkj";
    }

    void unpackRefusals()
    {
        QFETCH(QString, archive);
        const QString target = m_work + "/files/inside";
        QVERIFY(QDir().mkpath(target));
        writeAll(target + "/nota.txt", "mine");
        const QString copy = m_work + "/work.hkj";
        QVERIFY(QFile::copy(kData + archive, copy));
        const FileCryptResult result =
            engine().UnpackPreCompressionArchive(str(copy), str(target), str(m_work + "/out"));
        QCOMPARE(result.error, std::optional(FileCryptError::CannotDecompress));
        QCOMPARE(names(target), QStringList{"nota.txt"});
        QCOMPARE(readAll(target + "/nota.txt"), QByteArray("mine"));
        QCOMPARE(names(m_work + "/files"), QStringList{"inside"});
        QVERIFY(!exists(m_work + "/files/x") && !exists(m_work + "/x") && !exists(target + "/b"));
        QCOMPARE(readAll(copy), readAll(kData + archive));
    }

    void unpackGood()
    {
        const FileCryptResult result = engine().UnpackPreCompressionArchive(
            str(kData + "unpack-good.hkj"), str(m_work + "/files"), str(m_work + "/out"));
        QVERIFY(result);
        QCOMPARE(names(m_work + "/files"), QStringList{"nota.txt"});
    }

    // A refused unpack keeps the encrypted file and drops the decrypted archive.
    void refusedUnpackKeepsEncryptedFile()
    {
        const QString encrypted = m_work + "/files/evil.txt.hkj.Criptato";
        QVERIFY(QFile::copy(kData + "evil.txt.hkj.Criptato", encrypted));
        const FileCryptResult result =
            engine().DecryptListedFile({"evil.txt.hkj.Criptato", str(encrypted), true}, kPassword);
        QCOMPARE(result.error, std::optional(FileCryptError::CannotDecompress));
        QCOMPARE(readAll(encrypted), readAll(kData + "evil.txt.hkj.Criptato"));
        QCOMPARE(names(m_work + "/files"), QStringList{"evil.txt.hkj.Criptato"});
        QCOMPARE(names(m_work), (QStringList{"Temp", "files"}));
        QCOMPARE(names(temp()), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestFileCipher)
#include "TestFileCipher.moc"
