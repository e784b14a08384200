// The send list of the address book: its rows from the open dialog, drops and folder scans, the ticks,
// the summaries and the hand-over to the send window.
#include "Rubrica.h"

#include "contacts/Inviafile.h"
#include "contacts/SendList.h"
#include "ui/CheckedFileListView.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/WindowParts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

namespace tarvonel {

namespace {

constexpr int kScanPicture = 109;

// lstat looks at the directory entry itself, so a symbolic link gives false even when it points to
// a regular file. Folders, devices and paths that cannot be examined give false too.
bool isRegularFile(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QChar decimalPoint()
{
    return QLocale().decimalPoint().at(0);
}

} // namespace

int TFrmRubrica::SendRowCount() const
{
    return m_sendRows.size();
}

int TFrmRubrica::CheckedRowCount() const
{
    return m_sendRows.checkedCount();
}

void TFrmRubrica::UpdateSendButton()
{
    if (Lab_close)
        return;
    if (!m_book.contacts().empty())
        TbInvia->setEnabled(true);
    // This test comes second so that it wins: with three contacts but no ticked row the button is
    // switched on above and off again here.
    if (CheckedRowCount() == 0) {
        TbInvia->setEnabled(false);
        TbNotutti->setEnabled(false);
    }
}

void TFrmRubrica::ShowListSummary()
{
    const QStringList sizes = m_sendRows.sizeTexts(decimalPoint(), false);
    SetStatus(sendlist::summaryOf(m_host.language, SendRowCount(), sizes, decimalPoint()));
}

void TFrmRubrica::ShowCheckedSummary()
{
    // The row count handed on is that of the whole list; only the size texts are asked for
    // differently than in ShowListSummary.
    const QStringList sizes = m_sendRows.sizeTexts(decimalPoint(), true);
    SetStatus(sendlist::summaryOf(m_host.language, SendRowCount(), sizes, decimalPoint()));
    UpdateSendButton();
}

// Clears the rows only. The toolbar buttons and the status line keep their state, so callers have
// to bring them in line afterwards.
void TFrmRubrica::EmptySendList()
{
    m_sendList->clear();
    Lw3->viewport()->setCursor(Qt::ArrowCursor);
}

// False means one thing: a regular file with the right kind of name could not be opened for
// reading. A wrong name, a non-regular file or a duplicate is skipped with true, so callers raise
// the error box for unreadable files alone. Callers paint the list once after their last row.
bool TFrmRubrica::AddSendRow(const QString& path, RowWay way)
{
    if (!sendlist::isEncryptedName(path) || !isRegularFile(path))
        return true;
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    // Duplicates are compared by absolute path, so a relative and an absolute spelling of the same
    // file meet here.
    if (way != RowWay::Scan && m_sendRows.holds(full))
        return true;
    QFile probe(full);
    if (!probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();
    const bool scanned = way == RowWay::Scan;
    filerows::Row row = filerows::fileRow(full, info.size());
    // A drop decides on compression by the file's size against m_threshold; the dialog and the
    // scan decide by its name.
    row.compress = way == RowWay::Drop ? sendlist::compressionFlagBySize(row.size, m_threshold)
                                       : sendlist::compressionFlagByName(full);
    row.idText = scanned ? QString() : QStringLiteral(" ");
    // Rows of a scan use the fixed picture even when the host can supply icons; -1 is set only for
    // a dialog or drop row with fileIcon present.
    row.picture = scanned || !m_host.fileIcon ? kScanPicture : -1;
    // The rows of a scan start unticked and take no part in the duplicate check.
    row.checked = !scanned;
    row.listed = !scanned;
    m_sendList->append(std::move(row));
    return true;
}

void TFrmRubrica::TbOpenClick()
{
    if (Lab_close)
        return;
    SetStatus(QString());
    Lab_cartella.clear();
    const QString title = Text(613, QStringLiteral("Crea la lista invio per i file cifrati"));
    const QString filter = QStringLiteral("Tarvonel File Criptato (*.Criptato)");
    QStringList chosen;
    if (m_host.chooseFiles) {
        chosen = m_host.chooseFiles(this, title, filter);
    } else {
        QFileDialog dialog(this, title, QString(), filter);
        prepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(QStringLiteral("Criptato"));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    // A cancelled dialog leaves the former rows in place. The block below then still runs for
    // them, renewing the summary and moving the selection back to the first row.
    if (!chosen.isEmpty()) {
        EmptySendList();
        bool unreadable = false;
        // AddSendRow stands left of the || so that it runs for every path. If the second of three
        // files is unreadable, the flag goes false, true, true, the third is still added, and one
        // message follows the loop.
        for (const QString& path : chosen)
            unreadable = !AddSendRow(path, RowWay::Dialog) || unreadable;
        m_sendList->paint();
        if (unreadable)
            m_host.messages.ShowMsgCannotOpenFile();
    }
    if (SendRowCount() > 0) {
        ShowListSummary();
        m_sendList->setCurrentRow(0);
        // Without a recipient address the send button is left as it is.
        if (!Lab_ind.isEmpty())
            UpdateSendButton();
        for (QToolButton* button : {TbAnnulla, TbNotutti, Tbdir, TbFile})
            button->setEnabled(true);
    }
}

void TFrmRubrica::TbCartClick()
{
    if (Lab_close || !m_host.pickFolder)
        return;
    SetStatus(QString());
    // The picker may call back after this window is gone; the QPointer is null by then and the
    // folder is ignored.
    QPointer<TFrmRubrica> self(this);
    m_host.pickFolder(this, Text(614, QStringLiteral("Selezionare la cartella con i file cifrati:")),
                      [self](const QString& folder) {
                          if (!self)
                              return;
                          self->Lab_cartella = folder;
                          self->StartScan(folder);
                      });
}

// Unlocking does not restore Tbdir, TbFile, TbInvia or TbAnnulla, because they depend on the rows;
// ScanFinishedHandler sets them afterwards. TbStop runs opposite to the rest, and TbAnnullaClick
// reads it as the sign of a running scan.
void TFrmRubrica::LockForScan(bool locked)
{
    for (QWidget* control : {ToolBar1, static_cast<QWidget*>(Gb1), static_cast<QWidget*>(TbOpen),
                             static_cast<QWidget*>(TbCart), static_cast<QWidget*>(Lw3)})
        control->setEnabled(!locked);
    if (locked) {
        for (QToolButton* button : {Tbdir, TbFile, TbInvia, TbAnnulla})
            button->setEnabled(false);
    } else {
        // The loop above has just enabled TbCart; this takes that back when the host cannot pick
        // or scan folders.
        TbCart->setEnabled(static_cast<bool>(m_host.pickFolder) && static_cast<bool>(m_host.startScan));
    }
    TbStop->setEnabled(locked);
}

void TFrmRubrica::StartScan(const QString& folder)
{
    if (Lab_close || !m_host.startScan)
        return;
    // The flag, the lock, the counter, the emptied list and the clock are all set before the host
    // is called, so that even a report arriving during that call finds them ready.
    Lab_close = true;
    LockForScan(true);
    m_scanFolders = 0;
    EmptySendList();
    m_scanClock.start();
    QPointer<TFrmRubrica> self(this);
    SendListScanReports reports;
    reports.folderEntered = [self](const QString& entered) {
        if (self)
            self->ScanFolderEntered(entered);
    };
    reports.fileFound = [self](const QString& path, qint64 size) {
        if (self)
            self->ScanFileFound(path, size);
    };
    reports.finished = [self](int folders, bool aborted) {
        if (self)
            self->ScanFinishedHandler(folders, aborted);
    };
    if (!m_host.startScan(folder, std::move(reports))) {
        // Nothing runs: the window is free again at once.
        Lab_close = false;
        LockForScan(false);
        // A scan that did not start sends no finished report, so the signal is given here for
        // whoever waits on it.
        emit ScanFinished();
    }
}

void TFrmRubrica::ScanFolderEntered(const QString& folder)
{
    ++m_scanFolders;
    SetStatus(folder);
}

// The reported size is unused; AddSendRow reads the size from the file itself.
void TFrmRubrica::ScanFileFound(const QString& path, qint64)
{
    // A file that went away or cannot be read is left out; the scan goes on.
    (void)AddSendRow(path, RowWay::Scan);
}

void TFrmRubrica::ScanFinishedHandler(int folders, bool aborted)
{
    // The larger count is kept: four folders entered and five reported at the end give five.
    m_scanFolders = std::max(m_scanFolders, folders);
    SetStatus(QString());
    Lab_close = false;
    if (aborted)
        SetStatus(sendlist::scanAborted(m_host.language));
    // Must come before the buttons below are enabled, as it settles the general state that the
    // row-dependent buttons build on.
    LockForScan(false);
    m_sendList->paint();
    if (SendRowCount() > 0) {
        const double seconds = static_cast<double>(m_scanClock.elapsed()) / 1000.0;
        SetStatus(sendlist::scanFinished(m_host.language, m_scanFolders, SendRowCount(), seconds, decimalPoint()));
        m_sendList->setCurrentRow(0);
        for (QToolButton* button : {TbTutti, Tbdir, TbFile, TbAnnulla})
            button->setEnabled(true);
        // Scanned rows start unticked, so there is nothing to send until the user ticks one.
        TbInvia->setEnabled(false);
    }
    // Emitted last, so that receivers see the unlocked window with its final rows and status.
    emit ScanFinished();
}

// This only asks for the end. The window stays locked until the finished report reaches
// ScanFinishedHandler.
void TFrmRubrica::TbStopClick()
{
    if (m_host.stopScan)
        m_host.stopScan();
}

void TFrmRubrica::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Lab_close && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmRubrica::dropEvent(QDropEvent* event)
{
    // Checked again here because a scan may have begun after the drag entered the window.
    if (Lab_close) {
        event->ignore();
        return;
    }
    QStringList names;
    if (m_host.droppedFiles) {
        names = m_host.droppedFiles(event->mimeData());
    } else {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile())
                names.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    AddDroppedNames(names);
}

// A drop replaces the list instead of adding to it. One real folder starts a scan; a folder among
// several names, or a link to a folder, goes through AddSendRow and is skipped there as not being
// a regular file.
void TFrmRubrica::AddDroppedNames(const QStringList& names)
{
    if (Lab_close)
        return;
    EmptySendList();
    if (names.size() == 1) {
        const QFileInfo info(names.first());
        if (info.isDir() && !info.isSymLink()) {
            // A refused folder ("/", the system trees, the program folder) starts no scan.
            Lab_cartella = info.absoluteFilePath();
            SetStatus(QString());
            StartScan(Lab_cartella);
            return;
        }
    }
    bool unreadable = false;
    for (const QString& name : names)
        unreadable = !AddSendRow(name, RowWay::Drop) || unreadable;
    m_sendList->paint();
    if (unreadable)
        m_host.messages.ShowMsgCannotOpenFile();
    if (SendRowCount() > 0) {
        ShowListSummary();
        TbAnnulla->setEnabled(true);
        m_sendList->setCurrentRow(0);
        for (QToolButton* button : {TbNotutti, Tbdir, TbFile})
            button->setEnabled(true);
    }
}

void TFrmRubrica::Lw3Click()
{
    if (Lab_close)
        return;
    const filerows::Row* row = m_sendList->current();
    if (!row) {
        Tbdir->setEnabled(false);
        TbFile->setEnabled(false);
        return;
    }
    ShowCheckedSummary();
    if (row->checked)
        TbNotutti->setEnabled(true);
    else
        TbTutti->setEnabled(true);
    Tbdir->setEnabled(true);
    TbFile->setEnabled(true);
    UpdateSendButton();
}

void TFrmRubrica::TbTuttiClick()
{
    if (SendRowCount() == 0)
        return;
    // The ticks have to be set before the summary, which counts them to decide on the send button.
    m_sendList->setAllChecked(true);
    ShowCheckedSummary();
    TbNotutti->setEnabled(true);
    TbTutti->setEnabled(false);
}

// With no ticks left there is nothing to sum up, so the status is cleared and the send button
// switched off directly.
void TFrmRubrica::TbNotuttiClick()
{
    m_sendList->setAllChecked(false);
    SetStatus(QString());
    TbTutti->setEnabled(true);
    TbNotutti->setEnabled(false);
    TbInvia->setEnabled(false);
}

void TFrmRubrica::TbdirClick()
{
    m_sendList->openCurrentFolder(m_host.openFolder);
}

void TFrmRubrica::TbFileClick()
{
    const filerows::Row* row = m_sendList->current();
    if (!row || !m_host.showProperties)
        return;
    try {
        m_host.showProperties(this, row->path);
    } catch (...) {
        // The properties are shown only; nothing of the list depends on them.
    }
}

void TFrmRubrica::TbAnnullaClick()
{
    // An enabled stop button means a scan is still delivering rows, so the list must not be
    // emptied now.
    if (TbStop->isEnabled())
        return;
    Lab_close = false;
    if (SendRowCount() == 0)
        return;
    EmptySendList();
    SetStatus(QString());
    for (QToolButton* button : {TbAnnulla, TbTutti, TbNotutti, TbFile, Tbdir, TbInvia})
        button->setEnabled(false);
}

void TFrmRubrica::TbInviaClick()
{
    const int row = SelectedContact();
    if (row < 0 || Lab_close)
        return;
    // The contacts are kept in list order, so the selected row indexes them directly; the test
    // above rules out a negative row. The hand-over precedes exec, which returns only once the
    // send window closes.
    m_invia->HandOver(m_book.contacts()[static_cast<std::size_t>(row)].name, Lab_ind, m_sendRows.checkedPaths());
    m_invia->exec();
}

} // namespace tarvonel
