/*
 * Connects the backup wizard to its menu command and tray item, and supplies it with what it needs
 * from the main window. Both commands end in show(), which fills a BackupHost with references and
 * callbacks and moves it into a modal form. The callbacks capture this object, so it must outlive
 * the form.
 */
#include "BackupFeature.h"

#include "DataModule.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"
#include "backup/Backup.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"

#include <memory>

namespace tarvonel {

BackupFeature::BackupFeature(ShellServices& services) : m_services(services)
{
    services.commands.onAction("Backup", this, [this] {
        m_services.host.Prologue();
        show();
    });
    services.commands.onTrayItem("Backupdelleschedeinarchivio1", this, [this] {
        m_services.sounds.PlayTrayMenuSound();
        show();
    });
}

void BackupFeature::show()
{
    BackupHost host{m_services.programDir, m_services.options, m_services.language, m_services.messages};
    host.random = &m_services.modulo.random;
    host.beginModalDialog = m_services.beginModalDialog;
    host.endModalDialog = m_services.endModalDialog;
    host.showHelp = m_services.showHelp;
    // Read at the time of each call, so the wizard gets the current path and not the one from when
    // it was opened.
    host.openCardPath = [this] { return m_services.state.Lab_path; };
    // Each run stages its copies in a private folder of its own under "Temp", gone with the run.
    host.makeStagingFolder = [this](std::string& error) -> backup::StagingFolder {
        // On failure the reason is left in error and the null folder returned below tells the
        // wizard that there is none.
        std::optional<RowStaging> staging = RowStaging::make(stagingRootOf(m_services.programDir), error);
        if (!staging)
            return nullptr;
        auto holder = std::make_shared<RowStaging>(std::move(*staging));
        // This pointer leads to the path but shares ownership of the holder, so the staging object
        // lives as long as somebody keeps the path.
        return backup::StagingFolder(holder, &holder->path());
    };
    host.droppedFiles = [](const QMimeData* data) { return TDropFiles(data).GetFileNames(); };
    host.showWarning = [this](const QString& text) {
        m_services.seams.boxes->show(MessageType::Warning, messageCaption(MessageType::Warning), text);
    };
    showFormModal<TFrmBackup>(&m_services.window, std::move(host));
}

} // namespace tarvonel
