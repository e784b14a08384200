#include "FolderMarker.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace tarvonel {

namespace {

const QString kGio = QStringLiteral("gio");
const QString kCustomIcon = QStringLiteral("metadata::custom-icon");
constexpr int kTimeoutMs = 30000;

// The program, found on the PATH, run to its end; false when it is not there or did not start.
bool runProcess(QProcess& process, const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return false;
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

int runFromPath(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!runProcess(process, program, arguments))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::optional<QByteArray> readFromPath(const QString& program, const QStringList& arguments)
{
    QProcess process;
    if (!runProcess(process, program, arguments) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// gio takes a name starting with "-" for an option, and its report of a folder is read line by line.
bool isUsableFolder(const QString& folder)
{
    return folder.startsWith(QLatin1Char('/')) && !folder.contains(QLatin1Char('\n')) &&
           !folder.contains(QLatin1Char('\r'));
}

// The value of the one "metadata::custom-icon: " line of a gio info report; nothing when there is no
// such line or more than one (a value holding a line break cannot pass for ours).
std::optional<QString> customIconOf(const QByteArray& report)
{
    const QString prefix = kCustomIcon + QStringLiteral(": ");
    std::optional<QString> value;
    for (const QByteArray& line : report.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.startsWith(prefix))
            continue;
        if (value)
            return std::nullopt;
        value = text.mid(prefix.size());
    }
    return value;
}

} // namespace

FolderMarker::FolderMarker(QString iconFile, desktop::ProcessRunner run, OutputReader read)
    : m_iconFile(std::move(iconFile)), m_run(std::move(run)), m_read(std::move(read))
{
    if (!m_run)
        m_run = runFromPath;
    if (!m_read)
        m_read = readFromPath;
}

QString FolderMarker::iconUri() const
{
    if (!QDir::isAbsolutePath(m_iconFile))
        return {};
    return QUrl::fromLocalFile(m_iconFile).toString(QUrl::FullyEncoded);
}

bool FolderMarker::set(const QString& folder)
{
    const QString uri = iconUri();
    if (uri.isEmpty() || !isUsableFolder(folder))
        return false;
    return m_run(kGio, {QStringLiteral("set"), folder, kCustomIcon, uri}) == 0;
}

bool FolderMarker::remove(const QString& folder)
{
    const QString uri = iconUri();
    if (uri.isEmpty() || !isUsableFolder(folder))
        return false;
    const std::optional<QByteArray> report =
        m_read(kGio, {QStringLiteral("info"), QStringLiteral("-a"), kCustomIcon, folder});
    if (!report || customIconOf(*report) != uri)
        return false;
    return m_run(kGio, {QStringLiteral("set"), QStringLiteral("-t"), QStringLiteral("unset"), folder, kCustomIcon}) ==
           0;
}

} // namespace tarvonel
