#include "FileListRules.h"

#include "files/FileCipher.h"

#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvonel::filelist {

namespace {

constexpr double kDefaultThreshold = 7000;

QString bareName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool matchesMask(const QString& name, const QString& mask)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    if (mask.startsWith(QLatin1Char('*')))
        return name.endsWith(QStringView(mask).mid(1));
    return name == mask;
}

// A folder's entries other than "." and "..", in name order so that every listing of a tree is the same.
std::vector<std::string> readEntries(int fd)
{
    std::vector<std::string> names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir); // closes fd too
    std::sort(names.begin(), names.end());
    return names;
}

// The folder named by the caller is read where its name leads; below it no link is followed.
void listFolder(const QString& folder, bool root, const QString& mask, std::set<std::pair<dev_t, ino_t>>& visited,
                QStringList& names)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (root ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return;
    struct stat self
    {
    };
    // A folder seen before (a bind mount of its own parent) is not read again, so the walk always ends.
    if (::fstat(fd, &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) {
        ::close(fd);
        return;
    }
    const int statFd = ::dup(fd);
    const std::vector<std::string> entries = readEntries(fd);
    if (statFd < 0)
        return;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList subfolders;
    for (const std::string& entry : entries) {
        struct stat info
        {
        };
        if (::fstatat(statFd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString name = QFile::decodeName(entry.c_str());
        if (S_ISDIR(info.st_mode)) {
            if (!name.startsWith(QLatin1Char('.')))
                subfolders.append(prefix + name);
            continue;
        }
        // A link to a folder is a folder that is never entered, not a file of this one.
        struct stat target
        {
        };
        if (S_ISLNK(info.st_mode) && ::fstatat(statFd, entry.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
            continue;
        if (matchesMask(name, mask))
            names.append(name);
    }
    ::close(statFd);
    for (const QString& subfolder : std::as_const(subfolders))
        listFolder(subfolder, false, mask, visited, names);
}

} // namespace

bool PlainCompressionFlag(AddWay way, const QString& path, qint64 bytes, double threshold)
{
    // The archive entry is named after the file; a name it cannot carry as it is goes uncompressed.
    if (!PreCompressionEntryName(QFile::encodeName(bareName(path)).toStdString()))
        return false;
    const double kilobytes = static_cast<double>(bytes) / 1024.0;
    switch (way) {
    case AddWay::HandOff:
        return kilobytes <= threshold;
    case AddWay::Dialog:
    case AddWay::Drop:
        return kilobytes < threshold;
    case AddWay::PlainScan:
        return static_cast<double>(bytes) <= threshold;
    }
    return false;
}

bool IsCardName(const QString& name)
{
    return name.endsWith(QLatin1String("ovn"));
}

bool IsDesktopIni(const QString& path)
{
    // ASCII letters only fold: a look-alike such as the Kelvin sign is another name.
    static const QString wanted = QStringLiteral("desktop.ini");
    const QString name = bareName(path);
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t ch = name.at(i).unicode();
        const char16_t folded = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
        if (folded != wanted.at(i).unicode())
            return false;
    }
    return true;
}

double ThresholdOf(const QString& optionValue)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    const QString text = optionValue.trimmed();
    if (!number.match(text).hasMatch())
        return kDefaultThreshold;
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? value : kDefaultThreshold;
}

QStringList ListFolderFiles(const QString& folder, const QString& mask)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    std::set<std::pair<dev_t, ino_t>> visited;
    listFolder(folder, true, mask, visited, names);
    return names;
}

bool FolderFullyEncrypted(const QString& folder)
{
    int encrypted = 0;
    for (const QString& name : ListFolderFiles(folder, QStringLiteral("*.*"))) {
        if (name == QLatin1String("Thumbs.db") || name == QLatin1String("desktop.ini"))
            continue;
        if (!isEncryptedName(name))
            return false;
        ++encrypted;
    }
    return encrypted > 0;
}

bool FolderMarkerToRemove(const QString& folder)
{
    const QStringList names = ListFolderFiles(folder, QStringLiteral("*.Criptato"));
    return std::all_of(names.begin(), names.end(), [](const QString& name) { return isEncryptedName(name); });
}

} // namespace tarvonel::filelist
