#pragma once

#include "platform/DesktopIntegration.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvonel {

// The encrypted-folder icon, set through the desktop's folder metadata (gio); only a marker of ours
// is ever removed. Folders are absolute paths without line breaks; any other name runs nothing.
class FolderMarker
{
public:
    // Runs a program with an argument list (never a shell) and gives its standard output when it ended
    // normally with exit code 0; nothing otherwise, or when it could not be started.
    using OutputReader = std::function<std::optional<QByteArray>(const QString& program, const QStringList& arguments)>;

    // iconFile: the absolute path of the folder icon. Both seams get the program "gio"; empty ones run
    // the gio found on the PATH, and with none there every call does nothing and returns false.
    explicit FolderMarker(QString iconFile, desktop::ProcessRunner run = {}, OutputReader read = {});

    // gio set <folder> metadata::custom-icon <the icon's file URI>. False when gio fails.
    bool set(const QString& folder);
    // Unsets the folder's metadata::custom-icon only when it is our icon's URI. False when nothing was
    // removed: a foreign or no icon, a query that failed, or an unset that failed.
    bool remove(const QString& folder);

private:
    QString iconUri() const;

    QString m_iconFile;
    desktop::ProcessRunner m_run;
    OutputReader m_read;
};

} // namespace tarvonel
