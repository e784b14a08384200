/*
 * Tests a folder scan that works on another thread and reports files, folders and its end by
 * signals, along with the functions that classify a file, refuse a folder and recognise a folder
 * of encrypted files. runScan connects receivers, starts a scan, turns the event loop until
 * finished arrives and returns what was collected. initTestCase builds one tree with links, hard
 * links, a FIFO and a program folder for the tests to share. Tests run in the order they are
 * declared, and refusedFolder adds entries to that tree, so it has to stay after scanTree.
 */
#include "files/FolderScan.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvonel;

namespace {

// The parent folder must exist already; this helper does not create it. A failed check leaves only
// the helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes = "hello")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void makeLink(const QString& target, const QString& link)
{
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

struct ScanResult
{
    QStringList files;
    // One entry for each entry of files, at the same index.
    QList<qint64> sizes;
    QStringList folders;
    // Stays -1 when the start was refused or no end arrived in time, so it cannot be mistaken for
    // a scan of no folders.
    int folderCount = -1;
    bool aborted = false;
    bool offThread = false; // a report reached its receiver on another thread than the scan object's
};

// Runs one scan to its end and collects its reports as the window would receive them.
ScanResult runScan(FolderScan& scan, const QString& root, FolderScan::Kind kind)
{
    ScanResult result;
    // Ties the connections to this call: they end when context is destroyed, before result goes,
    // so a late report cannot reach the references captured below.
    QObject context;
    QObject::connect(&scan, &FolderScan::fileFound, &context, [&](const QString& path, qint64 size) {
        // Once set it stays set, so one report on a wrong thread is enough to show.
        result.offThread |= QThread::currentThread() != scan.thread();
        result.files.append(QDir(root).relativeFilePath(path));
        result.sizes.append(size);
    });
    QObject::connect(&scan, &FolderScan::folderEntered, &context, [&](const QString& folder) {
        result.offThread |= QThread::currentThread() != scan.thread();
        // The root itself becomes "." in this form.
        result.folders.append(QDir(root).relativeFilePath(folder));
    });
    // Attached before the start, so the end of a very short scan cannot be missed.
    QSignalSpy finished(&scan, &FolderScan::finished);
    if (!scan.start(root, kind))
        return result;
    // Waiting turns the event loop, which is what delivers the queued reports to the receivers
    // above. Twenty seconds is the limit; after it the count is still -1.
    if (!finished.wait(20000))
        return result;
    // The signal carries the number of folders first, then whether the scan was aborted.
    result.folderCount = finished.at(0).at(0).toInt();
    result.aborted = finished.at(0).at(1).toBool();
    return result;
}

} // namespace

class TestFolderScan : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_root;    // the tree scanned
    QString m_program; // the program folder, inside the tree
    QString m_outside; // a folder a link in the tree leads to

private slots:
    // root: plain and encrypted files, dot-files and a dot-folder, a card file, a link loop, a link to
    // the folder above, a link leading outside, a link to a file, two hard links, a FIFO, the program
    // folder; outside: files no scan of root may report.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Canonical from the start, so that reported paths and refusal checks are compared in the
        // form the scan uses.
        const QString base = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_root = base + QStringLiteral("/root");
        m_program = m_root + QStringLiteral("/prog");
        m_outside = base + QStringLiteral("/outside");
        // All folders are made here because writeFile creates none.
        for (const QString& folder : {m_root + QStringLiteral("/sub/deeper"), m_root + QStringLiteral("/.dotdir"),
                                      m_program + QStringLiteral("/Temp"), m_outside})
            QVERIFY(QDir().mkpath(folder));
        writeFile(m_root + QStringLiteral("/a.txt"), "12345");
        writeFile(m_root + QStringLiteral("/.hidden"), "1");
        writeFile(m_root + QStringLiteral("/card.ovn"));
        // The files that scans report have different lengths, so a size paired with the wrong file
        // shows up.
        writeFile(m_root + QStringLiteral("/x.doc.Criptato"), QByteArray(40, 'x'));
        writeFile(m_root + QStringLiteral("/.dotdir/inner.txt"), "12");
        writeFile(m_root + QStringLiteral("/sub/b.txt"), QByteArray(7001, 'b'));
        writeFile(m_root + QStringLiteral("/sub/deeper/c.Criptato"), QByteArray(33, 'c'));
        writeFile(m_program + QStringLiteral("/Tarvonel.ini"));
        writeFile(m_program + QStringLiteral("/Temp/p.Criptato"));
        writeFile(m_outside + QStringLiteral("/out.txt"));
        writeFile(m_outside + QStringLiteral("/out.Criptato"));
        makeLink(m_root, m_root + QStringLiteral("/sub/deeper/loop"));
        makeLink(QStringLiteral(".."), m_root + QStringLiteral("/sub/up"));
        makeLink(m_outside, m_root + QStringLiteral("/outside-link"));
        makeLink(m_root + QStringLiteral("/a.txt"), m_root + QStringLiteral("/file-link"));
        writeFile(m_root + QStringLiteral("/hard1"));
        // Both names now lead to one file with a link count of two, so neither may be reported.
        QCOMPARE(::link(QFile::encodeName(m_root + QStringLiteral("/hard1")).constData(),
                        QFile::encodeName(m_root + QStringLiteral("/hard2")).constData()),
                 0);
        // Opening a FIFO for reading can block until a writer comes, so a scan that opened it
        // might never end.
        QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/fifo")).constData(), 0600), 0);
    }

    // Every scan ends, reads each real folder once, follows no link and leaves out the program folder;
    // dot-files match "*.*" like any other name; the plain scan passes over card and encrypted files.
    void scanTree_data()
    {
        // The kind is carried as an int and cast back in the test, so the enum needs no metatype
        // declaration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<qint64>>("sizes");
        // Files come in name order within a folder, and a folder's own files before those of its
        // subfolders. The two hard links, the FIFO and the link to a file are absent.
        QTest::newRow("plain") << int(FolderScan::Kind::Plain)
                               << QStringList{".hidden", "a.txt", ".dotdir/inner.txt", "sub/b.txt"}
                               << QList<qint64>{1, 5, 2, 7001};
        // prog/Temp/p.Criptato would match by name; it is absent because the program folder is
        // left out.
        QTest::newRow("encrypted") << int(FolderScan::Kind::Encrypted)
                                   << QStringList{"x.doc.Criptato", "sub/deeper/c.Criptato"} << QList<qint64>{40, 33};
    }
    void scanTree()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, files);
        QFETCH(QList<qint64>, sizes);
        FolderScan scan(m_program);
        const ScanResult result = runScan(scan, m_root, FolderScan::Kind(kind));
        QCOMPARE(result.files, files);
        QCOMPARE(result.sizes, sizes);
        // Both kinds visit the same folders, even where a folder gives no matching file. prog and
        // the links to folders do not appear.
        QCOMPARE(result.folders, (QStringList{".", ".dotdir", "sub", "sub/deeper"}));
        QCOMPARE(result.folderCount, 4);
        QVERIFY(!result.aborted);
        QVERIFY(!result.offThread);
        QVERIFY(!scan.running());
    }

    // A folder handed over through a link is scanned where the link leads, and reported under that name.
    void scanThroughLinkedRoot()
    {
        FolderScan scan(m_program);
        const QString viaLink = m_root + QStringLiteral("/outside-link");
        const ScanResult result = runScan(scan, viaLink, FolderScan::Kind::Plain);
        // Only the link's target counts; it has no subfolders.
        QCOMPARE(result.folderCount, 1);
        // The report carries the target's own path, here ../../outside/out.txt as seen from the
        // link, not a path through the link.
        QCOMPARE(result.files, QStringList{QDir(viaLink).relativeFilePath(m_outside + QStringLiteral("/out.txt"))});
    }

    // A folder the scan cannot read is passed over; the scan goes on with the rest.
    void unreadableFolderSkipped()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/locked")));
        writeFile(dir.path() + QStringLiteral("/locked/l.txt"));
        writeFile(dir.path() + QStringLiteral("/z.txt"));
        // The file has to be inside before this; without permissions nothing could be added.
        QFile::setPermissions(dir.path() + QStringLiteral("/locked"), QFileDevice::Permissions());
        FolderScan scan(m_program);
        const ScanResult result = runScan(scan, dir.path(), FolderScan::Kind::Plain);
        // Restored ahead of the comparisons, which return on failure, so that the temporary folder
        // can still be deleted.
        QFile::setPermissions(dir.path() + QStringLiteral("/locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(result.files, QStringList{"z.txt"});
        // Only the top folder is counted; the locked one is not.
        QCOMPARE(result.folderCount, 1);
    }

    // A start that cannot scan reports it at once and leaves nothing running, no report to come.
    void failedStart_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/tarvonel");
        QTest::newRow("a file") << QStringLiteral("a.txt");
        QTest::newRow("empty") << QString();
        // This folder exists and can be read, so it is the refusal rule that stops the start.
        QTest::newRow("/usr") << QStringLiteral("/usr");
        QTest::newRow("program folder") << QStringLiteral("prog");
        QTest::newRow("below the program folder") << QStringLiteral("prog/Temp");
    }
    void failedStart()
    {
        QFETCH(QString, folder);
        // Relative rows lie in the shared tree. The empty one is kept empty, because joined to the
        // root it would name a valid folder.
        if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/')))
            folder = m_root + QLatin1Char('/') + folder;
        FolderScan scan(m_program);
        QSignalSpy finished(&scan, &FolderScan::finished);
        QSignalSpy found(&scan, &FolderScan::fileFound);
        QVERIFY(!scan.start(folder, FolderScan::Kind::Plain));
        QVERIFY(!scan.running());
        // Gives a report that was queued by mistake the chance to arrive before the counts are
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(found.count(), 0);
    }

    // Stop while the scan runs: it ends, says it was aborted, no second scan starts meanwhile, and the
    // scan object can scan again afterwards.
    void cancelMidway()
    {
        QTemporaryDir dir;
        int total = 0;
        // 40 folders of 10 files, 400 in all, named f00 to f39.
        for (int i = 0; i < 40; ++i) {
            const QString folder = dir.path() + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(QDir().mkpath(folder));
            for (int j = 0; j < 10; ++j, ++total)
                writeFile(folder + QStringLiteral("/%1.txt").arg(j));
        }
        FolderScan scan(m_program);
        int reported = 0;
        QObject context;
        QObject::connect(&scan, &FolderScan::fileFound, &context, [&] {
            ++reported;
            // Cancels from inside the first report. The worker may have queued more by then, so
            // the number that still arrives is not fixed.
            scan.cancel();
        });
        QSignalSpy finished(&scan, &FolderScan::finished);
        QVERIFY(scan.start(dir.path(), FolderScan::Kind::Plain));
        QVERIFY(scan.running());
        // The event loop has not turned since the start, so no report and no cancel has happened
        // yet; a second start must be refused.
        QVERIFY(!scan.start(dir.path(), FolderScan::Kind::Plain));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QVERIFY(!scan.running());
        QVERIFY(reported >= 1 && reported <= total);

        // Otherwise the first report of the next scan would cancel that one too.
        QObject::disconnect(&scan, &FolderScan::fileFound, &context, nullptr);
        const ScanResult again = runScan(scan, dir.path(), FolderScan::Kind::Plain);
        // All 400 files: nothing of the earlier cancel may linger in the object.
        QCOMPARE(again.files.size(), total);
        QVERIFY(!again.aborted);
    }

    // Destroying a running scan stops and waits for its worker.
    void destroyWhileRunning()
    {
        auto scan = std::make_unique<FolderScan>(m_program);
        QVERIFY(scan->start(m_root, FolderScan::Kind::Plain));
        // The destructor has to wait for the worker, which would otherwise go on using a destroyed
        // object.
        scan.reset();
        // Handles events still queued from the scan; none may reach the destroyed object.
        QCoreApplication::processEvents();
    }

    // Only a regular file with a single name is taken.
    void classify_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("regular file") << "a.txt" << int(FileKind::Regular);
        QTest::newRow("dot-file") << ".hidden" << int(FileKind::Regular);
        QTest::newRow("link to a file") << "file-link" << int(FileKind::SymbolicLink);
        // The link itself is judged, not the folder it leads to.
        QTest::newRow("link to a folder") << "outside-link" << int(FileKind::SymbolicLink);
        QTest::newRow("hard link") << "hard1" << int(FileKind::HardLinked);
        // The two names of a hard-linked file are equals, so neither counts as the original.
        QTest::newRow("its second name") << "hard2" << int(FileKind::HardLinked);
        QTest::newRow("FIFO") << "fifo" << int(FileKind::Fifo);
        QTest::newRow("folder") << "sub" << int(FileKind::Folder);
        QTest::newRow("device") << "/dev/null" << int(FileKind::Device);
        QTest::newRow("missing") << "none.txt" << int(FileKind::Missing);
        QTest::newRow("empty name") << "" << int(FileKind::Missing);
    }
    void classify()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        // An empty name stays empty; joined to the root it would be classified as a folder.
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            path = m_root + QLatin1Char('/') + path;
        QCOMPARE(int(classifyListedFile(path)), kind);
        // Ties the two functions together: listable means regular and nothing else.
        QCOMPARE(isListableFile(path), kind == int(FileKind::Regular));
    }

    // "/", the system trees and the program folder with all below it are refused, on canonical paths.
    void refusedFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("/") << "/" << true;
        QTest::newRow("/usr") << "/usr" << true;
        QTest::newRow("/usr/") << "/usr/" << true;
        QTest::newRow("below /usr") << "/usr/share" << true;
        QTest::newRow("/etc") << "/etc" << true;
        QTest::newRow("/bin") << "/bin" << true;
        QTest::newRow("/dev") << "/dev" << true;
        QTest::newRow("/proc") << "/proc" << true;
        QTest::newRow("/var") << "/var" << true;
        QTest::newRow("/lib") << "/lib" << true;
        // Resolves to /usr/lib, so a check of the text as written would miss it.
        QTest::newRow("dotted /usr") << "/tmp/../usr/./lib" << true;
        QTest::newRow("program folder") << "@prog" << true;
        QTest::newRow("below the program folder") << "@prog/Temp" << true;
        QTest::newRow("link to the program folder") << "@prog-link" << true;
        QTest::newRow("link to /usr") << "@usr-link" << true;
        // An "@" stands for the shared tree, and alone it is the root. A folder above the program
        // folder is allowed, since the scan leaves the program folder out by itself.
        QTest::newRow("folder holding the program folder") << "@" << false;
        // root/prog2 begins with the text root/prog, so the check must compare whole path parts
        // and not a string prefix.
        QTest::newRow("name sharing the program folder's prefix") << "@prog2" << false;
        QTest::newRow("a plain folder") << "@sub" << false;
        // Rests on the account running the tests having an existing home folder outside the
        // refused trees.
        QTest::newRow("home") << QDir::homePath() << false;
        QTest::newRow("missing") << "@missing" << true;
        QTest::newRow("a file") << "@a.txt" << true;
        QTest::newRow("empty") << "" << true;
    }
    void refusedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, refused);
        // Made here and not in initTestCase, because scanTree would otherwise meet prog2 as a
        // fifth folder. Repeating it for each row is harmless, as mkpath accepts a folder that
        // exists.
        QDir().mkpath(m_root + QStringLiteral("/prog2"));
        // symlink fails on a name already taken, so the two links are made on the first row only.
        if (!QFileInfo::exists(m_root + QStringLiteral("/usr-link"))) {
            makeLink(QStringLiteral("/usr"), m_root + QStringLiteral("/usr-link"));
            makeLink(m_program, m_root + QStringLiteral("/prog-link"));
        }
        if (folder.startsWith(QLatin1Char('@')))
            folder = m_root + QLatin1Char('/') + folder.mid(1);
        QCOMPARE(isRefusedFolder(folder, m_program), refused);
    }

    // A folder counts as one to decrypt when its top-level regular files exist and all are encrypted.
    void onlyEncrypted_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty folder") << QStringList{} << false;
        QTest::newRow("one encrypted file") << QStringList{"x.Criptato"} << true;
        QTest::newRow("two encrypted files") << QStringList{"x.Criptato", "y.hkj.Criptato"} << true;
        QTest::newRow("and a plain file") << QStringList{"x.Criptato", "a.txt"} << false;
        // A dot-file counts as a plain file here and spoils the answer.
        QTest::newRow("and a dot-file") << QStringList{"x.Criptato", ".directory"} << false;
        // Only the top level is looked at, so a plain file further down changes nothing.
        QTest::newRow("plain file below") << QStringList{"x.Criptato", "sub/a.txt"} << true;
        QTest::newRow("only a folder") << QStringList{"sub/x.Criptato"} << false;
        // Links are passed over: they neither spoil a folder of encrypted files nor, in the next
        // row, make up for having none.
        QTest::newRow("and a link") << QStringList{"x.Criptato", "@link"} << true;
        QTest::newRow("only a link") << QStringList{"@link"} << false;
        QTest::newRow("other case") << QStringList{"x.criptato"} << false;
    }
    void onlyEncrypted()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        for (const QString& name : files) {
            if (name.startsWith(QLatin1Char('@'))) {
                // The link leads to a plain file, so a check that followed it would turn the
                // expected true into false.
                makeLink(m_root + QStringLiteral("/a.txt"), dir.path() + QLatin1Char('/') + name.mid(1));
                continue;
            }
            const QString path = dir.path() + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            writeFile(path);
        }
        QCOMPARE(holdsOnlyEncryptedFiles(dir.path()), expected);
    }
};

// No widgets are needed, but the QCoreApplication made here is, since its event loop delivers the
// scan's reports.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "TestFolderScan.moc"
