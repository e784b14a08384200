/*
 * Runs the update check against a small HTTP server in the same process that plays good, slow,
 * endless and oversized answers. A check reads the date in the server's text file, compares it
 * with the day of the program file, asks the user if it is later and then starts the updater; the
 * question and the start are replaced through Seams by functions that record the calls. Client and
 * server share one thread, so both advance only while the event loop runs, as in
 * QSignalSpy::wait(). The menu command and the real question box are tested separately.
 */
#include "shell/UpdateCheck.h"

#include "common/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tarvonel;
using Outcome = CheckForUpdates::Outcome;

namespace {

// Chooses how ScriptedHttpServer::answer() responds. One server object gives the same kind of
// answer to all its requests.
enum class Reply { Ok, NotFound, Slow, Trickle, Oversized, OversizedChunked, RedirectLoop };

// One HTTP answer per connection on 127.0.0.1, as the test scripts it. It serves a bounded number of
// requests and shuts itself down after a few seconds, whatever the client does.
class ScriptedHttpServer : public QObject
{
public:
    static constexpr int kMaximumRequests = 20;

    // No port is passed to listen(), so the system picks a free one and parallel test runs do not
    // collide. The limit of 8 seconds lies beyond the 5 seconds a test waits for its result.
    ScriptedHttpServer(Reply reply, QByteArray body) : m_reply(reply), m_body(std::move(body))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost);
        QTimer::singleShot(8000, this, [this] { stop(); });
    }
    // The sockets are children of this object and would be deleted only after its members are
    // gone. Cutting them off here happens while the server and the lists still exist.
    ~ScriptedHttpServer() override { stop(); }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // The requested paths in order of arrival. A request refused for exceeding the limit is listed
    // too, as read() records it before checking.
    const QList<QByteArray>& paths() const { return m_paths; }

private:
    // May run twice, from the timer and from the destructor. Sockets deleted in between are null
    // in the list and skipped.
    void stop()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (socket)
                socket->abort();
        }
    }

    void accept()
    {
        // Takes all waiting connections until the call returns null, so none is left over if
        // several arrive together.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A new socket belongs to the QTcpServer at first; it is moved so that its lifetime no
            // longer depends on that member.
            socket->setParent(this);
            m_sockets << socket;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        // A request can arrive in several pieces, so the bytes are collected per socket until the
        // blank line that ends the headers.
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        // Clears the buffer so that another request on the same connection starts from nothing.
        request.clear();
        // From "GET /a HTTP/1.1" this takes "/a". With value() a malformed line gives an empty
        // path instead of an index error.
        m_paths << requestLine.value(1);
        if (m_paths.size() > kMaximumRequests) {
            socket->abort();
            return;
        }
        answer(socket);
    }

    void answer(QTcpSocket* socket)
    {
        switch (m_reply) {
        case Reply::Ok:
            send(socket, "200 OK", m_body);
            break;
        case Reply::NotFound:
            send(socket, "404 Not Found", m_body);
            break;
        case Reply::Slow:
            // Far beyond the client's transfer timeout; the socket's end cancels the timer.
            QTimer::singleShot(3000, socket, [this, socket] { send(socket, "200 OK", m_body); });
            break;
        case Reply::Trickle: {
            // One byte every 100 ms: never silent for as long as the timeout, always slower than it.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
            // Owned by the socket, so the dripping ends when the client hangs up and the socket is
            // deleted.
            auto* drip = new QTimer(socket);
            // The counter must outlive this call and be shared by all ticks, so the lambda holds
            // it through a shared pointer.
            auto sent = std::make_shared<qsizetype>(0);
            connect(drip, &QTimer::timeout, socket, [this, socket, sent] {
                if (*sent < m_body.size())
                    socket->write(m_body.mid((*sent)++, 1));
                else
                    socket->disconnectFromHost();
            });
            // The body used with this reply has about 55 bytes, so the full answer would take some
            // 5.5 seconds against a timeout of 1 second. A limit on silence alone would never
            // trigger, because the gaps last only 100 ms.
            drip->start(100);
            break;
        }
        case Reply::Oversized:
            // Here Content-Length already announces more than the 64 KiB that the test allows.
            send(socket, "200 OK", m_body + QByteArray(1024 * 1024, 'x'));
            break;
        case Reply::OversizedChunked: {
            // No announced length: only counting what arrives can stop it.
            QByteArray data = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n"
                              "Connection: close\r\n\r\n";
            // Filled up to exactly 64 KiB with the real text in front. The first chunk just
            // reaches the client's limit and the second exceeds it; 16 of them make 1 MiB. The
            // size line is hexadecimal, here "10000".
            const QByteArray chunk = m_body + QByteArray(64 * 1024 - m_body.size(), 'x');
            for (int i = 0; i < 16; ++i)
                data += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            data += "0\r\n\r\n";
            socket->write(data);
            socket->disconnectFromHost();
            break;
        }
        case Reply::RedirectLoop:
            // The target is the path that the check asks for in the first place, so following it
            // leads back here each time.
            socket->write("HTTP/1.1 302 Found\r\nLocation: /download/Update/Data.txt\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
            break;
        }
    }

    static void send(QTcpSocket* socket, const QByteArray& status, const QByteArray& body)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the written bytes have gone out, so the answer is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Reply m_reply;
    QByteArray m_body;
    QList<QByteArray> m_paths;
    QHash<QTcpSocket*, QByteArray> m_requests;
    // Guarded pointers, because each socket deletes itself after disconnecting and a plain pointer
    // would then be left dangling in stop().
    QList<QPointer<QTcpSocket>> m_sockets;
};

// Every file and folder below the program folder, with its size and time.
QStringList listing(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(root).relativeFilePath(info.filePath()))
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no particular order, so two listings can be compared only once they
    // are sorted.
    entries.sort();
    return entries;
}

// Fixed so that the expected date text "10/05/24" does not depend on the machine's settings.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);
// The reference day for the rows of check_data(): a release of 2024-05-11 is newer, one of
// 2024-05-10 is not.
const QDate kProgramDay(2024, 5, 10);

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void checkRunsOnce();
    void serverAddressOtherThanHttp();
    void menuCommandStartsTheUpdaterWhenPresent_data();
    void menuCommandStartsTheUpdaterWhenPresent();
    void updateQuestion_data();
    void updateQuestion();

private:
    // A program folder with the program's file dated kProgramDay and, optionally, the update program.
    std::unique_ptr<QTemporaryDir> programFolder(bool withUpdater);
};

void TestUpdateCheck::initTestCase()
{
    // A proxy configured on the machine could otherwise receive the requests meant for 127.0.0.1.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

std::unique_ptr<QTemporaryDir> TestUpdateCheck::programFolder(bool withUpdater)
{
    auto dir = std::make_unique<QTemporaryDir>();
    QFile program(dir->filePath(QStringLiteral("Tarvonel")));
    // The flush has to come before the file time is set; bytes written out afterwards would change
    // the time to now. A null result means the folder could not be prepared, and the callers check
    // for it.
    if (!program.open(QIODevice::WriteOnly) || program.write("program") != 7 || !program.flush())
        return nullptr;
    // Late in the day, so that only the day can count.
    if (!program.setFileTime(QDateTime(kProgramDay, QTime(22, 30)), QFileDevice::FileModificationTime))
        return nullptr;
    program.close();
    if (withUpdater) {
        QFile updater(dir->filePath(QStringLiteral("Updater")));
        if (!updater.open(QIODevice::WriteOnly) || updater.write("updater") != 7)
            return nullptr;
    }
    return dir;
}

void TestUpdateCheck::check_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withUpdater");
    // What the simulated user replies. It has an effect only in rows where "asked" is true.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("asked");

    // One day after the program file. The lines after the date are notes and must not disturb
    // reading it.
    const QByteArray newer = "2024-05-11\r\nNovità di questa versione:\r\n- correzioni\r\n";
    QTest::newRow("newer, yes") << Reply::Ok << newer << true << true << Outcome::UpdaterStarted << true;
    QTest::newRow("newer, no") << Reply::Ok << newer << true << false << Outcome::Declined << true;
    QTest::newRow("newer, yes, no updater") << Reply::Ok << newer << false << true << Outcome::UpdaterMissing << true;
    QTest::newRow("newer, no line end, no notes")
        << Reply::Ok << QByteArray("2024-06-01") << true << true << Outcome::UpdaterStarted << true;
    QTest::newRow("same day") << Reply::Ok << QByteArray("2024-05-10\r\nnote\r\n") << true << true << Outcome::NotNewer
                              << false;
    // 23:59 is later than the program file's 22:30 on the same day, and still does not count as
    // newer.
    QTest::newRow("same day with a time")
        << Reply::Ok << QByteArray("2024-05-10 23:59\r\n") << true << true << Outcome::NotNewer << false;
    // A date further inside the text is not a release date, even one far in the future; this is
    // what a server's own page in place of the file would look like.
    QTest::newRow("HTML page") << Reply::Ok << QByteArray("<html><body>2099-01-01</body></html>\r\n") << true << true
                               << Outcome::NoRelease << false;
    QTest::newRow("empty") << Reply::Ok << QByteArray() << true << true << Outcome::NoRelease << false;
    // The body alone would count as a newer release, so this row shows that the HTTP status
    // decides first.
    QTest::newRow("404") << Reply::NotFound << QByteArray("2099-01-01\r\n") << true << true << Outcome::Failed << false;
    QTest::newRow("slower than the timeout") << Reply::Slow << newer << true << true << Outcome::Failed << false;
    QTest::newRow("trickling answer") << Reply::Trickle << newer << true << true << Outcome::Failed << false;
    QTest::newRow("oversized") << Reply::Oversized << newer << true << true << Outcome::Failed << false;
    QTest::newRow("oversized, no length")
        << Reply::OversizedChunked << newer << true << true << Outcome::Failed << false;
    QTest::newRow("redirect loop") << Reply::RedirectLoop << QByteArray() << true << true << Outcome::Failed << false;
}

void TestUpdateCheck::check()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, body);
    QFETCH(bool, withUpdater);
    QFETCH(bool, answer);
    QFETCH(Outcome, outcome);
    QFETCH(bool, asked);

    const auto folder = programFolder(withUpdater);
    QVERIFY(folder);
    const QStringList before = listing(folder->path());
    ScriptedHttpServer server(reply, body);

    int questions = 0;
    QStringList started;
    CheckForUpdates::Seams seams;
    seams.server = server.base();
    seams.locale = kItalian;
    // Well above a local answer even on a loaded machine, well below the slow and trickling replies.
    seams.timeout = std::chrono::milliseconds(1000);
    seams.maximumBytes = 64 * 1024;
    // These functions refer to local variables. The check is declared after those variables and is
    // therefore destroyed before them.
    seams.ask = [&] {
        ++questions;
        return answer;
    };
    seams.launch = [&](const QString& program) {
        started << program;
        return true;
    };
    CheckForUpdates check(folder->path(), folder->filePath(QStringLiteral("Tarvonel")), seams);
    QSignalSpy finished(&check, &CheckForUpdates::Finished);
    check.Start();
    // The answer cannot have arrived yet, because the event loop has not run since Start(). The
    // result comes during the wait below.
    QVERIFY(check.IsRunning());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<Outcome>(), outcome);
    QVERIFY(!check.IsRunning());

    QCOMPARE(questions, asked ? 1 : 0);
    // With a missing updater the user is still asked and says yes, but the launcher must not be
    // called.
    const QStringList expectedStart =
        outcome == Outcome::UpdaterStarted ? QStringList{folder->filePath(QStringLiteral("Updater"))} : QStringList{};
    QCOMPARE(started, expectedStart);
    QVERIFY(!server.paths().isEmpty());
    QCOMPARE(server.paths().first(), QByteArray("/download/Update/Data.txt"));
    // Redirects are followed a bounded number of times; the network stack may send a request a second
    // time when the server has closed a kept-alive connection, so each hop may be counted twice.
    QVERIFY(server.paths().size() <= 2 * (1 + CheckForUpdates::Seams{}.maximumRedirects));
    QCOMPARE(check.Lab_tarvo(), QStringLiteral("10/05/24"));
    // The site's label holds the first line as sent, including a time or HTML, and not a
    // reformatted date. A body without CR is compared whole.
    if (reply == Reply::Ok)
        QCOMPARE(check.Lab_sito().toUtf8(), body.split('\r').first());
    // The descriptor lived in memory only.
    QCOMPARE(listing(folder->path()), before);
}

// One object performs one check: a second Start() is ignored both while the check runs and after
// it has finished.
void TestUpdateCheck::checkRunsOnce()
{
    const auto folder = programFolder(true);
    QVERIFY(folder);
    ScriptedHttpServer server(Reply::Ok, "2024-05-11\r\n");
    int questions = 0;
    CheckForUpdates::Seams seams;
    seams.server = server.base();
    seams.locale = kItalian;
    // Counts the question and answers no, so this test never gets as far as starting a program and
    // needs no launcher.
    seams.ask = [&] { return ++questions, false; };
    CheckForUpdates check(folder->path(), folder->filePath(QStringLiteral("Tarvonel")), seams);
    QSignalSpy finished(&check, &CheckForUpdates::Finished);
    check.Start();
    check.Start();
    QVERIFY(finished.wait(5000));
    check.Start();
    // Gives a check wrongly started by the third call time to reach the local server and show up
    // in the counts.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(server.paths().size(), 1);
    QCOMPARE(questions, 1);
}

void TestUpdateCheck::serverAddressOtherThanHttp()
{
    const auto folder = programFolder(true);
    QVERIFY(folder);
    // A file address, another protocol and a text that is no address must all end as Failed. The
    // result still arrives through the event loop, so a caller can rely on the same order as with
    // a real request.
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/", "not an address"}) {
        CheckForUpdates::Seams seams;
        seams.server = QUrl(QString::fromLatin1(address));
        seams.ask = [] { return true; };
        CheckForUpdates check(folder->path(), folder->filePath(QStringLiteral("Tarvonel")), seams);
        QSignalSpy finished(&check, &CheckForUpdates::Finished);
        check.Start();
        QCOMPARE(finished.size(), 0); // never before start() has returned
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.at(0).at(0).value<Outcome>(), Outcome::Failed);
    }
}

void TestUpdateCheck::menuCommandStartsTheUpdaterWhenPresent_data()
{
    QTest::addColumn<bool>("withUpdater");
    QTest::addColumn<bool>("launcherResult");
    QTest::addColumn<bool>("started");
    QTest::newRow("present") << true << true << true;
    QTest::newRow("present but cannot start") << true << false << false;
    // The launcher would report success here, so the expected false shows that the command looks
    // for the file before calling it.
    QTest::newRow("missing") << false << true << false;
}

void TestUpdateCheck::menuCommandStartsTheUpdaterWhenPresent()
{
    QFETCH(bool, withUpdater);
    QFETCH(bool, launcherResult);
    QFETCH(bool, started);
    const auto folder = programFolder(withUpdater);
    QVERIFY(folder);
    QStringList launched;
    const bool result = AggiornamentiExecute(folder->path(), [&](const QString& program) {
        launched << program;
        return launcherResult;
    });
    QCOMPARE(result, started);
    // The launcher gets the full path exactly once when the file exists, even if the start then
    // fails.
    QCOMPARE(launched, withUpdater ? QStringList{folder->filePath(QStringLiteral("Updater"))} : QStringList{});
}

// The question is always the Italian text, with Yes and No.
void TestUpdateCheck::updateQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestUpdateCheck::updateQuestion()
{
    QFETCH(bool, yes);
    QString text;
    QMessageBox::StandardButtons buttons;
    // Must be set up before the question is asked, because AskUpdateQuestion() returns only after
    // the box has been answered.
    test::whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Closes an unexpected dialog so that the test fails in the comparisons below instead of
        // hanging.
        if (!box) {
            modal->close();
            return;
        }
        // Text and buttons are copied while the box is open, as it may no longer exist once the
        // click has ended it.
        text = box->text();
        buttons = box->standardButtons();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QCOMPARE(AskUpdateQuestion(nullptr), yes);
    QCOMPARE(text, QStringLiteral("Attenzione: sono disponibili nuovi aggiornamenti. Aggiornare Tarvonel?"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
}

QTEST_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
