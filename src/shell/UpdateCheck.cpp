/*
 * Runs one update check per object, from download to starting the update program. Start validates
 * the server address and sends the request; the reply's signals gather the body under a size cap,
 * and OnFinished judges it. Each way a started check ends goes through Conclude, except when the
 * object is destroyed first. The reply pointer doubles as the running flag, so it is cleared
 * before the outcome is worked out.
 */
#include "UpdateCheck.h"

#include "common/NetworkRequest.h"
#include "platform/Settings.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

namespace tarvonel {

bool StartDetachedProgram(const QString& program)
{
    return QProcess::startDetached(program, {});
}

bool AggiornamentiExecute(const QString& programDir, const UpdaterLauncher& launch)
{
    const QString updater = QDir(programDir).filePath(QString::fromLatin1(kUpdaterName));
    if (!QFileInfo(updater).isFile())
        return false;
    return launch ? launch(updater) : StartDetachedProgram(updater);
}

bool AskUpdateQuestion(QWidget* parent)
{
    return QtMessageBoxPresenter(parent).ask(MessageType::Question, messageCaption(MessageType::Question),
                                             QString::fromUtf8(kUpdateQuestion));
}

QUrl CheckForUpdates::DefaultServer()
{
    return QUrl(QString::fromLatin1(settings::kUpdateServer));
}

CheckForUpdates::CheckForUpdates(QString programDir, QString executablePath, Seams seams, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_executablePath(std::move(executablePath)),
      m_seams(std::move(seams)), m_network(new QNetworkAccessManager(this))
{
}

CheckForUpdates::~CheckForUpdates()
{
    // Disconnecting comes first because abort emits finished at once, which would call OnFinished
    // on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void CheckForUpdates::Start()
{
    if (m_started)
        return;
    m_started = true;

    const QDate programDay = QFileInfo(m_executablePath).lastModified().date();
    if (programDay.isValid())
        m_labTarvo = m_seams.locale.toString(programDay, QLocale::ShortFormat);

    const QUrl url = m_seams.server;
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        // The result always arrives after start() has returned.
        QTimer::singleShot(0, this, [this] { Conclude(Outcome::Failed); });
        return;
    }
    const QNetworkRequest request =
        makeDownloadRequest(serverFileUrl(url, kReleaseDescriptorPath), m_seams.timeout, m_seams.maximumRedirects);

    m_reply = m_network->get(request);
    // The one byte above the cap tells an answer that just fits from one that is too long: with
    // the default cap of 262144 bytes, up to 262145 are buffered.
    m_reply->setReadBufferSize(m_seams.maximumBytes + 1);
    // The transfer timeout counts from the last byte received; an answer that trickles in is ended by
    // the same time counted from the start.
    QTimer::singleShot(m_seams.timeout, m_reply, [reply = m_reply.data()] { reply->abort(); });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect's own body does not count; the answer's announced length does.
        if (status == 200 && length.isValid() && length.toLongLong() > m_seams.maximumBytes) {
            m_oversized = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &CheckForUpdates::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CheckForUpdates::OnFinished);
}

void CheckForUpdates::OnReadyRead()
{
    // After an abort the reply is closed, so the call from OnFinished must not read from it.
    if (!m_reply || m_oversized || !m_reply->isOpen())
        return;
    // Asks for no more than the room left plus one byte. With 262144 bytes held under the default
    // cap, one more byte is requested, and getting it proves the overflow.
    m_body += m_reply->read(m_seams.maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_seams.maximumBytes) {
        m_oversized = true;
        m_reply->abort();
    }
}

void CheckForUpdates::OnFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Deletion is deferred because this runs inside a signal of the reply itself.
    reply->deleteLater();
    // Takes the bytes still buffered; this must precede clearing m_reply, which OnReadyRead reads
    // from.
    OnReadyRead();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_oversized || reply->error() != QNetworkReply::NoError || status != 200) {
        m_body.clear();
        Conclude(Outcome::Failed);
        return;
    }

    m_labSito = readReleaseDescriptor(m_body).firstLine;
    m_body.clear();
    // The file date is read afresh, so the comparison does not depend on the label text set in
    // Start.
    const QDate programDay = QFileInfo(m_executablePath).lastModified().date();
    if (!programDay.isValid()) {
        Conclude(Outcome::Failed);
        return;
    }
    if (!releaseDay(m_labSito, m_seams.locale)) {
        Conclude(Outcome::NoRelease);
        return;
    }
    if (!isNewerRelease(m_labSito, programDay, m_seams.locale)) {
        Conclude(Outcome::NotNewer);
        return;
    }

    // The question runs an event loop of its own, in which this object may be destroyed.
    QPointer<CheckForUpdates> self(this);
    const bool agreed = m_seams.ask ? m_seams.ask() : AskUpdateQuestion(nullptr);
    if (!self)
        return;
    if (!agreed) {
        Conclude(Outcome::Declined);
        return;
    }
    // Checked here as well because AggiornamentiExecute returns false both for a missing file and
    // for a failed start, and the two have separate outcomes.
    const QString updater = QDir(m_programDir).filePath(QString::fromLatin1(kUpdaterName));
    if (!QFileInfo(updater).isFile()) {
        Conclude(Outcome::UpdaterMissing);
        return;
    }
    Conclude(AggiornamentiExecute(m_programDir, m_seams.launch) ? Outcome::UpdaterStarted : Outcome::UpdaterFailed);
}

void CheckForUpdates::Conclude(Outcome outcome)
{
    // A receiver may destroy this object, so callers touch no member after this call.
    emit Finished(outcome);
}

} // namespace tarvonel
