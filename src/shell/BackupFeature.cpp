// The main window's side of the backup wizard: what the wizard takes from the main window, and the
// commands that show it.
#include "Main.h"

#include "DataModule.h"
#include "backup/Backup.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"

#include <memory>

namespace tarvonel {

void TFrmMain::BackupExecute()
{
    prologue();
    ShowBackup();
}

void TFrmMain::Backupdelleschedeinarchivio1Click()
{
    m_sounds->PlayTrayMenuSound();
    ShowBackup();
}

void TFrmMain::ShowBackup()
{
    BackupHost host{m_programDir, m_options, m_language, *m_messages};
    host.random = &m_modulo.random;
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    host.openCardPath = [this] { return m_state.Lab_path; };
    // Each run stages its copies in a private folder of its own under "Temp", gone with the run.
    host.makeStagingFolder = [this](std::string& error) -> backup::StagingFolder {
        std::optional<RowStaging> staging = RowStaging::Make(StagingRootOf(m_programDir), error);
        if (!staging)
            return nullptr;
        auto holder = std::make_shared<RowStaging>(std::move(*staging));
        return backup::StagingFolder(holder, &holder->Path());
    };
    host.droppedFiles = [](const QMimeData* data) { return TDropFiles(data).GetFileNames(); };
    host.showWarning = [this](const QString& text) {
        m_seams.boxes->show(MessageType::Warning, messageCaption(MessageType::Warning), text);
    };
    ShowFormModal<TFrmBackup>(std::move(host));
}

} // namespace tarvonel
