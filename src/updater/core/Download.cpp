/*
 * Fetches one URL into memory and turns what went wrong into a single Failure value.
 * downloadCapped starts the request and waits in a local event loop, while handlers watch size,
 * encoding, redirects, time and cancellation. A handler that objects sets its flag and aborts the
 * reply; the abort finishes the reply, which ends the loop. The flags are then ranked into one
 * result, and a failed download returns no body.
 */
#include "updater/core/Detail.h"

#include "common/NetworkRequest.h"
#include "platform/Cp1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace tarvonel::update::detail {

namespace {

// Fills in the default port, so that an https address without a port equals one that names 443.
int portOf(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isSameServer(const QUrl& request, const QUrl& target)
{
    // Comparing the schemes also refuses a step from https down to http.
    return isAllowedServer(target) && target.scheme() == request.scheme() &&
           cp1252::equalWithoutCase(target.host(), request.host()) && portOf(target) == portOf(request);
}

bool isIdentityEncoded(const QNetworkReply& reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return encoding.isEmpty() || encoding == "identity";
}

} // namespace

Download downloadCapped(const QUrl& url, std::chrono::milliseconds timeout, Deadline whole, qint64 cap,
                        const std::function<void(QByteArrayView)>& onChunk, const Cancelled& cancelled)
{
    Download result;
    if (!isAllowedServer(url)) {
        result.failure = Failure::BadServer;
        return result;
    }

    QNetworkAccessManager network;
    QNetworkRequest request = makeDownloadRequest(url, timeout);
    // Each redirect is checked against the server asked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Without an Accept-Encoding of its own the request would offer gzip and Qt would decode the answer
    // by itself, so that the cap counted decoded bytes.
    request.setRawHeader("Accept-Encoding", "identity");

    QEventLoop loop;
    QPointer<QNetworkReply> reply = network.get(request);
    // Room for cap + 1 bytes lets an excess of one byte show, while 1 MiB bounds what Qt buffers
    // for larger caps.
    reply->setReadBufferSize(qMin<qint64>(cap + 1, 1 << 20));
    bool oversized = false;
    bool timedOut = false;
    bool wasCancelled = false;
    bool foreignRedirect = false;
    bool encoded = false;

    const auto take = [&] {
        // The body of an error answer is neither kept nor counted.
        if (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            reply->readAll();
            return;
        }
        if (reply && !isIdentityEncoded(*reply)) {
            encoded = true;
            reply->abort();
            return;
        }
        while (reply && !oversized && reply->bytesAvailable() > 0) {
            // Reads at most one byte past the cap. With a cap of 100, 90 bytes held and 50
            // waiting, it takes 11, reaches 101 and stops; exactly 100 bytes pass. The chunk that
            // crosses the cap is not given to onChunk.
            const QByteArray chunk = reply->read(qMin<qint64>(reply->bytesAvailable(), cap + 1 - result.body.size()));
            if (chunk.isEmpty())
                break;
            result.body += chunk;
            if (result.body.size() > cap) {
                oversized = true;
                reply->abort();
                return;
            }
            if (onChunk)
                onChunk(chunk);
        }
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Checked ahead of the length, so that a large error page ends as NotFound and not as
        // Oversized.
        if (status != 200)
            return;
        if (!isIdentityEncoded(*reply)) {
            encoded = true;
            // Refuses an announced excess before the body is read; without a usable length the
            // count in take decides.
            reply->abort();
        } else if (length.isValid() && length.toLongLong() > cap) {
            oversized = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        // Compared with the URL first asked for, not with the previous hop, so a chain of
        // redirects cannot drift away.
        if (isSameServer(url, url.resolved(target))) {
            emit reply->redirectAllowed();
            return;
        }
        foreignRedirect = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        if (reply)
            reply->abort();
    });
    // With Deadline::Silence this timer never starts, and the timeout given to makeDownloadRequest
    // is the one in force.
    if (whole == Deadline::Whole)
        deadline.start(timeout);
    QTimer poll;
    if (cancelled) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // Once cancelled() has returned true it is not asked again.
            if (!wasCancelled && cancelled()) {
                wasCancelled = true;
                if (reply)
                    reply->abort();
            }
        });
        poll.start(50);
    }

    // A reply that has already finished would not emit finished again, and the loop would never
    // end.
    if (reply && !reply->isFinished())
        loop.exec();
    deadline.stop();
    poll.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Collects bytes still unread at the end. This may yet set oversized or encoded, so it has to
    // come before the ranking.
    if (!oversized && !encoded && !foreignRedirect && reply->error() == QNetworkReply::NoError && status == 200)
        take();
    // The flags come first because an abort of our own also reports OperationCanceledError, which
    // would otherwise read as TimedOut. The status is tested before the general error since Qt
    // reports an error for a 404 too; a status of 0 means no HTTP answer arrived.
    if (foreignRedirect)
        result.failure = Failure::BadServer;
    else if (encoded)
        result.failure = Failure::BadAnswer;
    else if (oversized)
        result.failure = Failure::Oversized;
    else if (wasCancelled)
        result.failure = Failure::Cancelled;
    else if (timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
             reply->error() == QNetworkReply::TimeoutError)
        result.failure = Failure::TimedOut;
    else if (status != 0 && status != 200)
        result.failure = Failure::NotFound;
    else if (reply->error() != QNetworkReply::NoError)
        result.failure = Failure::Unreachable;
    else if (status != 200)
        result.failure = Failure::NotFound;
    // Chunks already passed to onChunk are not taken back, so its receiver must wait for the
    // result before relying on them.
    if (result.failure != Failure::None)
        result.body.clear();
    // The handlers hold references to locals of this function, so the reply is cut off from them
    // and deleted while those still exist.
    reply->disconnect();
    delete reply;
    return result;
}

} // namespace tarvonel::update::detail
