#pragma once

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace tarvonel::fuzz {

// The folder of this process for the files that a reader takes by path: in /dev/shm where there is
// one, so that the writes and syncs of every run stay in memory; removed when the process ends.
inline QString scratchFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/tarvonel-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/tarvonel-fuzz-XXXXXX"));
    require(folder.isValid(), "the scratch folder is made");
    return folder.path();
}

// Writes the input as the whole file at a path below the scratch folder, making its folders; returns
// the file's path.
inline QString writeScratchFile(const QString& relative, const std::uint8_t* data, std::size_t size)
{
    const QString path = QDir(scratchFolder()).filePath(relative);
    require(QDir().mkpath(QFileInfo(path).absolutePath()), "the scratch file's folder is made");
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
    const auto length = static_cast<qint64>(size);
    require(file.write(reinterpret_cast<const char*>(data), length) == length, "the scratch file is written");
    return path;
}

} // namespace tarvonel::fuzz
