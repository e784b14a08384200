/*
 * Runs requests built by makeDownloadRequest against small HTTP servers inside the test process,
 * to pin down how redirects and encoded bodies are treated. RecordingServer plays back answers
 * prepared with answer() and keeps the heads it received; fetch() performs one download and hands
 * back body and error. Client and servers share one thread, so a server gets work done only while
 * fetch() runs its event loop. A test therefore sets the answers before fetch() and looks at the
 * recorded heads after it.
 */
#include "common/NetworkRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace tarvonel;
using namespace std::chrono_literals;

namespace {

// A server on a loopback address that records each request's head and gives request i the answer i
// (the last one for every request after).
class RecordingServer : public QObject
{
public:
    // The answers may come later, as in redirects(), where the Location header needs a port known
    // only once the server listens. They must be in place before the first request arrives.
    explicit RecordingServer(const QHostAddress& address, QList<QByteArray> given = {}) : answers(std::move(given))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A head can arrive in several pieces, so the bytes are gathered per socket
                    // until the blank line that ends it.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    heads << m_pending.take(socket);
                    // The head is already counted here, so the first request gives min(1, 2) - 1 =
                    // 0 and a third one with two answers gives min(3, 2) - 1 = 1, the last answer
                    // again.
                    socket->write(answers[std::min<qsizetype>(heads.size(), answers.size()) - 1]);
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one; port() stays 0 if listening fails.
        m_server.listen(address);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const char* path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(port()).arg(path);
    }
    QList<QByteArray> heads;
    QList<QByteArray> answers;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// The headers must be empty or end in CR LF, because Content-Length is appended directly to them.
QByteArray answer(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The reply's body and error once it has finished.
std::pair<QByteArray, QNetworkReply::NetworkError> fetch(const QUrl& url)
{
    // Declared before the reply, so that the reply is destroyed first.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(makeDownloadRequest(url, 5000ms)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait even if the reply never finishes; it is longer than the 5000 ms given to the
    // request.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->readAll(), reply->error()};
}

} // namespace

class TestNetworkRequest : public QObject
{
    Q_OBJECT

private slots:
    void redirects_data()
    {
        QTest::addColumn<QString>("otherHost"); // "": the redirect stays on the first server
        QTest::newRow("same server") << "";
        QTest::newRow("another port") << "127.0.0.1";
        QTest::newRow("another address") << "127.0.0.2";
    }

    // A redirect is followed only on the server asked; another server never sees a request.
    void redirects()
    {
        QFETCH(QString, otherHost);
        // It listens in the same-server case too, where it must also stay without a request.
        RecordingServer other(QHostAddress(otherHost.isEmpty() ? QStringLiteral("127.0.0.1") : otherHost),
                              {answer("200 OK", {}, "altrove")});
        QVERIFY(other.port() != 0);
        RecordingServer first(QHostAddress::LocalHost);
        const QString target = otherHost.isEmpty() ? first.url("/b") : other.url("/b");
        first.answers = {answer("302 Found", "Location: " + target.toUtf8() + "\r\n", {}), answer("200 OK", {}, "qui")};
        const auto [body, error] = fetch(QUrl(first.url("/Data.txt")));
        if (otherHost.isEmpty()) {
            QCOMPARE(error, QNetworkReply::NoError);
            QCOMPARE(body, QByteArray("qui"));
            QCOMPARE(first.heads.size(), 2);
        } else {
            // Only the failure matters here, not which error the library reports.
            QVERIFY(error != QNetworkReply::NoError);
            QCOMPARE(first.heads.size(), 1);
        }
        QCOMPARE(other.heads.size(), 0);
    }

    // The request asks for no encoding, and an encoded answer reaches the caller as its raw bytes.
    void noContentDecoding()
    {
        const QByteArray gzip = QByteArray::fromHex("1f8b08000000000000ff4bcc4949cd2f060071da0c6505000000");
        RecordingServer server(QHostAddress::LocalHost, {answer("200 OK", "Content-Encoding: gzip\r\n", gzip)});
        const auto [body, error] = fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/Data.txt").arg(server.port())));
        QCOMPARE(error, QNetworkReply::NoError);
        QCOMPARE(body, gzip);
        QCOMPARE(server.heads.size(), 1);
        // The line ends on both sides make this match a whole header line, and lower case makes it
        // independent of how the header name is written.
        QVERIFY2(server.heads[0].toLower().contains("\r\naccept-encoding: identity\r\n"), server.heads[0].constData());
    }
};

QTEST_GUILESS_MAIN(TestNetworkRequest)
#include "TestNetworkRequest.moc"
