#pragma once

#include "platform/DesktopIntegration.h"

#include <QString>

namespace tarvonel {

// The encrypted-folder icon, set through the desktop's folder metadata (gio); only a marker of ours
// is ever removed.
class FolderMarker
{
public:
    explicit FolderMarker(QString iconFile, desktop::ProcessRunner run = {});

    bool Set(const QString& folder);
    bool Remove(const QString& folder);

private:
    QString m_iconFile;
    desktop::ProcessRunner m_run;
};

} // namespace tarvonel
