// The runs of the file-encryption window: the controls locked, the run over the ticked rows, its
// outcome shown, the folder markers.
#include "Cifrafile.h"

#include "files/CifrafileParts.h"
#include "files/EncryptionRun.h"
#include "files/FileCryptMessages.h"
#include "files/FolderMarker.h"
#include "files/ListTexts.h"
#include "files/Staging.h"
#include "ui/CheckedFileListView.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "ui/StrengthBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tarvonel {

using cifrafile::cipherColour;
using cifrafile::emptyStaging;
using cifrafile::kChunksPerSweep;
using cifrafile::paintBar;

void TFrmCifrafile::LockForRun()
{
    for (QWidget* widget :
         {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(CbAlg), static_cast<QWidget*>(Cbx3),
          static_cast<QWidget*>(Rb1), static_cast<QWidget*>(Rb2), ToolBar1, ToolBar2, static_cast<QWidget*>(Lw2)})
        widget->setEnabled(false);
    Lab_close = true;
}

void TFrmCifrafile::ResetAfterRun()
{
    SetStatus(QString());
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
    Lab_Num->clear();
    Lab_File->clear();
    // The sizes of the file last shown go with its chart, the difference from the threshold too.
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb, Lab_dif})
        label->clear();
    for (QProgressBar* bar : {Pb1, Pb2, Pb5})
        bar->setValue(0);
    Scroll->setChecked(false);
    ShowSizeChart(false);
    for (QWidget* widget : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(CbAlg), static_cast<QWidget*>(Rb1),
                            static_cast<QWidget*>(Rb2), ToolBar1, ToolBar2, static_cast<QWidget*>(Lw2)})
        widget->setEnabled(true);
    Cbx3->setEnabled(Rb1->isChecked());
    Lab_close = false;
    Tbcif->setEnabled(false);
    TbDecif->setEnabled(false);
    TbStop->setEnabled(false);
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
    Edit1->setFocus();
}

void TFrmCifrafile::ClearAfterRun()
{
    ResetAfterRun();
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile, TbAnnulla, TbTutti})
        button->setEnabled(false);
    EmptyList();
    List_dir.clear();
    SbVirt->setChecked(false);
    Lab_cartella.clear();
    Edit1->setReadOnly(true);
}

void TFrmCifrafile::TbAnnullaClick()
{
    if (Lab_close)
        return;
    ResetAfterRun();
    EmptyList();
    List_dir.clear();
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile, TbAnnulla, TbTutti})
        button->setEnabled(false);
    SbVirt->setChecked(false);
    Edit1->setReadOnly(true);
}

bool TFrmCifrafile::TakePassword(SecureString& password)
{
    // The entries are compared once more: what is typed is what runs.
    const SecureString first = Edit1->PlainText();
    if (first.empty()) {
        m_host.messages.ShowMsgPasswordRequired();
        return false;
    }
    if (first != Edit3->PlainText()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        return false;
    }
    password = first;
    return true;
}

void TFrmCifrafile::TbCifClick()
{
    Run(false);
}

void TFrmCifrafile::TbDecifClick()
{
    Run(true);
}

void TFrmCifrafile::Run(bool decrypt)
{
    if (Lab_close || RowCount() == 0)
        return;
    if (!m_rows.anyChecked()) {
        m_host.messages.ShowMsgNothingSelected();
        return;
    }
    if (!decrypt && !Lab_reg)
        RegisterEncryptedFileType();
    SecureString password;
    if (!TakePassword(password))
        return;
    LockForRun();
    if (!PrepareTempFolder()) {
        password.wipe();
        ResetAfterRun();
        return;
    }
    const int rows = RowCount();
    Pb1->setRange(0, std::max(1, rows));
    Pb1->setValue(0);
    Pb2->setRange(0, 100);

    FileCipherEngine engine(stagingRootOf(m_host.programDir));
    if (!m_host.archivePassword.empty())
        engine.SetArchivePassword(m_host.archivePassword);
    static constexpr TZFCompressionLevel kLevels[] = {clMax, clFastest, clNormal, clNone};
    engine.SetCompressionLevel(kLevels[std::clamp(m_level, 0, 3)]);
    engine.SetOnChunk([this] {
        Pb5->setValue((Pb5->value() + 1) % kChunksPerSweep);
        QCoreApplication::processEvents();
    });
    engine.SetOnArchiveProgress([this] {
        Pb2->setValue((Pb2->value() + 1) % (Pb2->maximum() + 1));
        QCoreApplication::processEvents();
    });

    EncryptionRunRequest request;
    request.decrypt = decrypt;
    request.cipher = CbAlg->currentIndex();
    request.keepFirstEncrypted = Lab_tempore;
    EncryptionRunProgress progress;
    progress.rowStarted = [this](int row) { Lab_File->setText(m_rows.at(row).name); };
    progress.rowDone = [this, decrypt, rows](int row, int done) {
        m_list->setChecked(row, false);
        Pb1->setValue(done);
        Lab_Num->setText(QStringLiteral("%1/%2").arg(done).arg(rows));
        SetStatus(listtexts::runProgress(decrypt, m_rows.at(row).name));
        if (Scroll->isChecked())
            m_list->scrollTo(row);
        QCoreApplication::processEvents();
    };
    const EncryptionRunResult result = runFileList(m_rows, password.view(), request, engine, progress);

    if (result.failure) {
        password.wipe();
        showFileCryptFailure(m_host.messages, *result.failure, result.done() > 0,
                             [this](const QString& text) { ShowError(text); });
        // A wrong password on the first row puts back the cipher choice of the options.
        if (*result.failure->error == FileCryptError::NoCipherMatches && result.done() == 0) {
            if (Lab_index >= 0 && Lab_index < CbAlg->count())
                CbAlg->setCurrentIndex(Lab_index);
            paintBar(Pb3, cipherColour(CbAlg->currentIndex()));
        }
        ResetAfterRun();
        emptyStaging(m_host.programDir);
        return;
    }

    if (!result.firstEncrypted.isEmpty() && m_host.addTemporaryPassword)
        m_host.addTemporaryPassword(result.firstEncrypted, password);
    password.wipe();
    MarkFoldersAfterRun(decrypt);
    if (!result.notDeleted.isEmpty()) {
        // The encrypted (or plain) copies are complete, but the originals are still there.
        ShowError(QString::fromUtf8("Attenzione: i file seguenti non sono stati eliminati:\n") +
                  result.notDeleted.join(QLatin1Char('\n')));
    }
    if (decrypt) {
        paintBar(Pb3, cipherColour(CbAlg->currentIndex()));
        m_host.messages.ShowMsgSelectionDecrypted();
    } else {
        m_host.messages.ShowMsgSelectionEncrypted();
        Lab_icon = 0;
    }
    ClearAfterRun();
    emptyStaging(m_host.programDir);
}

void TFrmCifrafile::MarkFoldersAfterRun(bool decrypt)
{
    const QString icon = m_host.folderIconFile();
    if (icon.isEmpty())
        return;
    FolderMarker marker(icon, m_host.run, m_host.readOutput);
    if (Lab_desktop) {
        for (const QString& folder : List_dir) {
            QCoreApplication::processEvents();
            if (!decrypt && filelist::FolderFullyEncrypted(folder))
                marker.set(folder);
            else if (decrypt && filelist::FolderMarkerToRemove(folder))
                marker.remove(folder);
        }
        return;
    }
    if (Lab_cartella.isEmpty())
        return;
    if (decrypt)
        marker.remove(Lab_cartella);
    else
        marker.set(Lab_cartella);
}

} // namespace tarvonel
