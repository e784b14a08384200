/*
 * Runs FileCipherEngine on real files in a temporary folder and checks the returned result, the
 * names left in the folder and the bytes of the files. init() gives each test row its own work
 * folder, with "files" for inputs and outputs and "Temp" as the path of the engine's staging
 * folder. Expected bytes come from fixtures in kData and from pattern(), so the two directions are
 * held to outside files and not just to each other. Tests of failures hand the engine a FaultyOps,
 * which fails, counts or logs calls of the file layer; others use the chunk callback to look at or
 * change the disk in the middle of a run.
 */
#include "CipherFixtures.h"
#include "files/FileCipher.h"
#include "platform/FileOps.h"
#include "files/Staging.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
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
using namespace tarvonel::testing;

// Lets a QVariant, and so a test column, hold the enum. The fault table still carries errors as
// int, because it needs -1 for success beside the enum's values.
Q_DECLARE_METATYPE(FileCryptError)

namespace {

// Replaces what the file held. QVERIFY and QCOMPARE return from this helper and not from its
// caller, so after a failed write the test is marked as failed but still runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Asks lstat, which looks at the name itself and not at what a link leads to. A link to a missing
// file therefore counts as existing, where QFile::exists would say false.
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
    // QDir::System is needed for dangling links and FIFOs, which Qt leaves out of a listing
    // otherwise; danglingLinkAtOutputName() and refusedInputs() count on seeing them. The order is
    // by name, so callers can compare with a fixed list.
    QStringList list =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return list;
}

// Gives the path as the bytes QFile uses for names on disk, so that the engine, Qt and the direct
// calls to link, rename and mkfifo all mean the same file.
std::string str(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Builds the path of a fixture from the cipher's name and the size of the plain file, not of the
// encrypted one: known("aes", 5) is known-aes-5.Criptato in kData, a file of 37 bytes.
QString known(const QString& cipher, int size)
{
    return kData + QStringLiteral("known-%1-%2.Criptato").arg(cipher).arg(size);
}

// Fails one call of the file layer as a test says, or changes the world at that moment. Every call
// that names or removes a file, and every folder sync, is logged in order.
class FaultyOps final : public FileOps
{
public:
    // A hook that returns true has answered the call, and its result goes to the engine; with
    // false the real read follows. A hook that answers -1 must set errno itself, since nothing
    // here does it afterwards.
    std::function<bool(int fd, void* buffer, std::size_t size, ssize_t& result)> onRead;
    // Works like onRead, but is not given the data: it can refuse a write or let it through, not
    // alter it.
    std::function<bool(int fd, ssize_t& result)> onWrite;
    // Runs before each file sync, also before one that syncErrno then fails. It has no say in the
    // result; it is there to change files at that moment.
    std::function<void()> onSync;
    // Zero lets the call through; another value goes into errno and the call returns -1.
    // closeErrno and syncFolderErrno follow the same rule, and they apply to each such call, not
    // just to the first.
    int syncErrno = 0;
    int closeErrno = 0;
    int syncFolderErrno = 0;
    bool noUnnamed = false; // as on a file system without O_TMPFILE
    // Gets the final path just before a file is given its name, by linkUnnamed or by
    // renameNoReplace alike, so a test need not know which of the two the engine takes.
    std::function<void(const std::string& to)> beforeRename;
    // Compared with the whole path, so the delete of one file can be refused while the engine's
    // other deletes still work.
    std::string failUnlink;
    // Counts attempts to create a file, including those the system then refuses. Zero after a run
    // means that not even a hidden temporary was tried.
    int creates = 0;
    // Entries are "name ", "unlink " or "sync folder " followed by the path. They are written
    // before the call is made, so they show attempts and their order, not success.
    QStringList log;

    int createExclusive(const std::string& path) override
    {
        ++creates;
        return FileOps::createExclusive(path);
    }
    int createUnnamed(const std::string& folder) override
    {
        // Answers with the error of a file system that lacks O_TMPFILE, before the count, so that
        // when the engine falls back to createExclusive the output is still counted once.
        if (noUnnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
        ++creates;
        return FileOps::createUnnamed(folder);
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override
    {
        // Starts at zero, so a hook that returns true without setting it looks like the end of the
        // file to the engine.
        ssize_t result = 0;
        if (onRead && onRead(fd, buffer, size, result))
            return result;
        return FileOps::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        ssize_t result = 0;
        if (onWrite && onWrite(fd, result))
            return result;
        return FileOps::write(fd, data, size);
    }
    int sync(int fd) override
    {
        // The hook comes first so that what it does to the disk has happened by the time the sync
        // returns; deleteGuards() uses this to change the input late in a run.
        if (onSync)
            onSync();
        if (syncErrno != 0) {
            errno = syncErrno;
            return -1;
        }
        return FileOps::sync(fd);
    }
    int close(int fd) override
    {
        // The descriptor is really closed before a failure is reported. Otherwise each faked
        // failure would leave one open in the test process.
        const int result = FileOps::close(fd);
        if (closeErrno != 0) {
            errno = closeErrno;
            return -1;
        }
        return result;
    }
    int linkUnnamed(int fd, const std::string& path) override
    {
        // This is the last moment at which the output's name can still be taken by someone else,
        // after any earlier look at it; Fault::OutputAppears puts a file there now.
        if (beforeRename)
            beforeRename(path);
        log << "name " + QString::fromStdString(path);
        return FileOps::linkUnnamed(fd, path);
    }
    int renameNoReplace(const std::string& from, const std::string& to) override
    {
        if (beforeRename)
            beforeRename(to);
        log << "name " + QString::fromStdString(to);
        return FileOps::renameNoReplace(from, to);
    }
    int unlink(const std::string& path) override
    {
        // Logged before the refusal, because the row with the failing delete in faults() still
        // looks up this entry to check that the delete came after the folder sync.
        log << "unlink " + QString::fromStdString(path);
        if (path == failUnlink) {
            errno = EACCES;
            return -1;
        }
        return FileOps::unlink(path);
    }
    int syncFolder(const std::string& folder) override
    {
        log << "sync folder " + QString::fromStdString(folder);
        if (syncFolderErrno != 0) {
            errno = syncFolderErrno;
            return -1;
        }
        return FileOps::syncFolder(folder);
    }
};

// Every file below a folder, as paths relative to it, hidden ones too.
QStringList tree(const QString& folder)
{
    QStringList found;
    // Folders are listed as well as files, so an empty subfolder left in the staging folder shows
    // up too. Links to folders are named but not entered, as the iterator is not told to follow
    // them.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, while callers compare the list with a fixed one or take its
    // last entry.
    found.sort();
    return found;
}

// The ZIP entries of an archive as Python's zipfile reads them: name (decoded as Windows-1252),
// external attributes and DOS date and time, one line each.
QString pythonEntries(const QString& archive)
{
    // Python's zipfile decodes a name as cp437 unless flag 0x800 marks it as UTF-8. Encoding it
    // back to cp437 restores the raw bytes, which are then read as Windows-1252: byte 0xE8 first
    // appears as a Greek capital phi and ends up as è.
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import sys, zipfile\n"
                  "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                  "    name = i.filename.encode('cp437').decode('cp1252') if not i.flag_bits & 0x800 else i.filename\n"
                  "    print(name, hex(i.external_attr), '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time)\n",
                  archive});
    // If the script cannot read the archive, its message goes to standard error and the text
    // returned is empty, so the caller's comparison fails.
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The switch in faults() turns each value into settings of FaultyOps. ShortReads and DeleteFails
// must still end in success; the other values must end in an error with the input intact.
enum class Fault {
    NoSpace,
    ReadError,
    ShortReads,
    SyncFails,
    CloseFails,
    FolderSyncFails,
    OutputAppears,
    DeleteFails,
    InputChanges
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds, with
// init() before each run. The folder members are therefore the state of one row, while the
// temporary folder above them is shared by all rows.
class TestFileCipher : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and takes everything below it along when it is destroyed,
    // so tests leave their files lying.
    QTemporaryDir m_dir;
    QString m_work;
    // init() does not create this folder. Runs that need staging make it themselves, which lets
    // stagingFolderAsLink() put a link in its place first.
    QString temp() const { return m_work + "/Temp"; }
    // Each call makes a new engine, so a chunk callback has to be set on an engine the test keeps
    // in a variable. A FaultyOps passed in must outlive that engine, which calls it during its
    // runs.
    FileCipherEngine engine(FileOps& ops = systemFileOps()) { return FileCipherEngine(str(temp()), ops); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The name joins test and row, such as "knownAnswers-aes-5"; a test without rows just ends
        // in the dash. Keep row tags unique within a test, or two rows would share a folder.
        m_work = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                 QString::fromLatin1(QTest::currentDataTag());
        // mkpath and not mkdir, because a row's tag may hold a slash: the tag "../x" of
        // unpackRefusals() gives "unpackRefusals-../x", a folder within a folder.
        QVERIFY(QDir().mkpath(m_work + "/files"));
    }

    void knownAnswers_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        // The position in this list is the cipher index that EncryptListedFile takes: 0, 1 and 2.
        const QStringList ciphers{"aes", "twofish", "blowfish"};
        // Three ciphers by eight sizes give 24 rows. The sizes sit at the edges: no data, less
        // than 16 bytes, exactly 16, one byte either side of the 8192-byte chunk, two full chunks,
        // and two chunks with a rest.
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
        // An encrypted file is 32 bytes longer than its plain file at every size tested, so there
        // is no padding to a block: 5 bytes become 37, and an empty file becomes 32.
        QCOMPARE(expected.size(), size + 32);

        const QString encrypted = m_work + "/files/dati.bin.Criptato";
        writeAll(encrypted, expected);
        FileCipherEngine files = engine();
        int chunks = 0;
        files.SetOnChunk([&] { ++chunks; });
        // The row is given as bare name, full path and compression flag. No cipher index goes in,
        // since decryption finds the cipher by trying them.
        const FileCryptResult plain = files.DecryptListedFile({"dati.bin.Criptato", str(encrypted), false}, kPassword);
        QVERIFY(plain);
        QCOMPARE(QString::fromStdString(plain.output), m_work + "/files/dati.bin");
        QCOMPARE(readAll(m_work + "/files/dati.bin"), pattern(size));
        // The encrypted file is gone: a run that succeeds removes its input. The encryption below
        // depends on that, as it needs the name free again.
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin"});
        // The callback comes once per chunk of 8192 bytes, with a last short one counted: size 0
        // gives 0 calls, 8192 gives 1, 8193 gives 2 and 20000 gives 3.
        QCOMPARE(chunks, (size + 8191) / 8192);

        const FileCryptResult again =
            files.EncryptListedFile({"dati.bin", str(m_work + "/files/dati.bin"), false}, kPassword, index);
        QVERIFY(again);
        // Equality with the fixture pins down the file format. A change of key derivation or
        // layout that still decrypts its own files would pass a round trip but fail here.
        QCOMPARE(readAll(encrypted), expected);
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin.Criptato"});
        // Once the owner's read and write bits are masked out nothing may remain, so the output
        // gives no rights to group or others and is not executable. Qt reports the owner's bits a
        // second time as the user's, hence both pairs.
        QCOMPARE(QFileInfo(encrypted).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions{});
    }

    // A file of several write buffers and write-back stretches comes out as the writer script's file
    // (kept as its digest) and decrypts back; a write failing after the first buffers fails the run.
    void largeFile()
    {
        // Comes to 9437189 bytes, which is also the number in the digest's file name. That is 1152
        // full chunks and one of 5 bytes, so 1153 callbacks are expected below.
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

        // The decryption above has put the plain file back and freed the encrypted name, so this
        // run starts like the first one.
        FaultyOps ops;
        int writes = 0;
        // Two writes reach the disk and the third and later ones fail, so the engine has to clear
        // away an output that already holds data.
        ops.onWrite = [&](int, ssize_t& result) {
            if (++writes < 3)
                return false;
            errno = EIO;
            result = -1;
            return true;
        };
        const FileCryptResult failed = engine(ops).EncryptListedFile({"dati.bin", str(plain), false}, kPassword, 0);
        QVERIFY(failed.error && *failed.error == FileCryptError::SystemError);
        // systemText carries the system's message for the errno of the failing call, so an error
        // set by a later clean-up call must not replace it.
        QCOMPARE(QString::fromStdString(failed.systemText), QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin"});
    }

    // Valid indexes are 0 to 2. An index of 7 is not an error: the output must equal the fixture
    // written with aes.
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
        // The suffix is nine characters with its dot. The next row shows that nine characters are
        // cut whatever they are, without a check that they spell the suffix.
        QTest::newRow("suffix") << "/a/b.txt.Criptato"
                                << "/a/b.txt";
        QTest::newRow("any nine") << "/a/b.txt123456789"
                                  << "/a/b.txt";
        // Ten accented letters take 20 bytes in UTF-8. Cutting nine characters leaves one letter;
        // cutting nine bytes would leave eleven and split a letter in two.
        QTest::newRow("characters, not bytes")
            << QString::fromUtf8("/a/f\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8")
            << QString::fromUtf8("/a/f\u00e8");
        // An empty result means that no usable name is left. Here the cut leaves "/a/", which
        // names no file; the next path has eight characters and is shorter than the cut itself.
        QTest::newRow("nothing left") << "/a/.Criptato"
                                      << "";
        QTest::newRow("shorter than nine") << "Criptato"
                                           << "";
        // The cut leaves "/a/b/.", which is the folder itself and so cannot be an output.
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
        // The flag tells the engine that the decrypted bytes are an archive to unpack. The output
        // then loses both suffixes, .Criptato and .hkj.
        const FileCryptResult result =
            engine().DecryptListedFile({"nota.txt.hkj.Criptato", str(encrypted), true}, kPassword);
        QVERIFY(result);
        QCOMPARE(QString::fromStdString(result.output), m_work + "/files/nota.txt");
        QCOMPARE(readAll(m_work + "/files/nota.txt"), QByteArray("Appunti del file compresso.\r\n").repeated(40));
        QCOMPARE(names(m_work + "/files"), QStringList{"nota.txt"});
        // The decrypted archive passes through the staging folder, and none of it may remain there
        // after the run.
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
        // Builds the archive directly, because the one made inside a run is removed with the
        // staging folder's content. The call takes a folder and packs what is in it, hence the
        // separate folder with a single file.
        QVERIFY(files.BuildPreCompressionArchive(str(m_work + "/copy"), str(archive)));
        const QString password = QString::fromLatin1(settings::kArchivePassword);
        // A missing unzip fails the test instead of skipping it, so the check by a foreign reader
        // cannot drop out unnoticed.
        QVERIFY2(!QStandardPaths::findExecutable("unzip").isEmpty(), "unzip is installed by the set-up");
        QProcess unzip;
        // With -t unzip decrypts and unpacks each entry in memory and checks its checksum, without
        // writing files.
        unzip.start("unzip", {"-t", "-P", password, archive});
        QVERIFY(unzip.waitForFinished());
        QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
        QProcess python;
        // Checks three things: the entry has the bare file name without a folder, bit 0 of its
        // flags marks it as encrypted, and its content comes out unchanged. A failed assert gives
        // an exit code other than 0, and its text becomes the test's message.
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
        // One creation for the whole run: the two ciphers that do not match are ruled out without
        // making a file for their output.
        QCOMPARE(ops.creates, 1);
        QCOMPARE(readAll(m_work + "/files/dati.bin"), pattern(8193));
    }

    void noCipherMatches_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << readAll(known("twofish", 20000)) << "abcdf";
        // The smallest encrypted file has 32 bytes, that of an empty plain file, so 31 bytes
        // cannot be complete. A file that is too short gives the same error as a wrong password.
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
        // No file was created at any moment of the run, which is more than the folder listing
        // above can show, since a temporary could have come and gone.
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
        // The password is wrong as well, so checking it first would give NoCipherMatches here
        // instead.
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
        // Encryption reports a taken output name as OperationFailed, where decryption reports
        // CannotOpenDestination. faults_data() keeps the same distinction for a name taken later,
        // during the run.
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
        // Nine faults in both directions make 18 rows.
        for (bool encrypt : {true, false}) {
            const char* way = encrypt ? "encrypt" : "decrypt";
            const int appeared = int(encrypt ? FileCryptError::OperationFailed : FileCryptError::CannotOpenDestination);
            QTest::addRow("%s ENOSPC", way) << encrypt << Fault::NoSpace << int(FileCryptError::SystemError);
            QTest::addRow("%s EIO", way) << encrypt << Fault::ReadError << int(FileCryptError::SystemError);
            QTest::addRow("%s short reads", way) << encrypt << Fault::ShortReads << -1;
            QTest::addRow("%s sync fails", way) << encrypt << Fault::SyncFails << int(FileCryptError::SystemError);
            QTest::addRow("%s close fails", way) << encrypt << Fault::CloseFails << int(FileCryptError::SystemError);
            QTest::addRow("%s folder sync fails", way)
                << encrypt << Fault::FolderSyncFails << int(FileCryptError::SystemError);
            QTest::addRow("%s output appears", way) << encrypt << Fault::OutputAppears << appeared;
            // A failing delete still counts as success: the output is complete by then, and the
            // result names the file that stayed.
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
        // Not const, because Fault::InputChanges adds to the file during the run and this copy has
        // to follow what is on disk.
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
            // The first read goes through and the second and later ones fail, so the error meets a
            // run that is already under way.
            ops.onRead = [&](int, void*, std::size_t, ssize_t& result) {
                if (++reads < 2)
                    return false;
                errno = EIO;
                result = -1;
                return true;
            };
            break;
        case Fault::ShortReads:
            // Hands out at most 1000 bytes per call, as a read is allowed to do. An 8192-byte
            // chunk then needs at least nine reads, and the engine must fill it before it
            // encrypts; a short read taken for the end of the file would give a wrong output.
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
        case Fault::FolderSyncFails:
            // The folder is synced after the output has its name, so on this failure the engine
            // must also take the finished output away again: the list checked below holds the
            // input alone.
            ops.syncFolderErrno = EIO;
            break;
        case Fault::OutputAppears:
            // A foreign file turns up just before the output is named. Naming must refuse to
            // replace it, and the clean-up must not delete it either.
            ops.beforeRename = [&](const std::string& to) {
                if (to == str(output))
                    writeAll(output, "theirs");
            };
            break;
        case Fault::DeleteFails:
            ops.failUnlink = str(input);
            break;
        case Fault::InputChanges:
            // Appends four bytes before the second read and then lets that read go ahead. The file
            // object ends with the inner block, so the bytes have reached the file by then. The
            // engine has to notice the change and keep the input, as the output may not hold all
            // of it.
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
            // Two names may remain in just one case, when the foreign file stands at the output's
            // name; with the other faults the input must be alone.
            const QStringList expected = fault == Fault::OutputAppears ? QStringList{"dati.bin", "dati.bin.Criptato"}
                                                                       : QStringList{QFileInfo(input).fileName()};
            QCOMPARE(names(m_work + "/files"), expected);
            if (fault == Fault::OutputAppears)
                QCOMPARE(readAll(output), QByteArray("theirs"));
            return;
        }
        QCOMPARE(readAll(output), encrypt ? readAll(known("aes", 20000)) : pattern(20000));
        // The input goes only once the output's name is on disk: named, then its folder synced.
        const qsizetype named = ops.log.indexOf("name " + output);
        // indexOf gives the first folder sync, so a sync before the naming would fail the
        // comparison below even if another one followed it.
        const qsizetype synced = ops.log.indexOf("sync folder " + m_work + "/files");
        const qsizetype removed = ops.log.indexOf("unlink " + input);
        QVERIFY2(named >= 0 && synced > named, qPrintable(ops.log.join('\n')));
        // This also covers a delete that was not attempted: its position would be -1, which is
        // below that of the sync.
        QVERIFY2(removed > synced, qPrintable(ops.log.join('\n')));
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
        // Lies outside the folder with the offered name, so that the link and the hard link lead
        // to a file whose content can be checked on its own.
        const QString target = m_work + "/target.txt";
        writeAll(target, "target");
        const QString path = m_work + "/files/offered";
        // The FIFO has no writer, so opening it for reading in the usual blocking way would wait
        // for ever: the engine has to refuse it without hanging.
        if (kind == "symlink")
            QVERIFY(QFile::link(target, path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(str(path).c_str(), 0600), 0);
        else if (kind == "hardlink")
            QCOMPARE(::link(str(target).c_str(), str(path).c_str()), 0);
        else
            QVERIFY(QDir().mkdir(path));
        // The row is tried both ways because a compressed one is first copied to the staging
        // folder, so its input is read on another path.
        for (bool compress : {false, true}) {
            const FileCryptResult result = engine().EncryptListedFile({"offered", str(path), compress}, kPassword, 0);
            QCOMPARE(result.error, std::optional(FileCryptError::CannotOpenSelectedFile));
        }
        // The same refusal has a different error in each direction: CannotOpenSelectedFile for
        // encryption, CannotOpenFile for decryption.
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
            // A link can be made although its target does not exist. A check that follows links
            // would take the output name for free.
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
        // Opening the link to create a file would have made its target, so the target's absence
        // shows that nothing was written through it.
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
        // Compression is on because that is what brings the staging folder into use.
        QVERIFY(engine().EncryptListedFile({"dati.bin", str(plain), true}, kPassword, 2));
        QCOMPARE(names(m_work + "/elsewhere"), QStringList{"keep.txt"});
        QCOMPARE(readAll(m_work + "/elsewhere/keep.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(temp()).isDir() && !QFileInfo(temp()).isSymLink());
        // The mask is made of Qt's permission flags, in hexadecimal and not an octal mode: 0x0070
        // covers the group and 0x0007 others. Both must have no rights, since plain copies pass
        // through this folder.
        QCOMPARE(QFileInfo(temp()).permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(names(temp()), QStringList{});

        // Emptying has to cope with a file, a subfolder and a link inside it. The link is removed
        // as a name; following it would delete keep.txt in the folder it leads to.
        writeAll(temp() + "/leftover", "x");
        QVERIFY(QDir().mkpath(temp() + "/sub"));
        QVERIFY(QFile::link(m_work + "/elsewhere", temp() + "/sub/link"));
        emptyStagingRoot(str(temp()));
        QCOMPARE(names(temp()), QStringList{});
        QCOMPARE(names(m_work + "/elsewhere"), QStringList{"keep.txt"});
    }

    void killedAtChunk_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<bool>("unnamed");
        // Must not exceed the number of chunks in the run, or the kill does not happen: 40000
        // bytes give five chunks, and the twofish fixture of 20000 gives three.
        QTest::addColumn<int>("chunk");
        QTest::newRow("encrypt, first chunk") << true << false << true << 1;
        QTest::newRow("encrypt, third chunk") << true << false << true << 3;
        QTest::newRow("encrypt compressed, second chunk") << true << true << true << 2;
        QTest::newRow("decrypt, second chunk") << false << false << true << 2;
        QTest::newRow("decrypt compressed, first chunk") << false << true << true << 1;
        QTest::newRow("encrypt, no unnamed files") << true << false << false << 2;
        QTest::newRow("decrypt, no unnamed files") << false << false << false << 2;
    }

    // A run killed in the middle leaves the input whole and no other file in its folder; where the
    // file system cannot make unnamed files, the next run there removes the hidden leftover. The
    // staging folder is emptied by the next start or run.
    void killedAtChunk()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, compress);
        QFETCH(bool, unnamed);
        QFETCH(int, chunk);
        const QString plain = m_work + "/files/dati.bin";
        // Random-looking bytes so that a compressed archive still spans several chunks.
        QByteArray content(40000, '\0');
        // A fixed seed gives the same bytes on each run. The top byte of each step is taken
        // because the low bits of such a generator repeat after short cycles.
        quint32 x = 12345;
        for (char& c : content) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        const QString input = encrypt ? plain : compress ? plain + ".hkj.Criptato" : plain + ".Criptato";
        if (encrypt)
            writeAll(input, content);
        else
            QVERIFY(QFile::copy(compress ? kData + "nota.txt.hkj.Criptato" : known("twofish", 20000), input));
        const QByteArray before = readAll(input);

        // The run happens in a child process so that it can be killed for real: SIGKILL leaves no
        // time for destructors or clean-up, and the parent then sees the disk as a crash would
        // leave it.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must not return into the test framework. It leaves by _exit, which runs no
        // destructors, as otherwise its copy of the temporary folder object would delete the files
        // that the parent is about to check.
        if (child == 0) {
            FaultyOps ops;
            ops.noUnnamed = !unnamed;
            FileCipherEngine files(str(temp()), ops);
            int chunks = 0;
            files.SetOnChunk([&] {
                if (++chunks == chunk)
                    ::raise(SIGKILL);
            });
            const std::string bare = str(QFileInfo(input).fileName());
            if (encrypt)
                files.EncryptListedFile({bare, str(input), compress}, kPassword, 0);
            else
                files.DecryptListedFile({bare, str(input), compress}, kPassword);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A run that ended before the chosen chunk would exit with 0 and be caught here, so the
        // checks below are made just for runs that were cut short.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(readAll(input), before);
        const QStringList left = names(m_work + "/files");
        // An unnamed file vanishes with its last descriptor, so the kernel has cleared the output
        // away and the input is alone.
        if (unnamed) {
            QCOMPARE(left, QStringList{QFileInfo(input).fileName()});
        } else {
            // The input and one hidden temporary. Encrypting a different file in the same folder
            // then has to remove that leftover, so the sweep belongs to the folder and not to the
            // file it came from.
            QCOMPARE(left.size(), 2);
            writeAll(m_work + "/files/altro.txt", "altro");
            FaultyOps ops;
            ops.noUnnamed = true;
            QVERIFY(FileCipherEngine(str(temp()), ops)
                        .EncryptListedFile({"altro.txt", str(m_work + "/files/altro.txt"), false}, kPassword, 0));
            QCOMPARE(names(m_work + "/files"), (QStringList{"altro.txt.Criptato", QFileInfo(input).fileName()}));
        }
        // A killed compressed run can leave its staging content behind, with the plain copy among
        // it; emptying the root must clear subfolders too, which tree() would list.
        emptyStagingRoot(str(temp()));
        QCOMPARE(tree(temp()), QStringList{});
    }

    // While the output is written, its folder shows only the input: the output has no name yet.
    void outputIsUnnamedUntilComplete()
    {
        // 20000 bytes make three chunks, so three listings are expected with one name in each.
        // names() shows hidden files too, so the temporary folder must be on a file system with
        // unnamed files; the fallback's hidden file would appear here.
        const QString plain = m_work + "/files/dati.bin";
        writeAll(plain, pattern(20000));
        FileCipherEngine files = engine();
        QStringList seen;
        files.SetOnChunk([&] { seen << names(m_work + "/files"); });
        QVERIFY(files.EncryptListedFile({"dati.bin", str(plain), false}, kPassword, 0));
        QCOMPARE(seen, (QStringList{"dati.bin", "dati.bin", "dati.bin"}));
        QCOMPARE(names(m_work + "/files"), QStringList{"dati.bin.Criptato"});
    }

    // Only this program's hidden temporaries go: regular files of the user's with one name and the
    // exact pattern; everything else in the folder stays.
    void leftoversOfTheFallbackAreRemoved()
    {
        const QString folder = m_work + "/files";
        // The one file that must go: the fixed start and end with twelve lower-case letters or
        // digits between them. Each of the others differs from it in a single respect.
        writeAll(folder + "/.tarvonel-abcdefghij12.part", "leftover");
        writeAll(folder + "/.tarvonel-ABCDEFGHIJ12.part", "other case");
        writeAll(folder + "/.tarvonel-abc.part", "short");
        writeAll(folder + "/.tarvonel-abcdefghij12.part.txt", "longer");
        writeAll(m_work + "/target.txt", "target");
        // The link's name fits the pattern, so it is kept for being a link and not a regular file.
        QVERIFY(QFile::link(m_work + "/target.txt", folder + "/.tarvonel-000000000000.part"));
        writeAll(folder + "/.tarvonel-111111111111.part", "two names");
        // The second name lies outside the folder, so the file's link count is what shows it.
        QCOMPARE(::link(str(folder + "/.tarvonel-111111111111.part").c_str(), str(m_work + "/second").c_str()), 0);
        writeAll(folder + "/dati.bin", pattern(10));

        // The sweep is part of an ordinary run, also where the engine can make unnamed files and
        // would leave no such leftovers itself.
        QVERIFY(engine().EncryptListedFile({"dati.bin", str(folder + "/dati.bin"), false}, kPassword, 0));
        QCOMPARE(names(folder), (QStringList{".tarvonel-000000000000.part", ".tarvonel-111111111111.part",
                                             ".tarvonel-ABCDEFGHIJ12.part", ".tarvonel-abc.part",
                                             ".tarvonel-abcdefghij12.part.txt", "dati.bin.Criptato"}));
        QCOMPARE(readAll(m_work + "/target.txt"), QByteArray("target"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("compressible"); // the archive can carry the name as it is
        QTest::newRow("accented") << QString::fromUtf8("caffè.txt") << true;
        QTest::newRow("accents and space") << QString::fromUtf8("perché sì.doc") << true;
        // The euro sign is in Windows-1252 but not in Latin-1, so this row fails if names are
        // converted with the wrong one of the two.
        QTest::newRow("capitals and euro") << QString::fromUtf8("ÀÈÌÒÙ€.dat") << true;
        // From here on, false means that the archive cannot carry the name. Asking for compression
        // then still succeeds, but the file is encrypted uncompressed and gets the suffix
        // .Criptato alone.
        QTest::newRow("dot-named") << ".nota.txt" << false;
        QTest::newRow("dot file") << ".bashrc" << false;
        QTest::newRow("backslash") << "a\\b.txt" << false;
        QTest::newRow("drive-like") << "c:appunti.txt" << false;
        QTest::newRow("Japanese") << QString::fromUtf8("日本語.txt") << false;
        QTest::newRow("emoji") << QString::fromUtf8("emoji 😀.txt") << false;
        QTest::newRow("space before suffix") << "spazio finale .txt" << true;
        QTest::newRow("capitals") << "MAIUSCOLO.TXT" << true;
        // 6 + 190 + 4 characters make 200, or 206 bytes in UTF-8. The 13 characters of
        // .hkj.Criptato bring it to 219, still under the usual limit of 255 bytes for a name.
        QTest::newRow("200 characters") << QString(6, QChar(u'è')) + QString(190, QChar(u'n')) + ".txt" << true;
        // Uncompressed, this becomes nome.hkj.Criptato, which looks like a compressed row. That it
        // comes back as nome.hkj shows that the flag decides about unpacking, not the name.
        QTest::newRow("archive-like") << "nome.hkj" << true;
        QTest::newRow("two dots") << "a..b.txt" << true;
        QTest::newRow("leading dash") << "-n.txt" << true;
        QTest::newRow("tab") << "tab\there.txt" << false;
    }

    // Every name a user's file system allows comes back byte-exact under its own name, compressed
    // where the archive can carry the name and uncompressed otherwise.
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, compressible);
        // The name is added to the content, so that each row encrypts bytes of its own.
        const QByteArray content = pattern(3000) + name.toUtf8();
        const QString folder = m_work + "/files";
        const QString plain = folder + "/" + name;
        for (bool compress : {false, true}) {
            writeAll(plain, content);
            FileCipherEngine files = engine();
            const FileCryptResult encrypted = files.EncryptListedFile({str(name), str(plain), compress}, kPassword, 1);
            QVERIFY2(encrypted, encrypted.systemText.c_str());
            const QString expected = plain + (compress && compressible ? ".hkj.Criptato" : ".Criptato");
            QCOMPARE(QFile::decodeName(encrypted.output.c_str()), expected);
            QCOMPARE(names(folder), QStringList{QFileInfo(expected).fileName()});
            QCOMPARE(tree(temp()), QStringList{});

            // The flag has to say what was really done: a file that fell back to no compression
            // holds no archive, so it is decrypted without the flag even in the second pass.
            const FileCryptResult decrypted = files.DecryptListedFile(
                {str(QFileInfo(expected).fileName()), encrypted.output, compress && compressible}, kPassword);
            QVERIFY2(decrypted, decrypted.systemText.c_str());
            QCOMPARE(QFile::decodeName(decrypted.output.c_str()), plain);
            QCOMPARE(names(folder), QStringList{name});
            QCOMPARE(readAll(plain), content);
            QCOMPARE(tree(temp()), QStringList{});
            // Clears the folder for the second pass, whose checks expect a single name in it.
            QVERIFY(QFile::remove(plain));
        }
    }

    // The archive of a compressed row names its one entry in Windows-1252, as other readers see it,
    // with the plain file's attributes and time.
    void archiveEntryCarriesNameAttributesAndTime_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only") << true;
    }

    void archiveEntryCarriesNameAttributesAndTime()
    {
        QFETCH(bool, readOnly);
        const QString name = QString::fromUtf8("perché sì.doc");
        const QString plain = m_work + "/files/" + name;
        writeAll(plain, pattern(5000));
        // The odd second is chosen on purpose: it must come back as 30, because a ZIP entry counts
        // seconds in steps of two.
        const QDateTime when(QDate(2021, 6, 15), QTime(10, 20, 31));
        {
            QFile file(plain);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
        // Comes after the time is set, because setting it opens the file for writing, which an
        // ordinary user may not do once the file is read-only.
        if (readOnly)
            QVERIFY(QFile::setPermissions(plain, QFile::ReadOwner));
        FileCipherEngine files = engine();
        const QString seen = m_work + "/seen.hkj";
        // The archive exists just while the run lasts, so the callback copies it out at the first
        // chunk, when it is already complete. Later calls find the copy and leave it alone.
        files.SetOnChunk([&] {
            const QStringList staged = tree(temp());
            for (const QString& path : staged)
                if (path.endsWith(".hkj") && !QFile::exists(seen))
                    QFile::copy(temp() + "/" + path, seen);
        });
        QVERIFY(files.EncryptListedFile({str(name), str(plain), true}, kPassword, 0));
        // DOS times keep even seconds.
        QCOMPARE(pythonEntries(seen), name + (readOnly ? " 0x21" : " 0x20") + " 2021-06-15 10:20:30");
    }

    // The plain copy in the staging folder is gone once it is archived, before encryption starts.
    void stagingCopyGoesOnceArchived()
    {
        const QString plain = m_work + "/files/nota.txt";
        writeAll(plain, pattern(30000));
        FileCipherEngine files = engine();
        QStringList staged;
        // Keeps the listing of the first chunk, the earliest moment at which encryption of the
        // archive can be observed.
        files.SetOnChunk([&] {
            if (staged.isEmpty())
                staged = tree(temp());
        });
        QVERIFY(files.EncryptListedFile({"nota.txt", str(plain), true}, kPassword, 0));
        // The two entries are a subfolder and the archive in it. A folder's path sorts before the
        // paths inside it, so the archive is last.
        QCOMPARE(staged.size(), 2);
        QVERIFY2(staged.last().endsWith("/archivio.hkj"), qPrintable(staged.join(", ")));
        QVERIFY(!staged.join(", ").contains("nota.txt"));
    }

    // A compressed row whose plain file grows after it was archived keeps the plain file.
    void compressedInputChangesDuringEncryption()
    {
        const QString plain = m_work + "/files/nota.txt";
        writeAll(plain, pattern(30000));
        FileCipherEngine files = engine();
        // By the first chunk the plain file has been read and archived, so the change cannot reach
        // the output. The size test makes the append happen once: afterwards the file has 30004
        // bytes.
        files.SetOnChunk([&] {
            QFile file(plain);
            if (file.size() == 30000 && file.open(QIODevice::Append))
                file.write("more");
        });
        const FileCryptResult result = files.EncryptListedFile({"nota.txt", str(plain), true}, kPassword, 0);
        QCOMPARE(result.error, std::optional(FileCryptError::FilesInUse));
        QCOMPARE(readAll(plain), pattern(30000) + "more");
        QCOMPARE(names(m_work + "/files"), QStringList{"nota.txt"});
        // The staging folder must be cleared after a failed run as well, subfolders included.
        QCOMPARE(tree(temp()), QStringList{});
    }

    void deleteGuards_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<bool>("renamedOver"); // else a second name appears
        // Two directions, with and without compression, and two kinds of change make 8 rows.
        for (bool encrypt : {true, false})
            for (bool compress : {false, true})
                for (bool renamedOver : {false, true})
                    QTest::addRow("%s%s, %s", encrypt ? "encrypt" : "decrypt", compress ? " compressed" : "",
                                  renamedOver ? "renamed over" : "second name")
                        << encrypt << compress << renamedOver;
    }

    // Just before the delete the input is looked at again: a file renamed over its name, or a second
    // name given to it during the final sync, keeps it (and the other file) where it is.
    void deleteGuards()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, compress);
        QFETCH(bool, renamedOver);
        const QString folder = m_work + "/files";
        const QString input = folder + (encrypt    ? "/nota.txt"
                                        : compress ? "/nota.txt.hkj.Criptato"
                                                   : "/nota.txt.Criptato");
        if (encrypt)
            writeAll(input, pattern(9000));
        else
            QVERIFY(QFile::copy(compress ? kData + "nota.txt.hkj.Criptato" : known("aes", 20000), input));
        const QByteArray before = readAll(input);
        FaultyOps ops;
        bool done = false;
        int syncs = 0;
        // The output's own sync: a compressed row syncs its staging file first.
        ops.onSync = [&] {
            if (++syncs != (compress ? 2 : 1))
                return;
            done = true;
            if (renamedOver) {
                writeAll(m_work + "/theirs", "theirs");
                // The name of the input now leads to another file, so deleting by name would
                // destroy a file that was not encrypted. The engine must compare the file it read
                // with the one that now has the name.
                QCOMPARE(::rename(str(m_work + "/theirs").c_str(), str(input).c_str()), 0);
            } else {
                // The input is the same file with the same content, but now has two names, so the
                // engine leaves it where it is.
                QCOMPARE(::link(str(input).c_str(), str(m_work + "/second").c_str()), 0);
            }
        };
        FileCipherEngine files = engine(ops);
        const std::string bare = str(QFileInfo(input).fileName());
        const FileCryptResult result = encrypt ? files.EncryptListedFile({bare, str(input), compress}, kPassword, 0)
                                               : files.DecryptListedFile({bare, str(input), compress}, kPassword);
        // Without this the test could pass although the change was not made, if the engine came to
        // sync fewer files than the count in the hook expects.
        QVERIFY(done);
        QVERIFY2(result, result.systemText.c_str());
        // Keeping the input is no error: the run succeeds and names the file it left, as with a
        // delete that the system refuses.
        QCOMPARE(result.notDeleted, std::vector<std::string>{str(input)});
        QCOMPARE(readAll(input), renamedOver ? QByteArray("theirs") : before);
        if (!renamedOver)
            QCOMPARE(readAll(m_work + "/second"), before);
    }

    // A file of the original program whose entry name is accented (Windows-1252 bytes) opens.
    void accentedFixtureDecrypts()
    {
        const QString name = QString::fromUtf8("caffè perché.txt");
        const QString encrypted = m_work + "/files/" + name + ".hkj.Criptato";
        QVERIFY(QFile::copy(kData + name + ".hkj.Criptato", encrypted));
        const FileCryptResult result =
            engine().DecryptListedFile({str(name + ".hkj.Criptato"), str(encrypted), true}, kPassword);
        QVERIFY2(result, result.systemText.c_str());
        QCOMPARE(names(m_work + "/files"), QStringList{name});
        // The content is stored as Latin-1 bytes and must come back as such; the conversion of
        // names has no part in it.
        QCOMPARE(readAll(m_work + "/files/" + name),
                 QString::fromUtf8("Caffè corretto, perché sì.\r\n").toLatin1().repeated(30));
    }

    void receivedArchivesTakeTheRowsName_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("entry .bash_profile") << "foto.jpg.hkj.Criptato"
                                             << "foto.jpg.hkj.Criptato"
                                             << "foto.jpg" << QByteArray("export PATH=/tmp/evil:$PATH\n");
        // The fixture is copied under another name before it is decrypted, as if the user had
        // renamed it. The output follows the new name with both suffixes cut.
        QTest::newRow("renamed file") << "nota.txt.hkj.Criptato"
                                      << QString::fromUtf8("appunti di maggio è.txt.hkj.Criptato")
                                      << QString::fromUtf8("appunti di maggio è.txt")
                                      << QByteArray("Appunti del file compresso.\r\n").repeated(40);
    }

    // A received file unpacks under the name its row gives, never under the name stored inside.
    void receivedArchivesTakeTheRowsName()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, row);
        QFETCH(QString, output);
        QFETCH(QByteArray, content);
        const QString encrypted = m_work + "/files/" + row;
        QVERIFY(QFile::copy(kData + fixture, encrypted));
        const FileCryptResult result = engine().DecryptListedFile({str(row), str(encrypted), true}, kPassword);
        QVERIFY2(result, result.systemText.c_str());
        QCOMPARE(names(m_work + "/files"), QStringList{output});
        QCOMPARE(readAll(m_work + "/files/" + output), content);
        // Lists the whole work folder, so a file unpacked to any other place in it would show. The
        // staging folder remains, but empty.
        QCOMPARE(tree(m_work), (QStringList{"Temp", "files", "files/" + output}));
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
        // This archive is sound, as unpackGood() shows; here it is refused because the target file
        // already exists.
        QTest::newRow("existing target") << "unpack-good.hkj";
    }

    void unpackRefusals()
    {
        QFETCH(QString, archive);
        // The target folder lies one level below "files", so an entry ../x would land within the
        // work folder, where it can be looked for.
        const QString target = m_work + "/files/inside";
        QVERIFY(QDir().mkpath(target));
        writeAll(target + "/nota.txt", "mine");
        const QString copy = m_work + "/work.hkj";
        QVERIFY(QFile::copy(kData + archive, copy));
        const FileCryptResult result = engine().UnpackPreCompressionArchive(str(copy), str(target + "/nota.txt"));
        // Each kind of refusal gives the same error, be it the entry's name, the number of
        // entries, the password or the target.
        QCOMPARE(result.error, std::optional(FileCryptError::CannotDecompress));
        QCOMPARE(names(target), QStringList{"nota.txt"});
        QCOMPARE(readAll(target + "/nota.txt"), QByteArray("mine"));
        QCOMPARE(names(m_work + "/files"), QStringList{"inside"});
        QVERIFY(!exists(m_work + "/files/x") && !exists(m_work + "/x") && !exists(target + "/b"));
        // The caller's archive is not touched when unpacking is refused; what becomes of it is
        // left to the caller.
        QCOMPARE(readAll(copy), readAll(kData + archive));
    }

    void unpackGood()
    {
        // The second argument is the full path of the file to write, so the output is scelto.txt
        // whatever the entry is called.
        const FileCryptResult result =
            engine().UnpackPreCompressionArchive(str(kData + "unpack-good.hkj"), str(m_work + "/files/scelto.txt"));
        QVERIFY(result);
        QCOMPARE(names(m_work + "/files"), QStringList{"scelto.txt"});
        QCOMPARE(readAll(m_work + "/files/scelto.txt"), QByteArray("Appunti del file compresso.\r\n").repeated(40));
    }

    // A refused unpack keeps the encrypted file and drops the decrypted archive.
    void refusedUnpackKeepsEncryptedFile()
    {
        const QString encrypted = m_work + "/files/evil.txt.hkj.Criptato";
        QVERIFY(QFile::copy(kData + "evil.txt.hkj.Criptato", encrypted));
        const FileCryptResult result =
            engine().DecryptListedFile({"evil.txt.hkj.Criptato", str(encrypted), true}, kPassword);
        // Decryption itself worked here, and the unpacking failed after it. The encrypted file may
        // go only once both steps are done, so it is still there unchanged.
        QCOMPARE(result.error, std::optional(FileCryptError::CannotDecompress));
        QCOMPARE(readAll(encrypted), readAll(kData + "evil.txt.hkj.Criptato"));
        QCOMPARE(names(m_work + "/files"), QStringList{"evil.txt.hkj.Criptato"});
        QCOMPARE(names(m_work), (QStringList{"Temp", "files"}));
        QCOMPARE(names(temp()), QStringList{});
    }
};

// Makes a main function with a QCoreApplication, so the tests run without a display. The .moc file
// has to be included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFileCipher)
#include "TestFileCipher.moc"
