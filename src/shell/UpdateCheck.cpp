#include "UpdateCheck.h"

#include "platform/Cp1252.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <string_view>

namespace tarvonel {

namespace {

bool isTime(const QString& text, const QLocale& locale)
{
    for (const QString& format : {locale.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm"),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H.mm"), QStringLiteral("H.mm.ss")}) {
        if (locale.toTime(text, format).isValid())
            return true;
    }
    return QTime::fromString(text, Qt::ISODate).isValid();
}

std::optional<QDate> isoDay(const QString& text, const QLocale& locale)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](.+))?$"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    if (match.hasCaptured(2) && !isTime(match.captured(2), locale))
        return std::nullopt;
    return day;
}

std::optional<QDate> localeDay(const QString& text, const QLocale& locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QStringList formats{shortFormat};
    const bool twoDigitYear = !shortFormat.contains(QLatin1String("yyyy")) && shortFormat.contains(QLatin1String("yy"));
    if (twoDigitYear) {
        QString fourDigits = shortFormat;
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        formats << fourDigits;
    }
    for (const QString& format : formats) {
        // A two-digit year is of this century: Qt reads it as 19yy.
        const auto fixCentury = [&](QDate day) {
            return format == shortFormat && twoDigitYear && day.year() < 2000 ? day.addYears(100) : day;
        };
        if (const QDate day = locale.toDate(text, format); day.isValid())
            return fixCentury(day);
        // Or the date, a blank and a time; the date format may hold blanks of its own.
        for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
             blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
            const QDate day = locale.toDate(text.left(blank), format);
            if (day.isValid() && isTime(text.mid(blank + 1).trimmed(), locale))
                return fixCentury(day);
        }
    }
    return std::nullopt;
}

QByteArray firstLineOf(const QByteArray& body)
{
    qsizetype end = body.size();
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\n' || body[i] == '\r') {
            end = i;
            break;
        }
    }
    QByteArray line = body.left(end);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return line;
}

} // namespace

std::optional<QDate> releaseDay(const QString& firstLine, const QLocale& locale)
{
    const QString text = firstLine.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto day = isoDay(text, locale))
        return day;
    return localeDay(text, locale);
}

bool isNewerRelease(const QString& firstLine, const QDate& programDay, const QLocale& locale)
{
    const std::optional<QDate> day = releaseDay(firstLine, locale);
    return day && programDay.isValid() && *day > programDay;
}

bool startDetachedProgram(const QString& program)
{
    return QProcess::startDetached(program, {});
}

bool AggiornamentiExecute(const QString& programDir, const UpdaterLauncher& launch)
{
    const QString updater = QDir(programDir).filePath(QString::fromLatin1(kUpdaterName));
    if (!QFileInfo(updater).isFile())
        return false;
    return launch ? launch(updater) : startDetachedProgram(updater);
}

bool askUpdateQuestion(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QString::fromUtf8(kUpdateQuestion), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QUrl CheckForUpdates::defaultServer()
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
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void CheckForUpdates::start()
{
    if (m_started)
        return;
    m_started = true;

    const QDate programDay = QFileInfo(m_executablePath).lastModified().date();
    if (programDay.isValid())
        m_labTarvo = m_seams.locale.toString(programDay, QLocale::ShortFormat);

    QUrl url = m_seams.server;
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        // The result always arrives after start() has returned.
        QTimer::singleShot(0, this, [this] { conclude(Outcome::Failed); });
        return;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1String(kReleaseDescriptorPath));
    url.setQuery(QString());
    url.setFragment(QString());

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_seams.timeout.count()));
    request.setMaximumRedirectsAllowed(m_seams.maximumRedirects);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarvonel/3.0"));

    m_reply = m_network->get(request);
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
    connect(m_reply, &QNetworkReply::readyRead, this, &CheckForUpdates::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CheckForUpdates::onFinished);
}

void CheckForUpdates::onReadyRead()
{
    if (!m_reply || m_oversized || !m_reply->isOpen())
        return;
    m_body += m_reply->read(m_seams.maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_seams.maximumBytes) {
        m_oversized = true;
        m_reply->abort();
    }
}

void CheckForUpdates::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    onReadyRead();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_oversized || reply->error() != QNetworkReply::NoError || status != 200) {
        m_body.clear();
        conclude(Outcome::Failed);
        return;
    }

    const QByteArray line = firstLineOf(m_body);
    m_body.clear();
    m_labSito = cp1252::toUnicode(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    const QDate programDay = QFileInfo(m_executablePath).lastModified().date();
    if (!programDay.isValid()) {
        conclude(Outcome::Failed);
        return;
    }
    if (!releaseDay(m_labSito, m_seams.locale)) {
        conclude(Outcome::NoRelease);
        return;
    }
    if (!isNewerRelease(m_labSito, programDay, m_seams.locale)) {
        conclude(Outcome::NotNewer);
        return;
    }

    // The question runs an event loop of its own, in which this object may be destroyed.
    QPointer<CheckForUpdates> self(this);
    const bool agreed = m_seams.ask ? m_seams.ask() : askUpdateQuestion(nullptr);
    if (!self)
        return;
    if (!agreed) {
        conclude(Outcome::Declined);
        return;
    }
    const QString updater = QDir(m_programDir).filePath(QString::fromLatin1(kUpdaterName));
    if (!QFileInfo(updater).isFile()) {
        conclude(Outcome::UpdaterMissing);
        return;
    }
    conclude(AggiornamentiExecute(m_programDir, m_seams.launch) ? Outcome::UpdaterStarted : Outcome::UpdaterFailed);
}

void CheckForUpdates::conclude(Outcome outcome)
{
    emit finished(outcome);
}

} // namespace tarvonel
