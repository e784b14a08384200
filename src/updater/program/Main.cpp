#include "Main.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvonel::update {

namespace {

constexpr int kClientWidth = 531;
constexpr int kClientHeight = 288;

// The texts hold letters such as È, which take two bytes in UTF-8; read as Latin-1 each would show
// as two characters.
QString literal(const char* text)
{
    return QString::fromUtf8(text);
}

QLabel* pictureLabel(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap, int size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// Changes a copy of the memo's palette, so its other colours stay. The background tells the state:
// grey while nothing is offered, black once a release is.
void setMemoColours(QPlainTextEdit* memo, const QColor& base)
{
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00)); // lime
    memo->setPalette(palette);
}

} // namespace

TFrmMain::TFrmMain(QString appFolder, UpdaterSeams seams, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_appFolder(std::move(appFolder)), m_seams(std::move(seams))
{
    if (m_seams.endpoints.base.isEmpty())
        m_seams.endpoints.base = QUrl(QString::fromLatin1(settings::kUpdateServer));
    if (!m_seams.key)
        m_seams.key = releasePublicKey();
    if (!m_seams.stop.askToKill) {
        m_seams.stop.askToKill = [this] {
            QMessageBox box(QMessageBox::Question, literal(texts::kCaption), literal(texts::kHungQuestion),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setTextFormat(Qt::PlainText);
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        };
    }
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::FormCreate()
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(literal(texts::kCaption));

    auto* layout = new QVBoxLayout(this);

    // The band: picture, title, connection indicator.
    auto* band = new QHBoxLayout;
    m_image1 = pictureLabel(this, "Image1", QStyle::SP_BrowserReload, 32);
    band->addWidget(m_image1);
    m_label4 = new QLabel(literal(texts::kTitle), this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    QFont titleFont = m_label4->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_label4->setFont(titleFont);
    band->addWidget(m_label4);
    band->addStretch(1);
    m_image3 = pictureLabel(this, "Image3", QStyle::SP_DriveNetIcon, 16);
    m_image2 = pictureLabel(this, "Image2", QStyle::SP_MessageBoxWarning, 16);
    band->addWidget(m_image3);
    band->addWidget(m_image2);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    band->addWidget(m_label1);
    layout->addLayout(band);

    m_label5 = new QLabel(literal(texts::kNotesLabel), this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    layout->addWidget(m_label5);
    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    m_memo1->setFocusPolicy(Qt::NoFocus);
    m_memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    setMemoColours(m_memo1, QColor(0xC0, 0xC0, 0xC0));
    m_memo1->setMinimumHeight(m_memo1->fontMetrics().lineSpacing() * 5);
    layout->addWidget(m_memo1, 1);

    m_labSpia = new QLabel(this);
    m_labSpia->setObjectName(QStringLiteral("Lab_spia"));
    m_labSpia->setAlignment(Qt::AlignCenter);
    m_labSpia->setTextFormat(Qt::PlainText);
    m_labSpia->setWordWrap(true);
    layout->addWidget(m_labSpia);

    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    layout->addWidget(m_progressBar1);

    auto* bottom = new QHBoxLayout;
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    bottom->addWidget(m_label2, 1);
    m_sbAnnulla = new QPushButton(literal(texts::kCancel), this);
    m_sbAnnulla->setObjectName(QStringLiteral("Sb_annulla"));
    m_sbAnnulla->hide();
    bottom->addWidget(m_sbAnnulla);
    m_sbProc = new QPushButton(literal(texts::kClose), this);
    m_sbProc->setObjectName(QStringLiteral("Sb_proc"));
    bottom->addWidget(m_sbProc);
    layout->addLayout(bottom);

    connect(m_sbProc, &QPushButton::clicked, this, &TFrmMain::Sb_procClick);
    connect(m_sbAnnulla, &QPushButton::clicked, this, &TFrmMain::Sb_annullaClick);

    ShowConnection(false);
    m_label1->setText(QString()); // nothing is known before the first request
    m_image2->hide();

    // The designed client area, larger only when the texts need it; the size then stays.
    const QSize needed = minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight));
    setFixedSize(needed);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the window is hidden and shown; the flag keeps the
    // descriptor from being fetched a second time.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // After the window is painted: the request runs a local event loop.
    QTimer::singleShot(0, this, &TFrmMain::ReadReleaseDescriptor);
}

void TFrmMain::ShowConnection(bool online)
{
    m_connected = online;
    m_label1->setText(literal(online ? texts::kConnected : texts::kNotConnected));
    m_image2->setVisible(!online);
    m_image3->setVisible(online);
}

void TFrmMain::ReadReleaseDescriptor()
{
    setMemoColours(m_memo1, QColor(0xC0, 0xC0, 0xC0));
    m_labSpia->setText(literal(texts::kNoRelease));
    m_sbProc->setText(literal(texts::kClose));
    m_state.Lab_ag = QStringLiteral("0");
    if (!m_seams.startFailure.isEmpty()) {
        ShowConnection(false);
        m_labSpia->setText(m_seams.startFailure);
        return;
    }

    QPointer<TFrmMain> self(this);
    m_installed = readInstalledProgram(m_appFolder);
    if (!m_installed) {
        // No main program here: nothing can be offered, but the indicator says what the server did.
        const ReleaseOffer probe = fetchOffer(m_seams.endpoints, InstalledProgram{m_appFolder, 0, {}}, m_seams.locale);
        if (self)
            ShowConnection(probe.reached);
        return;
    }
    m_state.Lab_name = QDir(m_appFolder).filePath(QString::fromLatin1(kMainProgramName));
    if (m_installed->programDay.isValid())
        m_state.Lab_exe = m_seams.locale.toString(m_installed->programDay, QLocale::ShortFormat);

    const ReleaseOffer offer = fetchOffer(m_seams.endpoints, *m_installed, m_seams.locale);
    if (!self)
        return;
    m_offer = offer;
    ShowConnection(offer.reached);
    if (!offer.reached) {
        // Offline: the status line stays empty and the button closes.
        m_labSpia->clear();
        return;
    }
    m_state.Lab_sito = offer.firstLine;
    if (!offer.offered)
        return;
    m_labSpia->setText(literal(texts::kRelease));
    m_memo1->setPlainText(offer.notes);
    m_state.Lab_ag = QStringLiteral("1");
    m_sbProc->setText(literal(texts::kUpdate));
    setMemoColours(m_memo1, Qt::black);
}

void TFrmMain::Sb_procClick()
{
    m_sbProc->setEnabled(false);
    if (m_state.Lab_ag != QLatin1String("1") || !m_installed) {
        m_state.lcan = QStringLiteral("0");
        close();
        return;
    }

    // Closing is refused from here to the end of the procedure.
    m_state.lcan = QStringLiteral("1");
    m_cancelRequested = false;
    m_labSpia->setText(literal(texts::kDownloading));
    m_sbAnnulla->setEnabled(true);
    m_sbAnnulla->show();

    // Everything is downloaded and verified before the main program is asked to stop: a failure here
    // leaves it running and the installation untouched.
    QPointer<TFrmMain> self(this);
    VerifiedRelease release = fetchVerifiedRelease(
        m_seams.endpoints, *m_installed, m_offer, *m_seams.key,
        [this, self](qint64 done, qint64 total) {
            if (self)
                DownloadProgress(done, total);
        },
        [this, self] { return !self || m_cancelRequested; });
    if (!self)
        return;
    m_release = std::move(release);
    if (!m_release.ok()) {
        EndProcedure(m_release.status.isEmpty() ? statusText(m_release.failure) : m_release.status, false);
        return;
    }
    StopMainProgram();
}

void TFrmMain::Sb_annullaClick()
{
    // A cancel works in two ways, depending on the phase. During the download the flag is polled
    // by the fetch; during the stop, m_stop is cancelled directly and reports back through
    // onStopFinished.
    m_cancelRequested = true;
    m_sbAnnulla->setEnabled(false);
    if (m_stop && m_stop->isRunning())
        m_stop->cancel();
}

// A total of zero or less means the size is unknown. The range 0 to 0 then makes the bar show
// activity instead of a position, and the percentage text is left alone.
void TFrmMain::DownloadProgress(qint64 done, qint64 total)
{
    const int maximum = total > 0 ? 1000 : 0;
    m_progressBar1->setRange(0, maximum);
    // Thousandths, multiplied before the division so that the fraction survives: 3000 of 8000
    // bytes gives 375, shown as 37%. More bytes than announced stay at 1000.
    const qint64 position = total > 0 ? std::clamp<qint64>(done * 1000 / total, 0, 1000) : 0;
    m_progressBar1->setValue(static_cast<int>(position));
    if (m_state.Lab_ag == QLatin1String("1") && total > 0)
        m_label2->setText(literal(texts::kPercent) + QString::number(position / 10) + QLatin1Char('%'));
}

void TFrmMain::StopMainProgram()
{
    m_labSpia->setText(literal(texts::kStopping));
    if (!m_stop) {
        m_stop = new MainProgramStop(m_appFolder, m_seams.stop, this);
        connect(m_stop, &MainProgramStop::busy, this, [this] { m_labSpia->setText(literal(texts::kBusy)); });
        connect(m_stop, &MainProgramStop::finished, this, &TFrmMain::OnStopFinished);
    }
    if (m_cancelRequested) {
        OnStopFinished(MainProgramStop::Outcome::Cancelled);
        return;
    }
    m_stop->start();
}

void TFrmMain::OnStopFinished(MainProgramStop::Outcome outcome)
{
    switch (outcome) {
    case MainProgramStop::Outcome::Stopped:
        InstallUpdate();
        return;
    case MainProgramStop::Outcome::Refused:
        discardVerifiedRelease(m_release);
        EndProcedure(literal(texts::kRefused), false);
        return;
    case MainProgramStop::Outcome::Cancelled:
        discardVerifiedRelease(m_release);
        EndProcedure(statusText(Failure::Cancelled), false);
        return;
    case MainProgramStop::Outcome::Declined:
    case MainProgramStop::Outcome::KillFailed:
        break;
    }
    discardVerifiedRelease(m_release);
    EndProcedure(literal(texts::kNotStopped), false);
}

void TFrmMain::InstallUpdate()
{
    m_sbAnnulla->hide();
    m_labSpia->setText(literal(texts::kInstalling));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const InstallResult result = installRelease(m_release, m_seams.fileOps ? *m_seams.fileOps : systemFileOps());
    if (!result.ok()) {
        EndProcedure(result.status.isEmpty() ? statusText(result.failure) : result.status, false);
        return;
    }
    EndProcedure(literal(texts::kDone), true);
}

void TFrmMain::EndProcedure(const QString& status, bool installed)
{
    m_sbAnnulla->hide();
    m_labSpia->setText(status);
    // The main program runs again in every outcome: the new one, or the old one left as it was.
    StartMainProgram();
    m_state.lcan = QStringLiteral("0");
    emit ProcedureEnded(installed);
    if (installed)
        close();
}

void TFrmMain::StartMainProgram()
{
    const QString program = QDir(m_appFolder).filePath(QString::fromLatin1(kMainProgramName));
    if (!QFileInfo(program).isFile())
        return;
    if (m_seams.launch)
        m_seams.launch(program);
    else
        QProcess::startDetached(program, {});
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // Covers every way of closing, the title bar included, while an update is under way.
    if (m_state.lcan == QLatin1String("1")) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tarvonel::update
