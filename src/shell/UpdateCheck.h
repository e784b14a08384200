#pragma once

#include "common/ReleaseRule.h"

#include <QDate>
#include <QLocale>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

class QWidget;

namespace tarvonel {

// The update program, beside the main program.
inline constexpr char kUpdaterName[] = "Updater";
// The question is always in Italian.
inline constexpr char kUpdateQuestion[] = "Attenzione: sono disponibili nuovi aggiornamenti. Aggiornare Tarvonel?";

// Starts a program detached, with no arguments and no shell; true when it started.
using UpdaterLauncher = std::function<bool(const QString& program)>;
bool StartDetachedProgram(const QString& program);

// `TFrmMain.AggiornamentiExecute`: starts the update program of the program folder when its file
// exists; nothing happens (and nothing is shown) when it does not. True when it was started.
bool AggiornamentiExecute(const QString& programDir, const UpdaterLauncher& launch = {});

// The Yes/No question of the update check, over parent; true for Yes.
bool AskUpdateQuestion(QWidget* parent);

// `TFrmMain.CheckForUpdates`: fetches the release descriptor in memory (transfer timeout, size cap,
// bounded redirects, nothing written to disk), compares its first line with the day of the program's
// file and, when the release is newer and the user agrees, starts the update program. Every failure
// ends the check silently.
class CheckForUpdates : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Failed,    // no answer, an HTTP error, a timeout, an oversized answer
        NoRelease, // the first line names no day
        NotNewer,
        Declined,
        UpdaterMissing, // the user agreed but the update program is not there
        UpdaterStarted,
        UpdaterFailed, // the update program is there but could not be started
    };
    Q_ENUM(Outcome)

    struct Seams
    {
        QUrl server = DefaultServer();
        std::function<bool()> ask; // default: AskUpdateQuestion(nullptr)
        UpdaterLauncher launch;    // default: StartDetachedProgram
        QLocale locale = QLocale::system();
        std::chrono::milliseconds timeout{15000};
        qint64 maximumBytes = 256 * 1024;
        int maximumRedirects = 5;
    };

    static QUrl DefaultServer();

    // programDir holds the update program; executablePath is the running program, whose file date
    // is the program's day.
    CheckForUpdates(QString programDir, QString executablePath, Seams seams, QObject* parent = nullptr);
    ~CheckForUpdates() override;

    // Starts the check; a check that has started once does nothing more.
    void Start();
    bool IsRunning() const { return m_reply != nullptr; }

    // The hidden labels: the program's day as a short date, and the descriptor's first line.
    const QString& Lab_tarvo() const { return m_labTarvo; }
    const QString& Lab_sito() const { return m_labSito; }

signals:
    void Finished(tarvonel::CheckForUpdates::Outcome outcome);

private:
    void OnReadyRead();
    void OnFinished();
    void Conclude(Outcome outcome);

    QString m_programDir;
    QString m_executablePath;
    Seams m_seams;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_started = false;
    bool m_oversized = false;
    QString m_labTarvo = QStringLiteral("00/00/0000");
    QString m_labSito = QStringLiteral("00/00/0000");
};

} // namespace tarvonel
