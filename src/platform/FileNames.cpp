#include "platform/FileNames.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>

namespace tarvonel {

QString findFileIgnoringCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (cp1252::equalWithoutCase(entry, name))
            return dir.filePath(entry);
    }
    return exact;
}

} // namespace tarvonel
