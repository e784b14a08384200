#pragma once

#include "updater/core/UpdateCore.h"
#include "updater/program/MainProgramStop.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarvonel::update {

// The window's texts, fixed Italian literals.
namespace texts {
inline constexpr char kCaption[] = "Tarvonel Updater...";
inline constexpr char kTitle[] = "Aggiornamenti automatici";
inline constexpr char kConnected[] = "Connesso";
inline constexpr char kNotConnected[] = "Non connesso";
inline constexpr char kNotesLabel[] = "Descrizione aggiornamenti:";
inline constexpr char kNoRelease[] = "NON SONO DISPONIBILI NUOVI AGGIORNAMENTI";
inline constexpr char kRelease[] = "SONO DISPONIBILI NUOVI AGGIORNAMENTI";
inline constexpr char kDone[] = "PROCEDURA COMPLETATA";
inline constexpr char kClose[] = "&Chiudi";
inline constexpr char kUpdate[] = "&Aggiorna";
inline constexpr char kCancel[] = "&Annulla";
inline constexpr char kPercent[] = "Percentuale aggiornamento: ";
inline constexpr char kDownloading[] = "DOWNLOAD E VERIFICA DELL'AGGIORNAMENTO IN CORSO...";
inline constexpr char kStopping[] = "CHIUSURA DI TARVONEL IN CORSO...";
inline constexpr char kBusy[] = "TARVONEL È OCCUPATO: CHIUDERE LA FINESTRA APERTA IN TARVONEL PER CONTINUARE";
inline constexpr char kInstalling[] = "INSTALLAZIONE IN CORSO...";
inline constexpr char kRefused[] = "AGGIORNAMENTO ANNULLATO: TARVONEL È RIMASTO APERTO";
inline constexpr char kNotStopped[] = "AGGIORNAMENTO ANNULLATO: TARVONEL NON È STATO CHIUSO";
inline constexpr char kHungQuestion[] =
    "Tarvonel non risponde. Terminarlo per continuare l'aggiornamento? Le modifiche non salvate andranno perse.";
} // namespace texts

// What the window takes from the world; tests replace each.
struct UpdaterSeams
{
    Endpoints endpoints;                        // default: the update server of the build settings
    std::optional<PublicKey> key;               // default: the release key of the build settings
    MainProgramStop::Seams stop;                // askToKill default: a Yes/No question over the window
    std::function<bool(const QString&)> launch; // starts the main program; default: detached, no arguments
    QLocale locale = QLocale::system();
    FileOps* fileOps = nullptr; // default: the system's
    // The status of an unfinished install that the start could not roll back: it is shown and
    // nothing is fetched or offered, so nothing is installed over it.
    QString startFailure;
};

// The update program's window `TFrmMain` (unit Main): the connection indicator, the notes, the status
// line, the progress and the one button that closes or updates.
class TFrmMain : public QWidget
{
    Q_OBJECT

public:
    // The window's state, as the fields of the window hold it.
    struct State
    {
        QString Lab_name;                              // the main program's path
        QString Lab_exe = QStringLiteral("00/00/000"); // its file day as a short date
        QString Lab_sito;                              // line 1 of the release descriptor
        QString Lab_ag = QStringLiteral("0");          // "1" while a release is offered
        QString lcan = QStringLiteral("0");            // "1" while an update is being installed
    };

    explicit TFrmMain(QString appFolder, UpdaterSeams seams = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    const State& CurrentState() const { return m_state; }
    const QString& AppFolder() const { return m_appFolder; }
    bool Connected() const { return m_connected; }

    // Reads the release descriptor and offers the release when it is newer; the connection indicator
    // follows whether the server answered.
    void ReadReleaseDescriptor();
    // The button: closes without an offer, updates with one.
    void Sb_procClick();
    // The stop of the main program is cancelled (its cancel button).
    void Sb_annullaClick();

signals:
    // The procedure of "&Aggiorna" has ended, however it ended.
    void ProcedureEnded(bool installed);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ShowConnection(bool online);
    void DownloadProgress(qint64 done, qint64 total);
    void StopMainProgram();
    void OnStopFinished(MainProgramStop::Outcome outcome);
    void InstallUpdate();
    // The end of every procedure: the main program is started again, closing is allowed again.
    void EndProcedure(const QString& status, bool installed);
    void StartMainProgram();

    QString m_appFolder;
    UpdaterSeams m_seams;
    State m_state;
    std::optional<InstalledProgram> m_installed;
    ReleaseOffer m_offer;
    VerifiedRelease m_release;
    bool m_connected = false;
    bool m_shownOnce = false;
    bool m_cancelRequested = false;
    MainProgramStop* m_stop = nullptr;

    QLabel* m_image1 = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_image2 = nullptr;
    QLabel* m_image3 = nullptr;
    QLabel* m_label5 = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QLabel* m_labSpia = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_sbProc = nullptr;
    QPushButton* m_sbAnnulla = nullptr;
};

} // namespace tarvonel::update
