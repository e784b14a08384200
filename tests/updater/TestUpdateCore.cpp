/*
 * Runs the update core from end to end against a throwaway installation and a small HTTP server on
 * the loopback address. init() builds a fresh folder of release 5 for each test and row; a test
 * then fetches an offer, fetches and verifies the release, and installs it or provokes a failure
 * on the way. Most refusals are judged by TreeHash: its value before and after must be equal.
 * FaultyOps makes a single file operation fail or end the process, which covers the undo within an
 * install and the rollback at the next start. The last tests run the signing tool and pass its
 * output to the same core functions.
 */
#include "updater/core/UpdateCore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvonel::update;

namespace {

// The macro must expand to a string literal, since it is joined to "/updater" at compile time.
const QString kData = QStringLiteral(TARVONEL_TEST_DATA "/updater");
// The day signed in the "valid" fixture. kInstalledDay has to be earlier, or that release would
// not be offered.
const QDate kReleaseDay(2025, 3, 14);
const QDate kInstalledDay(2025, 3, 1);

QByteArray ReadFile(const QString& path)
{
    // A file that cannot be opened gives an empty array and no test failure.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns only from this helper; the caller
// runs on.
void WriteFile(const QString& path, const QByteArray& bytes, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    // The mode given at creation depends on the umask of whoever runs the tests, so it is set
    // explicitly; TreeHash and the mode checks rely on it.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
}

// Noon local time keeps the file's local date equal to the given day, away from both midnights.
// Access and modification time get the same value.
void SetDay(const QString& path, const QDate& day)
{
    const time_t seconds = static_cast<time_t>(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch());
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask keeps the
// setuid, setgid and sticky bits too; -1 means that nothing is there.
int ModeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Every file below root with its bytes, mode and time, every folder with its mode: the state an
// update that is refused or undone must leave exactly as it found it.
QByteArray TreeHash(const QString& root)
{
    QStringList entries;
    // Hidden is needed for names such as ".Updater-journal", and System for links whose target is
    // gone. Links to folders are listed but not entered, as FollowSymlinks is not given.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        QString line = relative + QLatin1Char(' ') + QString::number(ModeOf(info.filePath()), 8);
        // Asked before isFile(), which looks through a link and would report its target as if the
        // file stood here.
        if (info.isSymLink())
            line += QStringLiteral(" link ") + info.symLinkTarget();
        else if (info.isFile())
            line += QStringLiteral(" file %1 %2")
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(ReadFile(info.filePath()), QCryptographicHash::Sha256).toHex()))
                        .arg(info.lastModified().toMSecsSinceEpoch());
        // Folder times are left out on purpose: creating and removing an entry changes the time of
        // its folder, so an install that was undone could not match otherwise.
        entries << line;
    }
    // The iterator promises no order, so the lines are sorted to give equal trees equal hashes.
    entries.sort();
    return QCryptographicHash::hash(entries.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

PublicKey TestKey()
{
    // The line end has to be trimmed off, as publicKeyFromHex takes exactly 64 digits. A key file
    // that does not parse throws from value().
    return publicKeyFromHex(ReadFile(kData + QStringLiteral("/test-key.public")).trimmed().toStdString()).value();
}

// An installation of release 5: the two programs, shipped data, and the user's own files.
void MakeInstallation(const QString& dir)
{
    // The programs are scripts whose text differs from the release's, so a replaced or restored
    // file can be told by its bytes. The user's files get mode 0600, which TreeHash would show if
    // it changed.
    WriteFile(dir + QStringLiteral("/Tarvonel"), "#!/bin/sh\necho old Tarvonel\n", 0755);
    WriteFile(dir + QStringLiteral("/Updater"), "#!/bin/sh\necho old Updater\n", 0755);
    WriteFile(dir + QStringLiteral("/Tips.ini"), "[Tips]\r\nTip1=Old tip\r\n");
    WriteFile(dir + QStringLiteral("/Tarvonel.ini"), "user options\r\n", 0600);
    WriteFile(dir + QStringLiteral("/Schede/mia.ovn"), "a card\r\n", 0600);
    WriteFile(dir + QStringLiteral("/Tarvonel.release"), "5\n");
    // Comes after the file is written, since writing stamps it with the current time;
    // readInstalledProgram is expected to report this day as the program's.
    SetDay(dir + QStringLiteral("/Tarvonel"), kInstalledDay);
}

// Serves the files of one release folder at /download/Update/ on 127.0.0.1 (or another address), one
// answer per connection, and keeps the head of every request; a path can be made to answer 404, to
// hang, to carry other bytes, to carry bytes with "Content-Encoding: gzip" or to redirect.
class ReleaseServer : public QObject
{
public:
    // No port is given, so the system picks a free one and several servers can run side by side.
    // The server works in the test's own thread and answers only while an event loop runs there.
    explicit ReleaseServer(const QString& folder, const QHostAddress& address = QHostAddress::LocalHost)
        : m_folder(folder)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ReleaseServer::accept);
        m_server.listen(address);
    }
    ~ReleaseServer() override
    {
        // Requests left hanging still have open sockets at this point. Sockets that were answered
        // may have been deleted after they disconnected, which is why the list holds QPointers and
        // skips those that have become null.
        m_server.close();
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
    }

    // For tests that bind to a chosen address, which the machine may not offer.
    bool listening() const { return m_server.isListening(); }
    QUrl base() const
    {
        return QUrl(QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()));
    }
    // Names are what follows /download/Update/ in the path, such as "Data.txt". If several
    // settings name the same file, a hang wins, then a redirect, a gzip body, a replaced body, and
    // last the 404.
    void setNotFound(const QString& name) { m_notFound << name; }
    void setHang(const QString& name) { m_hang << name; }
    void setBody(const QString& name, const QByteArray& body) { m_bodies[name] = body; }
    void setGzipBody(const QString& name, const QByteArray& gzip) { m_gzipBodies[name] = gzip; }
    void setRedirect(const QString& name, const QByteArray& location) { m_redirects[name] = location; }
    // The head of each request received, request line and header lines.
    const QList<QByteArray>& requests() const { return m_heads; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A pending socket belongs to the QTcpServer; it is moved to this object, which then
            // owns it until deleteLater or its own end.
            socket->setParent(this);
            m_sockets << socket;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the head.
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // Recorded before the hang is looked at, so a request that never gets an answer still
        // counts in requests().
        m_heads << request.left(request.indexOf("\r\n\r\n"));
        // "GET /download/Update/Data.txt HTTP/1.1" splits at the blanks into three parts, of which
        // the second is the path; a line with fewer parts gives an empty path.
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        request.clear();
        const QString prefix = QStringLiteral("/download/Update/");
        // A path outside the prefix leaves the name empty, which ends in a 404 below.
        const QString name =
            QString::fromLatin1(path).startsWith(prefix) ? QString::fromLatin1(path).mid(prefix.size()) : QString();
        // Returns with the connection open and nothing sent, so the client can get away only by
        // its timeout or by cancelling.
        if (m_hang.contains(name))
            return;
        QByteArray body;
        QByteArray status = "200 OK";
        QByteArray headers;
        // A redirect has an empty body, so its Content-Length is 0.
        if (m_redirects.contains(name)) {
            status = "302 Found";
            headers = "Location: " + m_redirects[name] + "\r\n";
        } else if (m_gzipBodies.contains(name)) {
            // The body is sent as it was given and its length is that of the compressed bytes.
            body = m_gzipBodies[name];
            headers = "Content-Encoding: gzip\r\n";
        } else if (m_bodies.contains(name))
            body = m_bodies[name];
        else if (!name.isEmpty() && !m_notFound.contains(name) &&
                 QFileInfo(m_folder + QLatin1Char('/') + name).isFile())
            body = ReadFile(m_folder + QLatin1Char('/') + name);
        else {
            status = "404 Not Found";
            body = "not here";
        }
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes have been written; abort() here could cut the answer
        // short.
        socket->disconnectFromHost();
    }

    QString m_folder;
    QTcpServer m_server;
    QStringList m_notFound;
    QStringList m_hang;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, QByteArray> m_gzipBodies;
    QHash<QString, QByteArray> m_redirects;
    QList<QByteArray> m_heads;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// Stands in for fetchOffer where a test is about the later steps: the release can be fetched
// without asking for a descriptor. The day matters, because the signed day has to equal it.
ReleaseOffer OfferOf(const QDate& day)
{
    ReleaseOffer offer;
    offer.reached = true;
    offer.offered = true;
    offer.day = day;
    return offer;
}

// Fails the n-th call of one operation, or ends the process there (a crash in the middle).
class FaultyOps : public FileOps
{
public:
    // Journal counts the calls of writeFileAtomically: in an install the first writes the journal
    // and the second commits it.
    enum class Op { Rename, MakeFolder, SyncFolder, Journal };
    // Fail reports an error without doing the work. CrashBefore ends the process with the work not
    // done, CrashAfter with the work done but nothing after it.
    enum class Fault { Fail, CrashBefore, CrashAfter };
    // Calls are counted from 1, separately for each operation.
    FaultyOps(Op op, int at, Fault fault = Fault::Fail) : m_op(op), m_at(at), m_fault(fault) {}

    bool renameReplacing(const QString& from, const QString& to) override
    {
        // The real call is passed on as a lambda, so that Step alone decides whether it runs at
        // all.
        return Step(Op::Rename, [&] { return FileOps::renameReplacing(from, to); });
    }
    bool makeFolder(const QString& path, quint32 mode) override
    {
        return Step(Op::MakeFolder, [&] { return FileOps::makeFolder(path, mode); });
    }
    bool syncFolder(const QString& path) override
    {
        return Step(Op::SyncFolder, [&] { return FileOps::syncFolder(path); });
    }
    bool writeFileAtomically(const QString& path, const QByteArray& bytes) override
    {
        return Step(Op::Journal, [&] { return FileOps::writeFileAtomically(path, bytes); });
    }
    int calls(Op op) const { return m_calls.value(int(op)); }

private:
    template <typename F> bool Step(Op op, F real)
    {
        // Counted before the comparison, and only the call that matches is touched. With Rename
        // and 3, renames 1 and 2 are carried out, 3 fails, and 4 and later ones work again, so the
        // renames that undo the install can succeed.
        const int call = ++m_calls[int(op)];
        if (op != m_op || call != m_at)
            return real();
        if (m_fault == Fault::Fail)
            return false;
        // _exit runs no destructors or exit handlers, so the folder is left just as a killed
        // process would leave it. The parent process looks for the code 9 to know that the fault
        // was reached.
        if (m_fault == Fault::CrashBefore)
            ::_exit(9);
        real();
        ::_exit(9);
    }

    Op m_op;
    int m_at;
    Fault m_fault;
    QHash<int, int> m_calls;
};

// The bytes of Python's own gzip writer.
QByteArray Gzip(const QByteArray& bytes)
{
    // An empty result stands for any failure, which the caller has to check: a compressed file is
    // not empty even for empty input.
    QProcess python;
    python.start(
        QStringLiteral(TARVONEL_PYTHON),
        {QStringLiteral("-c"), QStringLiteral("import gzip, sys; "
                                              "sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))")});
    if (!python.waitForStarted(30000))
        return {};
    python.write(bytes);
    // Python reads its input to the end, so without closing the channel it would go on waiting.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {};
    return python.readAllStandardOutput();
}

// How a work name of the installer is found at a start: a regular file (the journal) or a real folder
// of the user's, a symbolic link into the folder outside, or one of another owner.
enum class Plant { None, Own, Link, OtherOwner };

// A journal as an install writes it: the format line, the body, the last line.
QByteArray JournalOf(const QByteArray& body)
{
    // The body's lines must each end in a line feed, or "end" would run on from the last of them.
    return "TARVONEL-JOURNAL 1\n" + body + "end\n";
}

bool MakeLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool GiveToAnotherOwner(const QString& path)
{
    // lchown changes the link itself if the path is one. It normally needs root, so false is a
    // usual result and callers skip the test on it.
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

// Needed to use these types as columns of test data. The macro has to stand outside any namespace
// and before the first use of the types.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(FaultyOps::Op)
Q_DECLARE_METATYPE(FaultyOps::Fault)
Q_DECLARE_METATYPE(Plant)

class TestUpdateCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again for each row of one that has data,
    // so no row sees what another did to the folder.
    void init();
    void allowedServers_data();
    void allowedServers();
    void offerFollowsTheReleaseRule_data();
    void offerFollowsTheReleaseRule();
    void validReleaseInstalls();
    void refusedReleaseLeavesTheFolder_data();
    void refusedReleaseLeavesTheFolder();
    void folderWithoutMainProgramIsRefused();
    void cancelledDownloadLeavesTheFolder();
    void failureAtOneStepUndoesEveryStep_data();
    void failureAtOneStepUndoesEveryStep();
    void crashedInstallIsRolledBackAtTheNextStart_data();
    void crashedInstallIsRolledBackAtTheNextStart();
    void startObeysAJournalOfTheUsersOwn();
    void startLeavesAPlantedStateAsFound_data();
    void startLeavesAPlantedStateAsFound();
    void startRemovesALeftoverFolderWithoutFollowingItsLinks();
    void redirectIsFollowedOnlyOnTheSameServer_data();
    void redirectIsFollowedOnlyOnTheSameServer();
    void requestsAskForTheIdentityEncoding();
    void encodedAnswerIsNeverDecoded_data();
    void encodedAnswerIsNeverDecoded();
    void publicKeyFromHex_data();
    void publicKeyFromHex();
    void signingToolSignsAReleaseTheCoreVerifies();
    void signingToolMakesKeyPairsAndRefusesUserData();

private:
    VerifiedRelease FetchValid(const QString& fixture = QStringLiteral("valid"));

    // Holds the installation and whatever a test puts beside it, such as "outside" or "server"; it
    // is all deleted with this object.
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_dir;
    std::unique_ptr<ReleaseServer> m_server;
};

void TestUpdateCore::init()
{
    // The server of the row before goes first; the assignment below then deletes that row's
    // temporary folder.
    m_server.reset();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_dir = m_temp->path() + QStringLiteral("/Tarvonel");
    MakeInstallation(m_dir);
}

VerifiedRelease TestUpdateCore::FetchValid(const QString& fixture)
{
    // Kept in a member so that it outlives this call, as a test may fetch from it again. The
    // verified release is staged inside the program folder, so a test that compares trees takes
    // its hash before calling this.
    m_server = std::make_unique<ReleaseServer>(kData + QStringLiteral("/releases/") + fixture);
    const std::optional<InstalledProgram> installed = readInstalledProgram(m_dir);
    if (!installed)
        return {};
    return fetchVerifiedRelease({m_server->base()}, *installed, OfferOf(kReleaseDay), TestKey());
}

void TestUpdateCore::allowedServers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://updates.example.org/base" << true;
    // Plain http is accepted for this literal address only. The name localhost is refused below,
    // because what it stands for depends on name resolution.
    QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http elsewhere") << "http://updates.example.org" << false;
    QTest::newRow("http on localhost by name") << "http://localhost:8080" << false;
    QTest::newRow("ftp") << "ftp://updates.example.org" << false;
    // Three slashes leave the host empty, so https alone is not enough.
    QTest::newRow("no host") << "https:///download" << false;
}

void TestUpdateCore::allowedServers()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedServer(QUrl(url)), allowed);
}

void TestUpdateCore::offerFollowsTheReleaseRule_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QDate>("programDay");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("notes");
    // The byte e0 is "à" in Windows-1252. CR LF is to become a single line feed, and the line end
    // after the last note is to be dropped.
    QTest::newRow("next day, notes in Windows-1252")
        << QByteArray("2025-03-14\r\nNovit\xe0 6\r\nAltro\r\n") << QDate(2025, 3, 13) << true
        << QString::fromUtf8("Novità 6\nAltro");
    // The offered day must be later than the program's: an equal day is no offer.
    QTest::newRow("same day") << QByteArray("2025-03-14\r\nNote\r\n") << QDate(2025, 3, 14) << false << QString();
    // Only the day counts. If the time were compared, 18:30 would be later than the start of the
    // same day and the release would be offered.
    QTest::newRow("same day with a time")
        << QByteArray("2025-03-14 18:30\r\n") << QDate(2025, 3, 14) << false << QString();
    QTest::newRow("earlier day") << QByteArray("2025-03-01\r\n") << QDate(2025, 3, 14) << false << QString();
    // A descriptor that stops after its date, with no line end, still makes an offer, only without
    // notes.
    QTest::newRow("one line only") << QByteArray("2025-03-15") << QDate(2025, 3, 14) << true << QString();
    QTest::newRow("no date") << QByteArray("nuova versione\r\n") << QDate(2025, 3, 14) << false << QString();
}

void TestUpdateCore::offerFollowsTheReleaseRule()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QDate, programDay);
    QFETCH(bool, offered);
    QFETCH(QString, notes);
    // The folder holds no Data.txt; the descriptor comes from setBody on the next line.
    ReleaseServer server(m_dir);
    server.setBody(QStringLiteral("Data.txt"), descriptor);
    InstalledProgram installed{m_dir, 5, programDay};
    const ReleaseOffer offer = fetchOffer({server.base()}, installed, QLocale(QLocale::Italian, QLocale::Italy));
    // Holds for every row, even the one without a date: the server did answer, and having nothing
    // to offer is reported as NoOffer and not as a failed connection.
    QVERIFY(offer.reached);
    QCOMPARE(offer.offered, offered);
    QCOMPARE(offer.notes, notes);
    QCOMPARE(offer.failure, offered ? Failure::None : Failure::NoOffer);
    if (offered)
        QVERIFY(offer.day > programDay);
}

void TestUpdateCore::validReleaseInstalls()
{
    m_server = std::make_unique<ReleaseServer>(kData + QStringLiteral("/releases/valid"));
    // Number and day come from the files MakeInstallation wrote: Tarvonel.release and the time of
    // the main program.
    const InstalledProgram installed = readInstalledProgram(m_dir).value();
    QCOMPARE(installed.releaseNumber, quint64(5));
    QCOMPARE(installed.programDay, kInstalledDay);
    const QLocale locale(QLocale::Italian, QLocale::Italy);
    const ReleaseOffer offer = fetchOffer({m_server->base()}, installed, locale);
    QVERIFY(offer.offered);
    QCOMPARE(offer.day, kReleaseDay);
    QCOMPARE(offer.notes, QString::fromUtf8("Novità della versione 6\nCorrezioni varie"));

    QList<qint64> progress;
    const VerifiedRelease release = fetchVerifiedRelease({m_server->base()}, installed, offer, TestKey(),
                                                         [&](qint64 done, qint64) { progress << done; });
    QVERIFY2(release.ok(), qPrintable(release.status));
    // The last report has to equal the size of the whole archive, so the progress reaches its end.
    QCOMPARE(progress.back(), ReadFile(kData + QStringLiteral("/releases/valid/Tarvonel.rar")).size());
    const InstallResult result = installRelease(release);
    QVERIFY2(result.ok(), qPrintable(result.status));

    const QString source = kData + QStringLiteral("/release-folder/");
    // The installed files are compared with the folder the release was made from, not with the
    // archive, so unpacking is checked too. The last of them lies in folders that the old
    // installation did not have.
    for (const QString& name : {QStringLiteral("Tarvonel"), QStringLiteral("Updater"), QStringLiteral("Tips.ini"),
                                QStringLiteral("Dizionari/Italiano/ItA.lxd")})
        QCOMPARE(ReadFile(m_dir + QLatin1Char('/') + name), ReadFile(source + name));
    QCOMPARE(ModeOf(m_dir + QStringLiteral("/Tarvonel")), 0755);
    QCOMPARE(ModeOf(m_dir + QStringLiteral("/Updater")), 0755);
    QCOMPARE(ModeOf(m_dir + QStringLiteral("/Tips.ini")), 0644);
    // Files the release does not name keep their bytes.
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tarvonel.ini")), QByteArray("user options\r\n"));
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Schede/mia.ovn")), QByteArray("a card\r\n"));
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tarvonel.release")), QByteArray("6\n"));
    // Once an install succeeds, none of its work names may be left, as the next start would take
    // them for an unfinished one.
    for (const char* own : {kStagingFolderName, kBackupFolderName, kJournalName})
        QVERIFY(!QFileInfo::exists(m_dir + QLatin1Char('/') + QLatin1String(own)));

    // The same release is not offered again, nor taken if it were.
    const InstalledProgram after = readInstalledProgram(m_dir).value();
    QCOMPARE(after.releaseNumber, quint64(6));
    // The new program must carry the release's day. If it kept the old one, the same release would
    // be offered at each check.
    QCOMPARE(after.programDay, kReleaseDay);
    // Two separate barriers: the day is no longer later, so there is no offer; and with the old
    // offer passed in by hand, the signed number 6 is not above the installed 6.
    QVERIFY(!fetchOffer({m_server->base()}, after, locale).offered);
    QCOMPARE(fetchVerifiedRelease({m_server->base()}, after, offer, TestKey()).failure, Failure::NotNewer);
}

void TestUpdateCore::refusedReleaseLeavesTheFolder_data()
{
    // Each row takes a release folder and may spoil one answer: notFound, hang and oversized name
    // the file affected, and an empty string leaves all as it is. releaseKey checks against the
    // build's own key in place of the test key.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("hang");
    QTest::addColumn<QString>("oversized");
    QTest::addColumn<bool>("releaseKey");
    QTest::addColumn<Failure>("failure");
    const QString none;
    // For rows where the fixture alone is at fault; the server then answers normally and the test
    // key is used.
    const auto row = [&](const char* name, const char* fixture, Failure failure) {
        QTest::newRow(name) << QString::fromLatin1(fixture) << none << none << none << false << failure;
    };
    row("one bit of the manifest", "manifest-bit", Failure::BadSignature);
    row("one bit of the signature", "signature-bit", Failure::BadSignature);
    row("one bit of the archive", "archive-bit", Failure::ArchiveMismatch);
    row("signed with another key", "wrong-key", Failure::BadSignature);
    // The fixture that installs in the other tests must fail under the built-in key: a signature
    // by the test key is worth nothing to it.
    QTest::newRow("test release under the release key")
        << "valid" << none << none << none << true << Failure::BadSignature;
    row("short signature", "short-signature", Failure::BadSignature);
    // An equal number is refused like an older one, so the number has to rise.
    row("equal release number", "equal-release", Failure::NotNewer);
    row("older release number", "older-release", Failure::NotNewer);
    // Signature and number can be right and the release still not be the one the user was offered;
    // the signed day ties the two together.
    row("signed day is not the offered day", "wrong-day", Failure::WrongDay);
    row("manifest with CR LF", "crlf-manifest", Failure::BadManifest);
    row("extra entry", "extra-entry", Failure::EntryMismatch);
    row("missing entry", "missing-entry", Failure::EntryMismatch);
    row("different entry", "different-entry", Failure::EntryMismatch);
    // Here the archive is expected to be at fault, in the next row the manifest. The failure named
    // in a row therefore also tells which of the two must turn the release away.
    row("entry onto Tarvonel.ini", "entry-onto-ini", Failure::EntryMismatch);
    row("entry into Schede", "entry-into-schede", Failure::BadManifest);
    row("entry with ..", "hostile-dotdot", Failure::EntryMismatch);
    row("absolute entry", "hostile-absolute", Failure::EntryMismatch);
    row("entry with backslashes", "hostile-backslash", Failure::EntryMismatch);
    row("entry with a nested ..", "hostile-nested-dotdot", Failure::EntryMismatch);
    row("symlink entry", "hostile-symlink", Failure::EntryMismatch);
    row("entry given twice", "hostile-duplicate", Failure::EntryMismatch);
    QTest::newRow("manifest 404") << "valid"
                                  << "Tarvonel.manifest" << none << none << false << Failure::NotFound;
    QTest::newRow("signature 404") << "valid"
                                   << "Tarvonel.sig" << none << none << false << Failure::NotFound;
    QTest::newRow("archive 404") << "valid"
                                 << "Tarvonel.rar" << none << none << false << Failure::NotFound;
    QTest::newRow("manifest hangs") << "valid" << none << "Tarvonel.manifest" << none << false << Failure::TimedOut;
    QTest::newRow("archive hangs") << "valid" << none << "Tarvonel.rar" << none << false << Failure::TimedOut;
    QTest::newRow("oversized manifest") << "valid" << none << none << "Tarvonel.manifest" << false
                                        << Failure::Oversized;
    QTest::newRow("oversized signature") << "valid" << none << none << "Tarvonel.sig" << false << Failure::Oversized;
    QTest::newRow("oversized archive") << "valid" << none << none << "Tarvonel.rar" << false << Failure::Oversized;
}

void TestUpdateCore::refusedReleaseLeavesTheFolder()
{
    QFETCH(QString, fixture);
    QFETCH(QString, notFound);
    QFETCH(QString, hang);
    QFETCH(QString, oversized);
    QFETCH(bool, releaseKey);
    QFETCH(Failure, failure);

    const QString folder = kData + QStringLiteral("/releases/") + fixture;
    // Without this check a misspelt fixture would go unnoticed as such: the server would answer
    // 404 to everything.
    QVERIFY(QFileInfo(folder).isDir());
    ReleaseServer server(folder);
    if (!notFound.isEmpty())
        server.setNotFound(notFound);
    if (!hang.isEmpty())
        server.setHang(hang);
    if (!oversized.isEmpty()) {
        const QByteArray bytes = ReadFile(folder + QLatin1Char('/') + oversized);
        // The manifest gets one byte more than the fixed limit allows. The signature and the
        // archive get one byte more than the real file has, so even the smallest excess must be
        // noticed.
        server.setBody(oversized, oversized == QLatin1String("Tarvonel.manifest")
                                      ? QByteArray(kMaximumManifestBytes + 1, 'x')
                                      : bytes + QByteArray(1, 'x'));
    }
    const QByteArray before = TreeHash(m_dir);
    const InstalledProgram installed = readInstalledProgram(m_dir).value();
    Endpoints endpoints{server.base()};
    // Short, because the rows that hang wait for the whole of it.
    endpoints.timeout = std::chrono::milliseconds(400);
    const VerifiedRelease release =
        fetchVerifiedRelease(endpoints, installed, OfferOf(kReleaseDay), releaseKey ? releasePublicKey() : TestKey());
    QCOMPARE(release.failure, failure);
    // The text must belong to the failure, and must not contain the word checked for below.
    QCOMPARE(release.status, statusText(failure));
    QVERIFY(!release.status.isEmpty());
    QVERIFY(!release.status.contains(QLatin1String("COMPLETATA")));
    // Handing a refused release to the installer must return the same failure and, by the hash on
    // the next line, change nothing.
    QCOMPARE(installRelease(release).failure, failure);
    QCOMPARE(TreeHash(m_dir), before);
}

void TestUpdateCore::folderWithoutMainProgramIsRefused()
{
    const VerifiedRelease release = FetchValid();
    QVERIFY(release.ok());
    // The program disappears between the download and the install, so the installer must look at
    // the folder again and not rely on the earlier check.
    QVERIFY(QFile::remove(m_dir + QStringLiteral("/Tarvonel")));
    QVERIFY(!readInstalledProgram(m_dir));
    QCOMPARE(installRelease(release).failure, Failure::NotProgramFolder);
    // The staged files must be gone too, and no new program may have been put in place.
    QVERIFY(!QFileInfo::exists(release.stagingDir));
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/Tarvonel")));
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tips.ini")), QByteArray("[Tips]\r\nTip1=Old tip\r\n"));

    const QByteArray before = TreeHash(m_dir);
    // Filled in by hand, since readInstalledProgram returns nothing for this folder. The fetch has
    // to notice by itself that the main program is not there.
    InstalledProgram installed{m_dir, 5, kInstalledDay};
    QCOMPARE(fetchVerifiedRelease({m_server->base()}, installed, OfferOf(kReleaseDay), TestKey()).failure,
             Failure::NotProgramFolder);
    QCOMPARE(TreeHash(m_dir), before);
}

void TestUpdateCore::cancelledDownloadLeavesTheFolder()
{
    ReleaseServer server(kData + QStringLiteral("/releases/valid"));
    // The manifest and the signature are answered, so the download is stopped in its last part,
    // with the archive still outstanding.
    server.setHang(QStringLiteral("Tarvonel.rar"));
    const QByteArray before = TreeHash(m_dir);
    int polls = 0;
    // The cancel function says no three times and yes from the fourth call on. The result must be
    // Cancelled and not TimedOut, though the server would never have answered.
    const VerifiedRelease release =
        fetchVerifiedRelease({server.base()}, readInstalledProgram(m_dir).value(), OfferOf(kReleaseDay), TestKey(), {},
                             [&] { return ++polls > 3; });
    QCOMPARE(release.failure, Failure::Cancelled);
    QCOMPARE(TreeHash(m_dir), before);
}

void TestUpdateCore::failureAtOneStepUndoesEveryStep_data()
{
    // Tarvonel, Updater, Tips.ini and Tarvonel.release each take two renames, the old file away
    // and the new one in: eight. The dictionary has no old file and takes one, which makes nine.
    QTest::addColumn<FaultyOps::Op>("op");
    QTest::addColumn<int>("at");
    // Five files (four of the release and the release record), four with an old file: nine renames.
    for (int k = 1; k <= 9; ++k)
        QTest::addRow("rename %d of 9", k) << FaultyOps::Op::Rename << k;
    for (int k = 1; k <= 3; ++k)
        QTest::addRow("folder %d", k) << FaultyOps::Op::MakeFolder << k;
    for (int k = 1; k <= 3; ++k)
        QTest::addRow("folder sync %d", k) << FaultyOps::Op::SyncFolder << k;
    // The first atomic write is the journal itself, the second the commit that follows the
    // renames.
    QTest::newRow("journal") << FaultyOps::Op::Journal << 1;
    QTest::newRow("commit") << FaultyOps::Op::Journal << 2;
}

void TestUpdateCore::failureAtOneStepUndoesEveryStep()
{
    QFETCH(FaultyOps::Op, op);
    QFETCH(int, at);
    // Taken before the release is fetched, so the staging folder has to be gone again as well for
    // the hashes to agree.
    const QByteArray before = TreeHash(m_dir);
    const VerifiedRelease release = FetchValid();
    QVERIFY2(release.ok(), qPrintable(release.status));
    FaultyOps ops(op, at);
    const InstallResult result = installRelease(release, ops);
    // Without a journal no file has been moved yet, so there is nothing to undo and the result is
    // WriteFailed. A failure at any other step comes after it and must be reported as RolledBack.
    QCOMPARE(result.failure, op == FaultyOps::Op::Journal && at == 1 ? Failure::WriteFailed : Failure::RolledBack);
    QVERIFY(!result.status.contains(QLatin1String("COMPLETATA")));
    QCOMPARE(TreeHash(m_dir), before);
}

void TestUpdateCore::crashedInstallIsRolledBackAtTheNextStart_data()
{
    QTest::addColumn<FaultyOps::Op>("op");
    QTest::addColumn<int>("at");
    QTest::addColumn<FaultyOps::Fault>("fault");
    // Tells which release the next start must leave behind: the commit is the dividing line, so
    // only the row that crashes after it keeps the new one.
    QTest::addColumn<bool>("installed");
    for (int k = 1; k <= 9; ++k) {
        // Before rename k and after rename k - 1 the files stand alike; both are run so that a
        // crash on either side of each call is covered.
        QTest::addRow("before rename %d", k) << FaultyOps::Op::Rename << k << FaultyOps::Fault::CrashBefore << false;
        QTest::addRow("after rename %d", k) << FaultyOps::Op::Rename << k << FaultyOps::Fault::CrashAfter << false;
    }
    QTest::newRow("before the commit") << FaultyOps::Op::Journal << 2 << FaultyOps::Fault::CrashBefore << false;
    QTest::newRow("after the commit") << FaultyOps::Op::Journal << 2 << FaultyOps::Fault::CrashAfter << true;
}

void TestUpdateCore::crashedInstallIsRolledBackAtTheNextStart()
{
    QFETCH(FaultyOps::Op, op);
    QFETCH(int, at);
    QFETCH(FaultyOps::Fault, fault);
    QFETCH(bool, installed);
    const QByteArray before = TreeHash(m_dir);
    const VerifiedRelease release = FetchValid();
    QVERIFY2(release.ok(), qPrintable(release.status));
    // The release is already staged on disk, so the server is closed before the fork and the child
    // does not inherit its sockets.
    m_server.reset();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child works on the same files and must not return from here: it would run the remaining
    // tests a second time and delete the temporary folder that the parent still uses. Code 0 means
    // that the fault was never reached, which the parent counts as a failure.
    if (child == 0) {
        FaultyOps ops(op, at, fault);
        installRelease(release, ops);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Tells an exit by _exit from a death by signal, for which the exit code would mean nothing.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 9);
    // The rollback depends on the journal, so it has to be on disk at each of these crash points.
    QVERIFY(QFileInfo::exists(m_dir + QLatin1Char('/') + QLatin1String(kJournalName)));

    QString text;
    QVERIFY2(rollBackPendingInstall(m_dir, &text), qPrintable(text));
    // Something was done to the folder, so the user must be told of it, whichever way it ended.
    QVERIFY(!text.isEmpty());
    for (const char* own : {kStagingFolderName, kBackupFolderName, kJournalName})
        QVERIFY(!QFileInfo::exists(m_dir + QLatin1Char('/') + QLatin1String(own)));
    // After the commit the start only has to clear away the work names; undoing the files now
    // would put the old release back.
    if (installed) {
        QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tarvonel")),
                 ReadFile(kData + QStringLiteral("/release-folder/Tarvonel")));
        QCOMPARE(readInstalledProgram(m_dir)->releaseNumber, quint64(6));
    } else {
        // The hash covers the file times too, so a restored file must have its old time, on which
        // the day of the program depends.
        QCOMPARE(TreeHash(m_dir), before);
    }
    // A second start finds nothing to do.
    QVERIFY(rollBackPendingInstall(m_dir));
}

// The journals below are refused for what they name, not for their form: the same form naming a file
// an update may write is obeyed.
void TestUpdateCore::startObeysAJournalOfTheUsersOwn()
{
    // Named as "file new" in the journal: it had no older version, so undoing it means deleting
    // it.
    WriteFile(m_dir + QStringLiteral("/Leftover.txt"), "put in place by the install\n");
    WriteFile(m_dir + QStringLiteral("/Tips.ini"), "the new tips\n");
    // The old Tips.ini as it was set aside; the rollback must put it back over the new one.
    WriteFile(m_dir + QStringLiteral("/.Updater-backup/Tips.ini"), "[Tips]\r\nTip1=Old tip\r\n");
    WriteFile(m_dir + QStringLiteral("/.Updater-staging/files/Tarvonel"), "staged\n");
    // Tarvonel.release is listed as old but has no copy in the backup folder, as after a crash
    // before its turn came.
    WriteFile(m_dir + QLatin1Char('/') + QLatin1String(kJournalName),
              JournalOf("state install\nfile new Leftover.txt\nfile old Tips.ini\nfile old Tarvonel.release\n"), 0600);
    QString status;
    QVERIFY2(rollBackPendingInstall(m_dir, &status), qPrintable(status));
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/Leftover.txt")));
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tips.ini")), QByteArray("[Tips]\r\nTip1=Old tip\r\n"));
    // With no copy set aside, the file in place is still the old one and must be left alone, not
    // deleted.
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Tarvonel.release")), QByteArray("5\n"));
    for (const char* own : {kStagingFolderName, kBackupFolderName, kJournalName})
        QVERIFY(!QFileInfo::exists(m_dir + QLatin1Char('/') + QLatin1String(own)));
}

void TestUpdateCore::startLeavesAPlantedStateAsFound_data()
{
    QTest::addColumn<QByteArray>("journal"); // its body; "@OUTSIDE@" is the folder outside
    QTest::addColumn<Plant>("journalAs");
    QTest::addColumn<Plant>("staging");
    QTest::addColumn<Plant>("backup");   // Own: holds a copy of other bytes for each "file old" line
    QTest::addColumn<QString>("linked"); // a folder below the program folder made a link to the outside
    const auto row = [](const char* name, const QByteArray& body, Plant journalAs = Plant::Own,
                        Plant staging = Plant::None, Plant backup = Plant::None, const char* linked = "") {
        // An empty body means that there is no journal, whatever the row says about it, as in the
        // rows about a linked folder alone.
        QTest::newRow(name) << body << (body.isEmpty() ? Plant::None : journalAs) << staging << backup
                            << QString::fromLatin1(linked);
    };
    row("journal removes a card", "state install\nfile new Schede/mia.ovn\n");
    // The backup folder holds a file for this line, so a restore that was carried out would really
    // overwrite the options and show in the hash.
    row("journal puts other bytes on the options", "state install\nfile old Tarvonel.ini\n", Plant::Own, Plant::None,
        Plant::Own);
    row("journal removes a contact", "state install\nfile new Contatti/A.txt\n");
    row("journal removes an encrypted file", "state install\nfile new doc.pdf.Criptato\n");
    row("journal removes a key file", "state install\nfile new mia.qkf\n");
    row("journal removes a file in Temp", "state install\nfile new Temp/x\n");
    row("journal removes a download", "state install\nfile new Downloads/Data.txt\n");
    // The folder is empty, so removing it would succeed and be seen.
    row("journal removes a folder of contacts", "state install\nfolder Contatti/Archivio\n");
    row("journal removes a file outside", "state install\nfile new ../outside/victim.txt\n");
    // Dizionari/.. is the program folder and the second .. the temporary one, so the path ends at
    // outside/victim.txt although it starts with a name that an update may write.
    row("journal with a nested ..", "state install\nfile new Dizionari/../../outside/victim.txt\n");
    row("journal removes a folder outside", "state install\nfolder ../outside/empty\n");
    row("journal with an absolute path", "state install\nfile new @OUTSIDE@/victim.txt\n");
    row("journal is a symbolic link", "state install\nfile new Tips.ini\n", Plant::Link);
    row("journal of another owner", "state install\nfile new Tips.ini\n", Plant::OtherOwner);
    // The rows with an empty body have no journal: the linked folder by itself must stop the
    // start.
    row("staging folder is a symbolic link", {}, Plant::None, Plant::Link);
    row("backup folder is a symbolic link", {}, Plant::None, Plant::None, Plant::Link);
    row("staging folder of another owner", {}, Plant::None, Plant::OtherOwner);
    // A committed journal leaves only cleaning up to do, and even that must not go through the
    // link.
    row("committed journal with a linked staging folder", "state commit\nfile new Tips.ini\n", Plant::Own, Plant::Link);
    // The folder outside has a Tips.ini of its own, which would be moved into the program folder
    // if the link were followed.
    row("journal restores from a linked backup folder", "state install\nfile old Tips.ini\n", Plant::Own, Plant::None,
        Plant::Link);
    // Each name in the path is an ordinary one and the file exists behind the link, so only a look
    // at the folders on the way can tell that it lies outside.
    row("journal reaches through a linked folder", "state install\nfile new Dizionari/Italiano/ItA.lxd\n", Plant::Own,
        Plant::None, Plant::None, "Dizionari");
    row("journal restores through a linked backup folder", "state install\nfile old Dizionari/Italiano/ItA.lxd\n",
        Plant::Own, Plant::None, Plant::Own, ".Updater-backup/Dizionari");
}

void TestUpdateCore::startLeavesAPlantedStateAsFound()
{
    QFETCH(QByteArray, journal);
    QFETCH(Plant, journalAs);
    QFETCH(Plant, staging);
    QFETCH(Plant, backup);
    QFETCH(QString, linked);

    // Beside the program folder, so that "../outside" in a journal leads here.
    const QString outside = m_temp->path() + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/victim.txt"), "not the program's\n");
    WriteFile(outside + QStringLiteral("/Tips.ini"), "other tips\n");
    WriteFile(outside + QStringLiteral("/Italiano/ItA.lxd"), "another dictionary\n");
    // Left empty on purpose: a folder with something in it could not be removed by a plain rmdir,
    // and the row would prove nothing.
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/empty")));
    // From here on, the files and folders the journals name are created, so that obeying a journal
    // would have a visible effect.
    WriteFile(m_dir + QStringLiteral("/Contatti/A.txt"), "contacts\r\n", 0600);
    QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/Contatti/Archivio")));
    WriteFile(m_dir + QStringLiteral("/doc.pdf.Criptato"), "encrypted\n", 0600);
    WriteFile(m_dir + QStringLiteral("/mia.qkf"), "key\n", 0600);
    WriteFile(m_dir + QStringLiteral("/Temp/x"), "staged\n", 0600);
    WriteFile(m_dir + QStringLiteral("/Downloads/Data.txt"), "2025-03-14\r\n");
    WriteFile(m_dir + QStringLiteral("/Dizionari/Italiano/ItA.lxd"), "dictionary\n");
    journal.replace("@OUTSIDE@", QFile::encodeName(outside));

    const QString journalPath = m_dir + QLatin1Char('/') + QLatin1String(kJournalName);
    switch (journalAs) {
    case Plant::None:
        break;
    case Plant::Own:
        WriteFile(journalPath, JournalOf(journal), 0600);
        break;
    case Plant::Link:
        // The text behind the link is a well-formed journal, so the link is the only thing to
        // object to.
        WriteFile(outside + QStringLiteral("/journal"), JournalOf(journal), 0600);
        QVERIFY(MakeLink(outside + QStringLiteral("/journal"), journalPath));
        break;
    case Plant::OtherOwner:
        WriteFile(journalPath, JournalOf(journal), 0600);
        if (!GiveToAnotherOwner(journalPath))
            QSKIP("giving a file to another owner needs root");
        break;
    }
    // Kept apart from the lambda's result, because QSKIP returns without a value and cannot be
    // used in a function that returns bool. False from the lambda means a real failure.
    bool chownRefused = false;
    const auto plantFolder = [&](const char* name, Plant plant) {
        const QString path = m_dir + QLatin1Char('/') + QLatin1String(name);
        if (plant == Plant::Link)
            return MakeLink(outside, path);
        if (plant == Plant::None)
            return true;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
            return false;
        // "file old " has nine characters, so mid(9) is the path: "file old Tips.ini" puts a
        // Tips.ini with other bytes into the planted folder.
        for (const QByteArray& line : journal.split('\n')) {
            if (line.startsWith("file old "))
                WriteFile(path + QLatin1Char('/') + QString::fromLatin1(line.mid(9)), "other bytes\n");
        }
        // Gives the folder some content, so that clearing it would change the hash.
        WriteFile(path + QStringLiteral("/files/Tarvonel"), "staged\n");
        chownRefused = plant == Plant::OtherOwner && !GiveToAnotherOwner(path);
        return true;
    };
    QVERIFY(plantFolder(kStagingFolderName, staging));
    QVERIFY(plantFolder(kBackupFolderName, backup));
    if (chownRefused)
        QSKIP("giving a folder to another owner needs root");
    // Has to follow the planting, since one row replaces a folder inside the backup folder that
    // was just filled.
    if (!linked.isEmpty()) {
        QVERIFY(QDir(m_dir + QLatin1Char('/') + linked).removeRecursively());
        QVERIFY(MakeLink(outside, m_dir + QLatin1Char('/') + linked));
    }

    // Taken once all is planted: the state found at the start, spoilt as it is, must be what
    // remains.
    const QByteArray before = TreeHash(m_dir);
    const QByteArray outsideBefore = TreeHash(outside);
    QString status;
    const bool clean = rollBackPendingInstall(m_dir, &status);
    // The trees are compared before the result, so damage is reported first.
    QCOMPARE(TreeHash(m_dir), before);
    QCOMPARE(TreeHash(outside), outsideBefore);
    QVERIFY(!clean);
    QVERIFY(!status.isEmpty());

    // The state stands at the next start, and nothing is fetched or installed over it.
    QString again;
    QVERIFY(!rollBackPendingInstall(m_dir, &again));
    // The same text twice shows that the first refusal changed nothing the second one depends on.
    QCOMPARE(again, status);
    ReleaseServer server(kData + QStringLiteral("/releases/valid"));
    const VerifiedRelease release =
        fetchVerifiedRelease({server.base()}, readInstalledProgram(m_dir).value(), OfferOf(kReleaseDay), TestKey());
    // An unresolved state blocks a new update before anything is sent; the empty list of requests
    // below proves it.
    QCOMPARE(release.failure, Failure::WriteFailed);
    QCOMPARE(installRelease(release).failure, Failure::WriteFailed);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(TreeHash(m_dir), before);
    QCOMPARE(TreeHash(outside), outsideBefore);
}

void TestUpdateCore::startRemovesALeftoverFolderWithoutFollowingItsLinks()
{
    const QString outside = m_temp->path() + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/victim.txt"), "not the program's\n");
    const QString staging = m_dir + QLatin1Char('/') + QLatin1String(kStagingFolderName);
    // A real folder of the user's own and no journal, as a broken download might leave: this one
    // is to be cleared away.
    WriteFile(staging + QStringLiteral("/files/Tarvonel"), "staged\n");
    // One link to a folder and one to a file. Both must be removed as links; stepping into the
    // first or writing through the second would change the tree outside.
    QVERIFY(MakeLink(outside, staging + QStringLiteral("/files/Dizionari")));
    QVERIFY(MakeLink(outside + QStringLiteral("/victim.txt"), staging + QStringLiteral("/victim.txt")));
    const QByteArray outsideBefore = TreeHash(outside);
    QString status;
    QVERIFY2(rollBackPendingInstall(m_dir, &status), qPrintable(status));
    QVERIFY(!QFileInfo::exists(staging));
    QCOMPARE(TreeHash(outside), outsideBefore);
}

void TestUpdateCore::redirectIsFollowedOnlyOnTheSameServer_data()
{
    // The ports are known only once both servers listen, so the test fills them in.
    QTest::addColumn<QString>("location"); // "@SELF@" is this server's port, "@OTHER@" the other server's
    QTest::addColumn<QString>("otherAddress");
    QTest::addColumn<bool>("followed");
    QTest::newRow("same server") << "http://127.0.0.1:@SELF@/download/Update/Moved.txt"
                                 << "127.0.0.1" << true;
    // A Location without a host stands for the server that was asked, so it has to be followed.
    QTest::newRow("same server, path only") << "/download/Update/Moved.txt"
                                            << "127.0.0.1" << true;
    QTest::newRow("another address") << "http://127.0.0.2:@OTHER@/download/Update/Data.txt"
                                     << "127.0.0.2" << false;
    QTest::newRow("another port") << "http://127.0.0.1:@OTHER@/download/Update/Data.txt"
                                  << "127.0.0.1" << false;
    // Leads to the same machine and port, but the host is compared as it is written, and a name is
    // not the address.
    QTest::newRow("another host name") << "http://localhost:@SELF@/download/Update/Moved.txt"
                                       << "127.0.0.1" << false;
    // Even a change from http to https counts as another server.
    QTest::newRow("https on the same port") << "https://127.0.0.1:@SELF@/download/Update/Moved.txt"
                                            << "127.0.0.1" << false;
}

void TestUpdateCore::redirectIsFollowedOnlyOnTheSameServer()
{
    QFETCH(QString, location);
    QFETCH(QString, otherAddress);
    QFETCH(bool, followed);
    const QByteArray descriptor = "2025-03-14\r\nNote\r\n";
    ReleaseServer server(m_dir);
    ReleaseServer other(m_dir, QHostAddress(otherAddress));
    // The second address is not sure to exist on each machine; without this check its rows could
    // pass just because nobody was listening.
    QVERIFY(server.listening() && other.listening());
    // The other server has a perfectly good descriptor, so following the redirect would produce an
    // offer and be noticed.
    other.setBody(QStringLiteral("Data.txt"), descriptor);
    server.setBody(QStringLiteral("Moved.txt"), descriptor);
    location.replace(QLatin1String("@SELF@"), QString::number(server.base().port()));
    location.replace(QLatin1String("@OTHER@"), QString::number(other.base().port()));
    server.setRedirect(QStringLiteral("Data.txt"), location.toLatin1());

    const ReleaseOffer offer =
        fetchOffer({server.base()}, {m_dir, 5, kInstalledDay}, QLocale(QLocale::Italian, QLocale::Italy));
    QCOMPARE(offer.offered, followed);
    QCOMPARE(offer.failure, followed ? Failure::None : Failure::BadServer);
    // Two requests when followed, one for Data.txt and one for Moved.txt; otherwise only the
    // first.
    QCOMPARE(server.requests().size(), followed ? 2 : 1);
    // A refused redirect must not even be tried: no request may reach the other server.
    QVERIFY(other.requests().isEmpty());
}

void TestUpdateCore::requestsAskForTheIdentityEncoding()
{
    ReleaseServer server(kData + QStringLiteral("/releases/valid"));
    const InstalledProgram installed = readInstalledProgram(m_dir).value();
    const ReleaseOffer offer = fetchOffer({server.base()}, installed, QLocale(QLocale::Italian, QLocale::Italy));
    QVERIFY(offer.offered);
    const VerifiedRelease release = fetchVerifiedRelease({server.base()}, installed, offer, TestKey());
    QVERIFY2(release.ok(), qPrintable(release.status));
    discardVerifiedRelease(release);
    // The descriptor, the manifest, the signature and the archive.
    QCOMPARE(server.requests().size(), 4);
    for (const QByteArray& head : server.requests()) {
        QStringList encodings;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray field = line.trimmed();
            // Header names may be written in any case, so the line is lowered for the comparison.
            // "accept-encoding:" has 16 characters; what follows is the value.
            if (field.toLower().startsWith("accept-encoding:"))
                encodings << QString::fromLatin1(field.mid(16).trimmed());
        }
        // Comparing the whole list also fails a request that has no such header, or that has two.
        QCOMPARE(encodings, QStringList{QStringLiteral("identity")});
    }
}

void TestUpdateCore::encodedAnswerIsNeverDecoded_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("descriptor") << "Data.txt";
    QTest::newRow("manifest") << "Tarvonel.manifest";
    QTest::newRow("signature") << "Tarvonel.sig";
    QTest::newRow("archive") << "Tarvonel.rar";
}

// Each answer carries the valid release's file, gzip-encoded: decoded, it would be taken.
void TestUpdateCore::encodedAnswerIsNeverDecoded()
{
    QFETCH(QString, name);
    const QString folder = kData + QStringLiteral("/releases/valid");
    const QByteArray gzip = Gzip(ReadFile(folder + QLatin1Char('/') + name));
    // Guards against a failed Python run, which would make the row serve an empty body.
    QVERIFY(!gzip.isEmpty());
    ReleaseServer server(folder);
    server.setGzipBody(name, gzip);
    const QByteArray before = TreeHash(m_dir);
    const InstalledProgram installed = readInstalledProgram(m_dir).value();
    const ReleaseOffer offer = fetchOffer({server.base()}, installed, QLocale(QLocale::Italian, QLocale::Italy));
    // The descriptor is the first file asked for, so its row ends at the offer; for the others the
    // offer must still succeed.
    if (name == QLatin1String("Data.txt")) {
        QVERIFY(!offer.offered);
        QCOMPARE(offer.failure, Failure::BadAnswer);
        return;
    }
    QVERIFY(offer.offered);
    const VerifiedRelease release = fetchVerifiedRelease({server.base()}, installed, offer, TestKey());
    // The encoding itself must be the reason. BadSignature or ArchiveMismatch would mean that the
    // compressed bytes had been taken as content.
    QCOMPARE(release.failure, Failure::BadAnswer);
    QCOMPARE(TreeHash(m_dir), before);
}

void TestUpdateCore::publicKeyFromHex_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("key"); // the 32 bytes, empty when refused
    // The bytes 7, 15, 23 and so on up to 31 * 8 + 7 = 255, in hex 07, 0f, 17 to ff, the same as
    // the digits below. No two are alike, so a swapped or shifted byte would show.
    QByteArray counting;
    for (int i = 0; i < 32; ++i)
        counting += char(i * 8 + 7);
    const QByteArray digits = "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff";
    QTest::newRow("lower case") << digits << counting;
    QTest::newRow("upper case") << digits.toUpper() << counting;
    // "g" is the first letter past the hex digits; it is tried at the first place and, in upper
    // case, at the last.
    QTest::newRow("g as a digit") << QByteArray(digits).replace(0, 1, "g") << QByteArray();
    QTest::newRow("G as the last digit") << QByteArray(digits).replace(63, 1, "G") << QByteArray();
    QTest::newRow("63 digits") << digits.chopped(1) << QByteArray();
    QTest::newRow("65 digits") << digits + '0' << QByteArray();
    QTest::newRow("128 digits") << digits + digits << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Two digits are dropped for the prefix, so the length is still 64 and only the "x" can be
    // refused. The line end two rows below replaces a digit for the same reason.
    QTest::newRow("0x prefix") << "0x" + digits.chopped(2) << QByteArray();
    QTest::newRow("a blank inside") << QByteArray(digits).replace(32, 1, " ") << QByteArray();
    QTest::newRow("a line end") << digits.chopped(1) + '\n' << QByteArray();
    QTest::newRow("a byte above ASCII") << QByteArray(digits).replace(10, 1, "\xe0") << QByteArray();
    // The NUL is passed as an array of one byte, because as a plain string literal it would count
    // as empty.
    QTest::newRow("a NUL") << QByteArray(digits).replace(5, 1, QByteArray(1, '\0')) << QByteArray();
}

void TestUpdateCore::publicKeyFromHex()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, key);
    // Written with its namespace because the test function of the same name hides it inside this
    // class. The view is given its length, so a NUL does not end it early.
    const std::optional<PublicKey> parsed =
        tarvonel::update::publicKeyFromHex(std::string_view(hex.constData(), static_cast<std::size_t>(hex.size())));
    QCOMPARE(parsed.has_value(), !key.isEmpty());
    if (parsed)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(parsed->data()), qsizetype(parsed->size())), key);
}

void TestUpdateCore::signingToolSignsAReleaseTheCoreVerifies()
{
    // Served as it is, so the tool must write the files under the very names the core asks for.
    const QString output = m_temp->path() + QStringLiteral("/server");
    QProcess tool;
    tool.start(QStringLiteral(TARVONEL_SIGN_TOOL),
               {QStringLiteral("sign"), kData + QStringLiteral("/test-key.private"),
                kData + QStringLiteral("/release-folder"), QStringLiteral("6"), QStringLiteral("2025-03-14"), output});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    ReleaseServer server(output);
    const InstalledProgram installed = readInstalledProgram(m_dir).value();
    const ReleaseOffer offer = fetchOffer({server.base()}, installed, QLocale(QLocale::Italian, QLocale::Italy));
    // Shows that the tool also wrote a descriptor the core understands.
    QVERIFY(offer.offered);
    const VerifiedRelease release = fetchVerifiedRelease({server.base()}, installed, offer, TestKey());
    QVERIFY2(release.ok(), qPrintable(release.status));
    QVERIFY(installRelease(release).ok());
    QCOMPARE(ReadFile(m_dir + QStringLiteral("/Dizionari/Italiano/ItA.lxd")),
             ReadFile(kData + QStringLiteral("/release-folder/Dizionari/Italiano/ItA.lxd")));
    QCOMPARE(ModeOf(m_dir + QStringLiteral("/Updater")), 0755);

    // The same release under the build's own key is refused.
    MakeInstallation(m_dir);
    // The installation was first put back to release 5: with release 6 in place the number would
    // be a second reason to refuse, and the key has to be the only one.
    QCOMPARE(
        fetchVerifiedRelease({server.base()}, readInstalledProgram(m_dir).value(), offer, releasePublicKey()).failure,
        Failure::BadSignature);
}

void TestUpdateCore::signingToolMakesKeyPairsAndRefusesUserData()
{
    // Returns the exit code, or -1 if the tool did not finish in time or crashed.
    const auto run = [](const QStringList& args, QByteArray* out = nullptr) {
        QProcess tool;
        tool.start(QStringLiteral(TARVONEL_SIGN_TOOL), args);
        if (!tool.waitForFinished(60000))
            return -1;
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    const QString key = m_temp->path() + QStringLiteral("/maker.key");
    QByteArray printed;
    // The private key goes to the file, which only its owner may read, and the public key is
    // printed as hex digits.
    QCOMPARE(run({QStringLiteral("keygen"), key}, &printed), 0);
    QCOMPARE(ModeOf(key), 0600);
    const std::optional<PublicKey> publicKey = tarvonel::update::publicKeyFromHex(printed.trimmed().toStdString());
    QVERIFY(publicKey);
    const QByteArray keyBytes = ReadFile(key);
    // A second run on the same path must fail and leave the file alone; overwriting it would lose
    // the key.
    QVERIFY(run({QStringLiteral("keygen"), key}) != 0);
    QCOMPARE(ReadFile(key), keyBytes);

    // A release folder that holds user data is not signed.
    const QString release = m_temp->path() + QStringLiteral("/release");
    // The option -a keeps the file modes; a main program without its executable bits would not be
    // accepted in a manifest.
    QVERIFY(QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), kData + QStringLiteral("/release-folder"), release}) == 0);
    WriteFile(release + QStringLiteral("/Tarvonel.ini"), "options\r\n");
    const QString output = m_temp->path() + QStringLiteral("/server");
    const QStringList sign{QStringLiteral("sign"),       key,   release, QStringLiteral("6"),
                           QStringLiteral("2025-03-14"), output};
    QVERIFY(run(sign) != 0);
    // Nothing that could be published may be left behind by the refused run.
    QVERIFY(!QFileInfo::exists(output + QStringLiteral("/Tarvonel.sig")));
    QVERIFY(!QFileInfo::exists(output + QStringLiteral("/Tarvonel.rar")));

    QVERIFY(QFile::remove(release + QStringLiteral("/Tarvonel.ini")));
    // The same arguments work once the options file is gone, so that file was the reason for the
    // refusal.
    QCOMPARE(run(sign), 0);
    const QByteArray manifest = ReadFile(output + QStringLiteral("/Tarvonel.manifest"));
    QVERIFY(verifyManifestSignature(manifest, ReadFile(output + QStringLiteral("/Tarvonel.sig")), *publicKey));
    // The counterpart of the line above: the signature must hold for the key that made it and fail
    // for another.
    QVERIFY(!verifyManifestSignature(manifest, ReadFile(output + QStringLiteral("/Tarvonel.sig")), TestKey()));
    QVERIFY(ReadFile(output + QStringLiteral("/Data.txt")).startsWith("2025-03-14\r\n"));
}

// Provides a QCoreApplication without a GUI, which the sockets and timers of these tests need for
// their event loop. The moc file is included below because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestUpdateCore)
#include "TestUpdateCore.moc"
