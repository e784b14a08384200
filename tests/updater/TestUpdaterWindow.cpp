#include "updater/program/Main.h"
#include "updater/program/Program.h"

#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace tarvonel::update;

namespace {

// TARVONEL_TEST_DATA has to be a string literal given by the build, since it is joined to
// "/updater" at compile time.
const QString kData = QStringLiteral(TARVONEL_TEST_DATA "/updater");
// Must stay earlier than the day of the "valid" release, 2025-03-14, or the tests that expect an
// offer get none. offered() also expects this very day on screen, as "01/03/25".
const QDate kInstalledDay(2025, 3, 1);

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, which "Schede/mia.ovn" needs in a fresh folder. Comparing the
// written count with the size turns a short write into false, so the fixture is reported as not
// ready.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets both access and modification time, because the updater judges the installed program by its
// file day. Noon local time keeps the stamp well inside the wanted day. Call it after the file's
// last write, which would set the time anew.
bool setDay(const QString& path, const QDate& day)
{
    const time_t seconds = static_cast<time_t>(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch());
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Every entry below root with its bytes and time: what a refused update must leave as it was.
QStringList tree(const QString& root)
{
    QStringList entries;
    // Hidden entries matter here, as the updater's own journal and staging names begin with a dot.
    // Without FollowSymlinks the iterator lists a linked folder by name but does not descend into
    // it, so the target of such a link needs a tree() of its own.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString line = QDir(root).relativeFilePath(info.filePath());
        // A folder contributes its relative name only; a file adds the SHA-256 of its bytes and
        // its time in milliseconds. Rewriting a file with the same bytes therefore still shows up,
        // through the time.
        if (info.isFile())
            line += QStringLiteral(" %1 %2")
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(readFile(info.filePath()), QCryptographicHash::Sha256).toHex()))
                        .arg(info.lastModified().toMSecsSinceEpoch());
        entries << line;
    }
    // The iterator promises no order, so two listings are comparable only once sorted.
    entries.sort();
    return entries;
}

// The public key the fixtures are checked against, kept as hex text. trimmed() drops the line end
// of the file before the digits are parsed.
PublicKey testKey()
{
    return publicKeyFromHex(readFile(kData + QStringLiteral("/test-key.public")).trimmed().toStdString()).value();
}

// Serves the files of one release fixture at /download/Update/ on 127.0.0.1.
class ReleaseServer : public QObject
{
public:
    explicit ReleaseServer(QString folder) : m_folder(std::move(folder))
    {
        // The connections use lambdas and the class declares no signals or slots, so it does
        // without Q_OBJECT. Sockets become children of this object: one still open at the end of a
        // test is deleted with it, the others delete themselves on disconnecting.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        // No port is given, so the system picks a free one and test programs running side by side
        // do not collide. base() reads the port back and is valid only after this call.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // Counts requests whose header arrived in full, those answered with 404 included. Tests use it
    // to prove that the window asked nothing at all.
    int requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket)
    {
        // A request can arrive in several pieces, so the bytes are collected per socket until the
        // blank line that ends an HTTP header. Until then nothing is answered or counted.
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++m_requests;
        // Takes the second word of the request line: "GET /download/Update/x HTTP/1.1" gives
        // "/download/Update/x". value(1) yields an empty array when there is no second word, and
        // that ends as a 404.
        const QString path = QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
        request.clear();
        const QString prefix = QStringLiteral("/download/Update/");
        // Computed before the prefix is checked, but used only if the check below passes: the path
        // must start with the prefix, hold no ".." and name an existing file.
        const QString file = m_folder + QLatin1Char('/') + path.mid(prefix.size());
        QByteArray status = "200 OK";
        QByteArray body;
        if (path.startsWith(prefix) && !path.contains(QLatin1String("..")) && QFileInfo(file).isFile())
            body = readFile(file);
        else
            status = "404 Not Found";
        // Content-Length tells the client where the body ends, so a complete answer can be told
        // from one cut short. disconnectFromHost() then closes only after the buffered bytes are
        // written.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QString m_folder;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_requests = 0;
};

// An installed release 5 of the day before the offered one, whose "Tarvonel" is the fake main
// program, and that program running in a mode (or not running).
class Installation
{
public:
    // With an empty mode only the folder is laid out. Otherwise the fake main program is started
    // too, and the constructor returns once it has reported in or the wait has run out. Failures
    // are kept in m_ready, so a test has to check ready() before going on.
    explicit Installation(const QStringList& mode = {})
    {
        const QString program = path(QStringLiteral("Tarvonel"));
        // The chain stops at the first step that fails. setDay comes after the copy, since copying
        // gives the program a fresh time that would make it look newer than the offered release.
        m_ready = QFile::copy(QStringLiteral(FAKE_MAIN_PROGRAM), program) &&
                  writeFile(path(QStringLiteral("Updater")), "#!/bin/sh\n") &&
                  writeFile(path(QStringLiteral("Tips.ini")), "[Tips]\r\nTip1=Old tip\r\n") &&
                  writeFile(path(QStringLiteral("Tarvonel.ini")), "user options\r\n") &&
                  writeFile(path(QStringLiteral("Schede/mia.ovn")), "a card\r\n") &&
                  writeFile(path(QStringLiteral("Tarvonel.release")), "5\n") && setDay(program, kInstalledDay);
        if (!m_ready || mode.isEmpty())
            return;
        // The runtime folder goes first on the command line, followed by the mode words.
        // openWindow hands the same folder to the window through the stop seam, which is how the
        // two processes find each other.
        m_process.start(program, QStringList{m_runtime.path()} + mode);
        m_ready = m_process.waitForStarted(10000);
        bool held = false;
        // Waits until the program prints "held", for at most 200 turns of 100 ms, about 20
        // seconds. Having started is not enough: an update begun earlier could find no running
        // main program to ask.
        for (int i = 0; m_ready && i < 200 && !held; ++i) {
            m_process.waitForReadyRead(100);
            held = m_process.readAllStandardOutput().contains("held");
        }
        m_ready = m_ready && held;
    }
    // Kills a program that is still running, such as one in busy mode, and waits for its end. This
    // runs before the members are destroyed, so the process is gone before its temporary folders
    // are removed.
    ~Installation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ready() const { return m_ready; }
    QString folder() const { return m_folder.path(); }
    QString runtime() const { return m_runtime.path(); }
    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    // waitForFinished(0) makes QProcess look for an exit at once. Without it state() could still
    // say Running for a program that has ended but whose end the event loop has not yet delivered.
    bool running() { return m_process.state() == QProcess::Running && !m_process.waitForFinished(0); }
    // True only for a normal exit with code 0, so a killed program does not pass. It says
    // something only about an Installation built with a mode, because a process that was never
    // started is in the NotRunning state too.
    bool endedByItself()
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_runtime;
    QProcess m_process;
    bool m_ready = false;
};

// Keeps together what one test window needs and records what the window asked for. The window is
// declared after the server and so is destroyed before it. The rig lives on the heap because the
// seams hold its address, which has to stay the same when the owning pointer is returned.
struct Rig
{
    std::unique_ptr<ReleaseServer> server;
    std::unique_ptr<TFrmMain> window;
    QStringList launched;
    int questions = 0;
};

// The window over installation, reading fixture's release (or an address where nothing listens).
std::unique_ptr<Rig> openWindow(const Installation& installation, const QString& fixture,
                                const std::function<void(UpdaterSeams&)>& adjust = {})
{
    auto rig = std::make_unique<Rig>();
    UpdaterSeams seams;
    if (fixture.isEmpty()) {
        // Listening for a moment obtains a port that was free; the server closes at the end of
        // this block, so a later connection to that port is refused at once instead of waiting for
        // the timeout.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        seams.endpoints.base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    } else {
        rig->server = std::make_unique<ReleaseServer>(kData + QStringLiteral("/releases/") + fixture);
        seams.endpoints.base = rig->server->base();
    }
    seams.endpoints.timeout = std::chrono::milliseconds(10000);
    seams.key = testKey();
    seams.stop.runtimeFolder = installation.runtime();
    // Answers "no" to killing the main program and counts the question. A test that expects zero
    // questions thereby proves that the update never got as far as asking.
    seams.stop.askToKill = [r = rig.get()] {
        ++r->questions;
        return false;
    };
    // Records the program path and reports success without starting anything, so no second main
    // program outlives the test.
    seams.launch = [r = rig.get()](const QString& program) {
        r->launched << program;
        return true;
    };
    seams.locale = QLocale(QLocale::Italian, QLocale::Italy);
    // Runs after the defaults are set and before the window takes the seams, so a test can
    // override any of them; the start failure is passed in this way.
    if (adjust)
        adjust(seams);
    rig->window = std::make_unique<TFrmMain>(installation.folder(), std::move(seams));
    rig->window->show();
    return rig;
}

// Reads a widget's text by object name, whether label, button or memo. A missing widget gives "<no
// Name>", which makes the comparison fail with a readable value instead of following a null
// pointer.
QString textOf(QWidget* window, const char* name)
{
    const QString objectName = QString::fromLatin1(name);
    if (auto* label = window->findChild<QLabel*>(objectName))
        return label->text();
    if (auto* button = window->findChild<QPushButton*>(objectName))
        return button->text();
    if (auto* memo = window->findChild<QPlainTextEdit*>(objectName))
        return memo->toPlainText();
    return QStringLiteral("<no %1>").arg(objectName);
}

// Tests the condition first, then runs the event loop for 20 ms between tries, so timers, sockets
// and signals keep working meanwhile. A condition that already holds returns without running any
// events. False means the time ran out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Label1 stays empty until the window knows whether it is connected, so its first text marks the
// end of reading, for success and failure alike.
bool readDone(TFrmMain& window)
{
    return waitFor([&window] { return !window.findChild<QLabel*>(QStringLiteral("Label1"))->text().isEmpty(); });
}

} // namespace

class TestUpdaterWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void windowAsDesigned()
    {
        Installation installation;
        QVERIFY(installation.ready());
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QCOMPARE(window.windowTitle(), QString("Tarvonel Updater..."));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.width() >= 531 && window.height() >= 288);
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(textOf(&window, "Label4"), QString("Aggiornamenti automatici"));
        QCOMPARE(textOf(&window, "Label5"), QString("Descrizione aggiornamenti:"));
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->focusPolicy(), Qt::NoFocus);
        QVERIFY(readDone(window));
    }

    // Where nothing answers: "Non connesso" with the offline picture, no status, the button closes.
    void offline()
    {
        Installation installation;
        QVERIFY(installation.ready());
        const auto rig = openWindow(installation, QString());
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        QCOMPARE(textOf(&window, "Label1"), QString("Non connesso"));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("Image2"))->isVisible());
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("Image3"))->isVisible());
        QCOMPARE(textOf(&window, "Lab_spia"), QString());
        QCOMPARE(textOf(&window, "Sb_proc"), QString("&Chiudi"));
        QCOMPARE(window.CurrentState().Lab_ag, QString("0"));
        // With nothing on offer the same button that would start the update only closes the
        // window, and no program is launched.
        window.Sb_procClick();
        QVERIFY(!window.isVisible());
        QVERIFY(rig->launched.isEmpty());
    }

    // Without a main program in its folder the window still asks the server, so the indicator tells the
    // truth, and offers nothing.
    void noMainProgramStillTriesTheServer_data()
    {
        QTest::addColumn<QString>("fixture"); // "": nothing answers
        QTest::addColumn<QString>("indicator");
        QTest::newRow("server answers") << "valid"
                                        << "Connesso";
        QTest::newRow("nothing answers") << ""
                                         << "Non connesso";
    }
    void noMainProgramStillTriesTheServer()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, indicator);
        Installation installation;
        QVERIFY(installation.ready());
        QVERIFY(QFile::remove(installation.folder() + QStringLiteral("/Tarvonel")));
        const auto rig = openWindow(installation, fixture);
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        QCOMPARE(textOf(&window, "Label1"), indicator);
        // The row where nothing answers has no server object. In the other row exactly one request
        // is expected: enough to tell that the server is there, with nothing more fetched.
        if (rig->server)
            QCOMPARE(rig->server->requests(), 1);
        QCOMPARE(window.CurrentState().Lab_ag, QString("0"));
        QCOMPARE(textOf(&window, "Sb_proc"), QString("&Chiudi"));
    }

    // The offered release: the status line, the notes as plain Windows-1252 text, "&Aggiorna".
    void offered()
    {
        Installation installation;
        QVERIFY(installation.ready());
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        QCOMPARE(textOf(&window, "Label1"), QString("Connesso"));
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("Image2"))->isVisible());
        QCOMPARE(textOf(&window, "Lab_spia"), QString("SONO DISPONIBILI NUOVI AGGIORNAMENTI"));
        QCOMPARE(textOf(&window, "Memo1"), QString::fromUtf8("Novità della versione 6\nCorrezioni varie"));
        QCOMPARE(textOf(&window, "Sb_proc"), QString("&Aggiorna"));
        QCOMPARE(window.CurrentState().Lab_ag, QString("1"));
        // The two days use different forms: the release day is ISO, 2025-03-14, while the
        // installed one is day/month/year, 01/03/25. The offer rests on the first being later than
        // the second.
        QCOMPARE(window.CurrentState().Lab_sito, QString("2025-03-14"));
        QCOMPARE(window.CurrentState().Lab_exe, QString("01/03/25"));
    }

    // An install the start could not roll back: its status is shown, nothing is fetched or offered.
    void unfinishedInstallOffersNothing()
    {
        Installation installation;
        QVERIFY(installation.ready());
        const QString status = QStringLiteral("AGGIORNAMENTO NON RIUSCITO: REGISTRO DELL'INSTALLAZIONE ILLEGGIBILE");
        const auto rig = openWindow(installation, QStringLiteral("valid"),
                                    [&](UpdaterSeams& seams) { seams.startFailure = status; });
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        QCOMPARE(textOf(&window, "Lab_spia"), status);
        QCOMPARE(textOf(&window, "Sb_proc"), QString("&Chiudi"));
        QCOMPARE(window.CurrentState().Lab_ag, QString("0"));
        // The server could have answered with a valid release; zero requests show that the start
        // failure stops the window before it reads anything.
        QCOMPARE(rig->server->requests(), 0);
    }

    // The start over what it must not obey leaves it as found, inside the program folder and outside,
    // and the window shows why and offers nothing; over a clean folder it has nothing to say.
    void startLeavesAPlantedStateAsFound_data()
    {
        // The empty row is the control: it shows that a clean folder gives no status and still
        // leads to an offer, so the other rows are refused because of what was planted.
        QTest::addColumn<QString>("plant");
        QTest::newRow("nothing planted") << QString();
        QTest::newRow("journal naming a file outside") << "journal";
        QTest::newRow("journal is a symbolic link") << "journal link";
        QTest::newRow("staging folder is a symbolic link") << "staging link";
    }
    void startLeavesAPlantedStateAsFound()
    {
        QFETCH(QString, plant);
        Installation installation;
        QVERIFY(installation.ready());
        QTemporaryDir outside;
        QVERIFY(writeFile(outside.filePath(QStringLiteral("victim.txt")), "not the program's\n"));
        const QString journal = installation.path(QStringLiteral(".Updater-journal"));
        const auto link = [](const QString& target, const QString& name) {
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
        };
        if (plant == QLatin1String("journal")) {
            // The path is made relative to the program folder, for instance "../other/victim.txt".
            // The check that follows makes sure it really leads out of the folder, otherwise the
            // row would not test what its name says.
            const QByteArray victim =
                QFile::encodeName(QDir(installation.folder()).relativeFilePath(outside.filePath("victim.txt")));
            QVERIFY(victim.startsWith("../"));
            QVERIFY(writeFile(journal, "TARVONEL-JOURNAL 1\nstate install\nfile new " + victim + "\nend\n"));
        } else if (plant == QLatin1String("journal link")) {
            // The journal text itself names a file inside the folder, so what sets this row apart
            // is that the journal is reached through a link.
            QVERIFY(writeFile(outside.filePath(QStringLiteral("journal")),
                              "TARVONEL-JOURNAL 1\nstate install\nfile new Tips.ini\nend\n"));
            QVERIFY(link(outside.filePath(QStringLiteral("journal")), journal));
        } else if (plant == QLatin1String("staging link")) {
            QVERIFY(link(outside.path(), installation.path(QStringLiteral(".Updater-staging"))));
        }
        // Both listings are taken after planting and before the rollback. The outside folder needs
        // its own, because a change behind a linked folder would not appear in the first.
        const QStringList before = tree(installation.folder());
        const QStringList outsideBefore = tree(outside.path());

        const QString status = rollBackAtStart(installation.folder());
        QCOMPARE(tree(installation.folder()), before);
        QCOMPARE(tree(outside.path()), outsideBefore);
        // Holds in both directions: a planted state must give a reason, and a clean folder must
        // give none.
        QCOMPARE(status.isEmpty(), plant.isEmpty());
        const auto rig = openWindow(installation, QStringLiteral("valid"),
                                    [&](UpdaterSeams& seams) { seams.startFailure = status; });
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        if (plant.isEmpty()) {
            QCOMPARE(window.CurrentState().Lab_ag, QString("1"));
            return;
        }
        QCOMPARE(textOf(&window, "Lab_spia"), status);
        QCOMPARE(window.CurrentState().Lab_ag, QString("0"));
        QCOMPARE(rig->server->requests(), 0);
        window.Sb_procClick();
        QVERIFY(!window.isVisible());
        QVERIFY(rig->launched.isEmpty());
        // Compared a second time, because opening the window and pressing its button must leave
        // the planted state alone just as the rollback did.
        QCOMPARE(tree(installation.folder()), before);
        QCOMPARE(tree(outside.path()), outsideBefore);
    }

    // The installed program is of the release day: nothing is offered, the button closes.
    void notNewer()
    {
        Installation installation;
        QVERIFY(installation.ready());
        // Gives the program the release's own day, 2025-03-14. An equal day counts as up to date;
        // only a later release is offered.
        QVERIFY(setDay(installation.path(QStringLiteral("Tarvonel")), QDate(2025, 3, 14)));
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        QCOMPARE(textOf(&window, "Label1"), QString("Connesso"));
        QCOMPARE(textOf(&window, "Lab_spia"), QString("NON SONO DISPONIBILI NUOVI AGGIORNAMENTI"));
        QCOMPARE(textOf(&window, "Sb_proc"), QString("&Chiudi"));
        QCOMPARE(textOf(&window, "Memo1"), QString());
    }

    // "&Aggiorna" with the main program running: it is asked to close, ends by itself, the release
    // is installed, the main program is started again and the window closes.
    void updateStopsTheMainProgramAndInstalls()
    {
        Installation installation({QStringLiteral("exit")});
        QVERIFY(installation.ready());
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        bool ended = false;
        bool installed = false;
        // Connected before the click so the signal cannot be missed. Its argument tells success
        // from failure, which is why the end and the result are kept apart.
        connect(&window, &TFrmMain::ProcedureEnded, this, [&](bool done) {
            ended = true;
            installed = done;
        });
        window.Sb_procClick();
        QVERIFY(waitFor([&] { return ended; }, 30000));
        QVERIFY(installed);
        QCOMPARE(textOf(&window, "Lab_spia"), QString("PROCEDURA COMPLETATA"));
        QVERIFY(installation.endedByItself());
        // No kill question and a normal exit together show that the main program closed because it
        // was asked to, not by force.
        QCOMPARE(rig->questions, 0);
        QCOMPARE(rig->launched, QStringList{installation.path(QStringLiteral("Tarvonel"))});
        // The program file now has the bytes of the release, while the user's options file keeps
        // the text written by the Installation constructor.
        QCOMPARE(readFile(installation.path(QStringLiteral("Tarvonel"))),
                 readFile(kData + QStringLiteral("/release-folder/Tarvonel")));
        QCOMPARE(readFile(installation.path(QStringLiteral("Tarvonel.ini"))), QByteArray("user options\r\n"));
        QCOMPARE(window.CurrentState().lcan, QString("0"));
        QVERIFY(!window.isVisible());
    }

    // A release that fails its check: the main program is never asked to stop, the folder stays as
    // it was, the failure has its own status text, the main program is started (raised) again and
    // the window can be closed.
    void refusedReleaseLeavesTheMainProgramRunning_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("signature bit") << QStringLiteral("signature-bit");
        QTest::newRow("archive bit") << QStringLiteral("archive-bit");
        QTest::newRow("entry into Schede") << QStringLiteral("entry-into-schede");
        QTest::newRow("older release") << QStringLiteral("older-release");
    }
    void refusedReleaseLeavesTheMainProgramRunning()
    {
        QFETCH(QString, fixture);
        Installation installation({QStringLiteral("exit")});
        QVERIFY(installation.ready());
        const QStringList before = tree(installation.folder());
        const auto rig = openWindow(installation, fixture);
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        // The release is still offered at this point: these faults come to light only after the
        // button is pressed, when the update itself is checked.
        QCOMPARE(window.CurrentState().Lab_ag, QString("1"));
        window.Sb_procClick();
        // lcan reads "1" while the window refuses to close and "0" once it may be closed again, so
        // this waits for the failed update to finish.
        QVERIFY(waitFor([&] { return window.CurrentState().lcan == QLatin1String("0"); }));
        const QString status = textOf(&window, "Lab_spia");
        QVERIFY(!status.isEmpty());
        QVERIFY2(status != QLatin1String("PROCEDURA COMPLETATA"), qPrintable(status));
        // In "exit" mode the fake program ends when asked to close, so its still running shows
        // that it was not asked. The release is thus checked before the main program is disturbed.
        QVERIFY(installation.running());
        QCOMPARE(tree(installation.folder()), before);
        QCOMPARE(rig->launched.size(), 1);
        window.close();
        QVERIFY(!window.isVisible());
    }

    // While the main program answers busy the window shows the cancel button and refuses to close;
    // a cancel ends the update with nothing installed and the main program untouched.
    void busyMainProgramCanBeWaitedForOrCancelled()
    {
        Installation installation({QStringLiteral("busy"), QStringLiteral("600000")});
        QVERIFY(installation.ready());
        const QStringList before = tree(installation.folder());
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        window.Sb_procClick();
        // Looked up once and kept, since the test needs it both to see that it is shown and to
        // press it.
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("Sb_annulla"));
        QVERIFY(
            waitFor([&] { return textOf(&window, "Lab_spia").startsWith(QString::fromUtf8("TARVONEL È OCCUPATO")); }));
        QVERIFY(cancel->isVisible());
        QCOMPARE(window.CurrentState().lcan, QString("1"));
        // A close request during the wait must be ignored; the same call at the end of the test,
        // after the cancel, must hide the window.
        window.close();
        QVERIFY(window.isVisible());
        cancel->click();
        // Checked without waiting: the cancel takes effect within the click itself, before any
        // further events run.
        QCOMPARE(window.CurrentState().lcan, QString("0"));
        QCOMPARE(textOf(&window, "Lab_spia"), QString("AGGIORNAMENTO ANNULLATO"));
        QVERIFY(installation.running());
        QCOMPARE(rig->questions, 0);
        QCOMPARE(tree(installation.folder()), before);
        window.close();
        QVERIFY(!window.isVisible());
    }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.25 times larger") << 1.25;
    }
    void layout()
    {
        QFETCH(double, scale);
        // Created before any window, so that each one is built and measured with the scaled font.
        tarvonel::test::ScaledApplicationFont font(scale);
        const QString suffix = scale > 1.0 ? QStringLiteral("-large") : QString();
        QStringList faults;
        // Collects layout faults under the picture's name, so one run reports them for all the
        // windows together. Pending events are processed first to let the layout settle. A QVERIFY
        // in here leaves only the lambda: a failed screenshot marks the test as failed, but the
        // function goes on.
        const auto look = [&](TFrmMain& window, const QString& name) {
            QCoreApplication::processEvents();
            for (const QString& fault : tarvonel::test::LayoutCheck().faults(&window))
                faults << name + QStringLiteral(": ") + fault;
            QVERIFY(tarvonel::test::saveScreenshot(&window, QStringLiteral("updater-%1%2.png").arg(name, suffix)));
        };
        // The empty fixture is the window with nothing listening. With the large font the pictures
        // become "updater-offered-large.png" and "updater-offline-large.png".
        for (const QString& fixture : {QStringLiteral("valid"), QString()}) {
            Installation installation;
            QVERIFY(installation.ready());
            const auto rig = openWindow(installation, fixture);
            QVERIFY(readDone(*rig->window));
            look(*rig->window, fixture.isEmpty() ? QStringLiteral("offline") : QStringLiteral("offered"));
        }
        // Waiting for a busy main program: the longest status, the percentage and the cancel button.
        Installation installation({QStringLiteral("busy"), QStringLiteral("600000")});
        QVERIFY(installation.ready());
        const auto rig = openWindow(installation, QStringLiteral("valid"));
        TFrmMain& window = *rig->window;
        QVERIFY(readDone(window));
        window.Sb_procClick();
        QVERIFY(waitFor([&] {
            return window.findChild<QPushButton*>(QStringLiteral("Sb_annulla"))->isVisible() &&
                   textOf(&window, "Lab_spia").startsWith(QString::fromUtf8("TARVONEL È"));
        }));
        // The percentage already stands at 100 while the window is still waiting for the main
        // program to close.
        QCOMPARE(textOf(&window, "Label2"), QString("Percentuale aggiornamento: 100%"));
        look(window, QStringLiteral("busy"));
        // Ends the waiting update before the window is destroyed. The collected faults are judged
        // last, after every window has been looked at.
        window.Sb_annullaClick();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Creates a QApplication, which widgets need, and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUpdaterWindow)
#include "TestUpdaterWindow.moc"
