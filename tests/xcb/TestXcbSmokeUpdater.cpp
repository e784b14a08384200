// The update program's window on a real X server (the xcb platform, under Xvfb), a program apart from
// the main one as the two programs are: offering a release read from a local server, and with no
// server to reach. Each is read back from the server, saved, and refused when it is one flat colour.
#include "XcbLooker.h"
#include "updater/program/Main.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvonel::testing;
using namespace tarvonel::update;

namespace {

// The adjacent literals join at compile time, so TARVONEL_TEST_DATA must be defined as a string
// literal by the build.
const QString kRelease = QStringLiteral(TARVONEL_TEST_DATA "/updater/releases/valid");

// A file that cannot be opened reads as empty, and answer() turns an empty body into a 404.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every request on 127.0.0.1 with the release fixture's file of the request's last path step.
class ReleaseServer : public QObject
{
public:
    ReleaseServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
        // No port is given, so the system picks a free one and base() reads it back; parallel runs
        // do not collide.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    void answer(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line is the path: "GET /a/b.txt HTTP/1.1" gives
        // "/a/b.txt", of which only "b.txt" is looked up in the release folder.
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        request.clear();
        const QByteArray body = readFile(kRelease + QLatin1Char('/') + QString::fromLatin1(path.split('/').last()));
        socket->write((body.isEmpty() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                      QByteArray("\r\nContent-Length: ") + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closing waits until the written bytes are sent; the disconnected signal then deletes the
        // socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// A program folder of release 5 whose main program is dated before the offered release.
bool makeInstallation(const QTemporaryDir& folder)
{
    QFile program(folder.filePath(QStringLiteral("Tarvonel")));
    QFile record(folder.filePath(QStringLiteral("Tarvonel.release")));
    if (!program.open(QIODevice::WriteOnly) || program.write("#!/bin/sh\n") <= 0 ||
        !record.open(QIODevice::WriteOnly) || record.write("5\n") != 2)
        return false;
    // Closed before the date is set, because a buffered write flushed later would move the
    // modification time to now.
    program.close();
    const time_t day = static_cast<time_t>(QDateTime(QDate(2025, 3, 1), QTime(12, 0)).toSecsSinceEpoch());
    const struct timespec times[2] = {{day, 0}, {day, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(program.fileName()).constData(), times, 0) == 0;
}

} // namespace

class TestXcbSmokeUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void windowPaints_data()
    {
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<QString>("indicator");
        QTest::newRow("updater-offered") << true << "Connesso";
        QTest::newRow("updater-offline") << false << "Non connesso";
    }

    void windowPaints()
    {
        QFETCH(bool, serverAnswers);
        QFETCH(QString, indicator);
        QTemporaryDir folder;
        QVERIFY(makeInstallation(folder));
        ReleaseServer server;
        // Listening for a moment reserves a free port number; once closed, connections to it are
        // refused, which plays the offline case.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        UpdaterSeams seams;
        seams.endpoints.base =
            serverAnswers ? server.base() : QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        // Closed only after the address is built, since serverPort() returns 0 when the server is
        // not listening.
        closed.close();
        // Shorter than the 15 seconds waited for the label below, so a request that times out can
        // still be reported there.
        seams.endpoints.timeout = std::chrono::milliseconds(10000);
        seams.stop.askToKill = [] { return false; };
        // Reports success without starting anything.
        seams.launch = [](const QString&) { return true; };
        // Fixed so that the Italian indicator texts of the rows do not depend on the machine's
        // locale.
        seams.locale = QLocale(QLocale::Italian, QLocale::Italy);
        TFrmMain window(folder.path(), std::move(seams));
        window.show();
        auto* connection = window.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(connection);
        // The wait runs the event loop, which ReleaseServer needs in order to answer, as it lives
        // on this same thread.
        QTRY_VERIFY_WITH_TIMEOUT(!connection->text().isEmpty(), 15000);
        QCOMPARE(connection->text(), indicator);

        Looker looker;
        // The row's tag names the look, keeping the two rows apart.
        looker.look(&window, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(looker.faults().isEmpty(), qPrintable(looker.faults().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestXcbSmokeUpdater)
#include "TestXcbSmokeUpdater.moc"
