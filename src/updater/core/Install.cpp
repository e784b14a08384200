/*
 * Moves a staged release into the program folder by renames that a journal records beforehand, so
 * an interrupted install can be undone or completed at the next start. The journal is written in
 * state install, old files move to the backup folder and staged files take their places, and then
 * the journal is rewritten in state commit. A failure before that rewrite leads to undo; after it
 * only the clean-up is left. At the start rollBackPendingInstall chooses between the same two ways
 * by the recorded state. The journal goes last, because it alone says what still has to be done.
 */
#include "updater/core/Detail.h"
#include "updater/core/UpdateCore.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace tarvonel::update {

namespace {

// parseJournal demands exactly this first line, so a journal in another format is refused as a
// whole and not half understood.
constexpr char kJournalHeader[] = "TARVONEL-JOURNAL 1";

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

enum class Kind { Missing, File, Folder, Other };

// A symbolic link counts as File: it is renamed or removed as the link itself and not followed.
// Other covers devices, sockets and pipes. An lstat error of whatever sort reads as Missing.
Kind kindOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(native(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        return Kind::File;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

// "lib/qt/x.so" gives "lib/qt"; a name directly in the program folder gives an empty string.
QString parentOf(const QString& relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

// What an install does, as the journal records it: the program folders it creates (outermost first)
// and each file it puts in place, with whether an old file was there to move aside.
struct Plan
{
    // Install means that the plan must be undone if it is found at the start, Commit that only the
    // clean-up remains.
    enum class State { Install, Commit };
    State state = State::Install;
    QStringList folders;
    struct Item
    {
        QString path;
        // Tells undo what to do: true means move the backup back, false means delete the file that
        // was put there.
        bool hadOld = false;
    };
    QList<Item> items;
};

// One entry a line, folders before files, for example "state install", "folder lib", "file old
// a.txt", "file new lib/b.so", "end". The closing "end" shows that the journal is complete.
// parseJournal must accept exactly what this writes.
QByteArray journalBytes(const Plan& plan)
{
    QByteArray out = QByteArray(kJournalHeader) + '\n';
    out += plan.state == Plan::State::Commit ? "state commit\n" : "state install\n";
    for (const QString& folder : plan.folders)
        out += "folder " + folder.toLatin1() + '\n';
    for (const Plan::Item& item : plan.items)
        out += (item.hadOld ? "file old " : "file new ") + item.path.toLatin1() + '\n';
    out += "end\n";
    return out;
}

std::optional<Plan> parseJournal(const QByteArray& bytes)
{
    if (!bytes.endsWith('\n'))
        return std::nullopt;
    // The final line feed is cut off first; otherwise split would return an empty element after
    // "end" and the check of the last line would fail.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    // Header, state and "end" are the least a journal holds; the size test comes first because the
    // lines are indexed below.
    if (lines.size() < 3 || lines.front() != kJournalHeader || lines.back() != "end")
        return std::nullopt;
    Plan plan;
    if (lines[1] == "state commit")
        plan.state = Plan::State::Commit;
    else if (lines[1] != "state install")
        return std::nullopt;
    // Starts after header and state and stops before "end". One line of an unknown kind voids the
    // whole journal, so a plan is never carried out in part.
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QString path;
        if (line.startsWith("folder ")) {
            // "folder " has 7 characters; "file old " and "file new " have 9 each.
            path = QString::fromLatin1(line.mid(7));
            // journalBytes writes the folders first, so one that follows a file did not come from
            // it.
            if (!plan.items.isEmpty())
                return std::nullopt;
            plan.folders << path;
        } else if (line.startsWith("file old ") || line.startsWith("file new ")) {
            path = QString::fromLatin1(line.mid(9));
            plan.items.append({path, line.startsWith("file old ")});
        } else {
            return std::nullopt;
        }
    }
    return plan;
}

// A journal found at the start is outside input: it is obeyed only when every path it names is one an
// update may write (the one rule of the manifest's paths, which the install's own journal keeps).
bool namesOnlyUpdatablePaths(const Plan& plan)
{
    const auto updatable = [](const QString& path) { return detail::isUpdatablePath(path); };
    return std::all_of(plan.folders.begin(), plan.folders.end(), updatable) &&
           std::all_of(plan.items.begin(), plan.items.end(),
                       [&](const Plan::Item& item) { return updatable(item.path); });
}

// No step above relative below root is a symbolic link or anything but a real folder (a missing step
// is fine: nothing below it exists), so that nothing reached through relative lies outside root.
bool noLinkOnTheWay(const QString& root, const QString& relative)
{
    QString folder = root;
    // For "lib/qt/x.so" this looks at root/lib and root/lib/qt. The last name is not examined: it
    // may itself be a link, which rename and unlink treat as a link.
    for (const QString& step : parentOf(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + step;
        switch (kindOf(folder)) {
        case Kind::Folder:
            break;
        case Kind::Missing:
            return true;
        default:
            return false;
        }
    }
    return true;
}

// The owner of the program folder is the measure for the work files: journal, staging and backup
// must belong to the same user. A symbolic link or a non-folder has no owner here.
std::optional<uid_t> ownerOf(const QString& folder)
{
    struct stat info = {};
    if (::lstat(native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info.st_uid;
}

// The journal's bytes, read only from a regular file of owner that is not a symbolic link.
std::optional<QByteArray> readOwnFile(const QString& path, uid_t owner, qint64 cap)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting on a
    // pipe put under the journal's name.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat info = {};
    // The opened descriptor is examined, not the path, so the file tested is the very file that is
    // read even if the name changes meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner && info.st_size <= cap) {
        QByteArray data;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            // The cap is tested again because the file can grow after fstat. Only a read of 0, the
            // end of the file, fills bytes; an error or an overrun leaves the result empty, so no
            // partial journal is returned.
            if (got <= 0 || data.size() + got > cap) {
                if (got == 0)
                    bytes = std::move(data);
                break;
            }
            data.append(chunk, got);
        }
    }
    ::close(fd);
    return bytes;
}

// Called by nftw for each entry; a nonzero return stops the walk. With FTW_DEPTH a folder arrives
// as FTW_DP after its contents, so rmdir finds it empty. A folder that cannot be read, or an entry
// that cannot be examined, ends in -1.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        return ::rmdir(path) == 0 ? 0 : -1;
    if (type == FTW_F || type == FTW_SL || type == FTW_SLN)
        return ::unlink(path) == 0 ? 0 : -1;
    return -1;
}

// Holds the paths and the steps of one install. The journal has to be written before apply, and
// undo must be given the same plan. It keeps a reference to ops, which therefore has to outlive
// it.
class Installer
{
public:
    Installer(QString programDir, FileOps& ops) : m_dir(std::move(programDir)), m_ops(ops) {}

    QString target(const QString& relative) const { return m_dir + QLatin1Char('/') + relative; }
    QString backup(const QString& relative) const { return backupDir() + QLatin1Char('/') + relative; }
    QString backupDir() const { return m_dir + QLatin1Char('/') + QLatin1String(kBackupFolderName); }
    QString stagingDir() const { return m_dir + QLatin1Char('/') + QLatin1String(kStagingFolderName); }
    QString staged(const QString& relative) const { return stagingDir() + QStringLiteral("/files/") + relative; }
    QString journal() const { return m_dir + QLatin1Char('/') + QLatin1String(kJournalName); }

    // The whole journal is replaced at once, so a later start finds either the install or the
    // commit state, not a mixture.
    bool writeJournal(const Plan& plan) { return m_ops.writeFileAtomically(journal(), journalBytes(plan)); }

    // Makes the folders below root that lead to relative's parent, as the installer's own (0700).
    bool makeBackupFolders(const QString& relative)
    {
        // A file directly in the program folder has no steps, and nothing is made. The backup
        // folder itself must exist already; apply creates it first.
        const QStringList steps = parentOf(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString folder = backupDir();
        for (const QString& step : steps) {
            folder += QLatin1Char('/') + step;
            if (kindOf(folder) == Kind::Folder)
                continue;
            if (!m_ops.makeFolder(folder, 0700))
                return false;
        }
        return true;
    }

    // Flushes the folders whose entries changed, so that the renames outlast a power cut. The set
    // syncs a folder once however many files it holds, and backup folders are left out when the
    // backup is gone, as in a repeated undo.
    bool syncParents(const QList<Plan::Item>& items)
    {
        std::set<QString> folders{m_dir};
        for (const Plan::Item& item : items) {
            folders.insert(QFileInfo(target(item.path)).path());
            if (item.hadOld && kindOf(backupDir()) == Kind::Folder)
                folders.insert(QFileInfo(backup(item.path)).path());
        }
        bool ok = true;
        for (const QString& folder : folders) {
            // syncFolder stands before "&& ok" so that the remaining folders are still synced
            // after one has failed.
            if (kindOf(folder) == Kind::Folder)
                ok = m_ops.syncFolder(folder) && ok;
        }
        return ok;
    }

    // Carries out the plan's steps; false at the first that fails.
    bool apply(const Plan& plan)
    {
        if (!m_ops.makeFolder(backupDir(), 0700))
            return false;
        // The plan lists outer folders before inner ones, so each parent exists when its child is
        // made. The parent is synced to make the new entry durable.
        for (const QString& folder : plan.folders) {
            if (!m_ops.makeFolder(target(folder), 0755) || !m_ops.syncFolder(QFileInfo(target(folder)).path()))
                return false;
        }
        for (const Plan::Item& item : plan.items) {
            // The old file moves aside before the new one comes in. Between the two renames the
            // name is missing from the program folder, and the journal written earlier is what
            // lets undo bring it back.
            if (item.hadOld) {
                if (!makeBackupFolders(item.path) || !m_ops.renameReplacing(target(item.path), backup(item.path)))
                    return false;
            }
            // Staging lies inside the program folder, so putting a file in place is a rename and
            // not a copy that could stop halfway.
            if (!m_ops.renameReplacing(staged(item.path), target(item.path)))
                return false;
            if (!m_ops.syncFolder(QFileInfo(target(item.path)).path()))
                return false;
        }
        return syncParents(plan.items);
    }

    // Undoes every step the plan may have taken, in reverse; repeating it is harmless.
    bool undo(const Plan& plan)
    {
        bool ok = true;
        for (qsizetype i = plan.items.size() - 1; i >= 0; --i) {
            const Plan::Item& item = plan.items[i];
            if (item.hadOld && kindOf(backup(item.path)) != Kind::Missing)
                ok = m_ops.renameReplacing(backup(item.path), target(item.path)) && ok;
            else if (!item.hadOld && kindOf(target(item.path)) == Kind::File)
                ok = m_ops.removeFile(target(item.path)) && ok;
        }
        // The restored names must be on disk before finish deletes the backup and the journal. On
        // failure both stay, and the next start runs the undo again.
        ok = syncParents(plan.items) && ok;
        if (!ok)
            return false;
        // Inner folders go before outer ones, since a folder must be empty to be removed.
        for (qsizetype i = plan.folders.size() - 1; i >= 0; --i) {
            if (kindOf(target(plan.folders[i])) == Kind::Folder)
                ok = m_ops.removeFolder(target(plan.folders[i])) && ok;
        }
        // finish runs only when all went well; otherwise the journal survives for another attempt.
        return ok && finish();
    }

    // Removes the backup, the staging folder and, last, the journal.
    bool finish()
    {
        // removeOwnFolder succeeds on a folder that is already gone, so a clean-up that was cut
        // short can be repeated.
        if (!detail::removeOwnFolder(m_dir, backupDir()) || !detail::removeOwnFolder(m_dir, stagingDir()))
            return false;
        // A missing journal is fine: rollBackPendingInstall also calls this to clear work folders
        // that have none.
        if (kindOf(journal()) != Kind::Missing && !m_ops.removeFile(journal()))
            return false;
        return m_ops.syncFolder(m_dir);
    }

    detail::WorkName find(const char* name) const { return detail::findWorkName(m_dir, name); }

private:
    QString m_dir;
    FileOps& m_ops;
};

InstallResult result(Failure failure)
{
    return {failure, statusText(failure)};
}

bool setMode(const QString& path, quint32 mode)
{
    return ::chmod(native(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Uses midnight in local time because readInstalledProgram reads the day back in local time; with
// the time zone unchanged, the same day returns. Access and modification time are both set.
bool setModified(const QString& path, const QDate& day)
{
    const qint64 seconds = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// The system's calls live in one place, the platform's file operations; this seam only converts names.
bool FileOps::renameReplacing(const QString& from, const QString& to)
{
    return tarvonel::systemFileOps().renameReplacing(native(from).toStdString(), native(to).toStdString()) == 0;
}

bool FileOps::makeFolder(const QString& path, quint32 mode)
{
    return tarvonel::systemFileOps().makeFolder(native(path).toStdString(), static_cast<mode_t>(mode)) == 0;
}

bool FileOps::removeFile(const QString& path)
{
    return tarvonel::systemFileOps().unlink(native(path).toStdString()) == 0;
}

bool FileOps::removeFolder(const QString& path)
{
    return tarvonel::systemFileOps().removeFolder(native(path).toStdString()) == 0;
}

bool FileOps::syncFolder(const QString& path)
{
    return tarvonel::systemFileOps().syncFolder(native(path).toStdString()) == 0;
}

bool FileOps::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return tryWriteFileAtomically(native(path).toStdString(),
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                  AtomicFile::Mode::Private);
}

// A different function from tarvonel::systemFileOps, which the methods above call. The one static
// object is shared by its callers and lives until the program ends.
FileOps& systemFileOps()
{
    static FileOps ops;
    return ops;
}

// Has two phases. Until the journal is written only staged files are changed, so a failure just
// discards the staging folder. Afterwards program files may have moved, and a failure must go
// through undo.
InstallResult installRelease(const VerifiedRelease& release, FileOps& ops)
{
    // A release that was refused earlier is not touched; its own failure is passed back.
    if (!release.ok())
        return result(release.failure);
    const auto refuse = [&](Failure failure) {
        discardVerifiedRelease(release);
        return result(failure);
    };
    const std::optional<InstalledProgram> installed = readInstalledProgram(release.programDir);
    // Comparing the strings also demands the absolute, cleaned form, from which the paths below
    // are built.
    if (!installed || installed->programDir != release.programDir)
        return refuse(Failure::NotProgramFolder);
    Installer installer(release.programDir, ops);
    // The staged paths are derived from the program folder, so a release staged elsewhere cannot
    // be used. An existing journal or backup belongs to an install still to be settled and must
    // not be overwritten.
    if (release.stagingDir != installer.stagingDir() || installer.find(kStagingFolderName) != detail::WorkName::Own ||
        installer.find(kJournalName) != detail::WorkName::Missing ||
        installer.find(kBackupFolderName) != detail::WorkName::Missing)
        return refuse(Failure::WriteFailed);

    // The staged files are the installer's own until they are renamed: modes, times and the release
    // record are settled there first.
    const Manifest& manifest = release.manifest;
    const QString record = installer.staged(QLatin1String(kReleaseRecordName));
    // The release record is staged like any other file, so the number is put in place and undone
    // together with the program. Digits and one line feed are the form readInstalledProgram
    // expects.
    if (!tryWriteFileAtomically(native(record).toStdString(),
                                QByteArray::number(manifest.releaseNumber).append('\n').toStdString()) ||
        !setMode(record, 0644))
        return refuse(Failure::WriteFailed);
    // A rename keeps a file's mode, so setting it in staging is enough and no file appears in the
    // program folder with the wrong one.
    for (const ManifestFile& file : manifest.files) {
        if (!setMode(installer.staged(file.path), file.mode))
            return refuse(Failure::WriteFailed);
    }
    // The main program's time is the release day, so the same release is not offered again.
    if (!setModified(installer.staged(QLatin1String(kMainProgramName)), manifest.releaseDate))
        return refuse(Failure::WriteFailed);

    Plan plan;
    QStringList paths{QLatin1String(kReleaseRecordName)};
    for (const ManifestFile& file : manifest.files)
        paths << file.path;
    for (const QString& path : std::as_const(paths)) {
        QString folder;
        // folder grows step by step: "lib/qt/x.so" tests "lib", then "lib/qt". This is what puts
        // outer folders before inner ones in the plan.
        for (const QString& step : parentOf(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            folder += (folder.isEmpty() ? QString() : QStringLiteral("/")) + step;
            switch (kindOf(installer.target(folder))) {
            case Kind::Folder:
                break;
            case Kind::Missing:
                // Files sharing a missing folder would list it once each; a second makeFolder for
                // the same path could then fail the install.
                if (!plan.folders.contains(folder))
                    plan.folders << folder;
                break;
            default:
                // A file or a symlink where a folder must be: nothing outside the program folder is
                // ever reached through it.
                return refuse(Failure::WriteFailed);
            }
        }
        const Kind kind = kindOf(installer.target(path));
        // A file cannot be renamed over a folder, and devices or pipes are not replaced. A
        // symbolic link has kind File, so the link itself is moved to the backup.
        if (kind == Kind::Folder || kind == Kind::Other)
            return refuse(Failure::WriteFailed);
        plan.items.append({path, kind == Kind::File});
    }

    // Must succeed before the first rename: without a journal an interrupted install could not be
    // undone.
    if (!installer.writeJournal(plan))
        return refuse(Failure::WriteFailed);
    bool done = installer.apply(plan);
    // Rewriting the state is the moment the install becomes final. If that write fails, the
    // install is undone although all the files are already in place.
    if (done) {
        plan.state = Plan::State::Commit;
        done = installer.writeJournal(plan);
    }
    if (!done) {
        plan.state = Plan::State::Install;
        // RollBackFailed means that undo left its work unfinished; a journal still in place lets
        // the next start try again.
        return result(installer.undo(plan) ? Failure::RolledBack : Failure::RollBackFailed);
    }
    // Committed: a failed clean-up is finished at the next start.
    installer.finish();
    return result(Failure::None);
}

// To be run at the start, before a new release is fetched, since fetchVerifiedRelease refuses
// while a journal or backup exists. It returns true when nothing was pending or the pending work
// was settled. All checks of names, owners and paths come before the first change, so a refused
// journal leaves the folder as it was.
bool rollBackPendingInstall(const QString& programDir, QString* status, FileOps& ops)
{
    const auto report = [&](bool ok, const char* text) {
        if (status)
            *status = QString::fromUtf8(text);
        return ok;
    };
    const QString dir = QDir::cleanPath(QDir(programDir).absolutePath());
    const std::optional<uid_t> owner = ownerOf(dir);
    if (!owner)
        return report(false, "AGGIORNAMENTO NON RIUSCITO: CARTELLA DEL PROGRAMMA NON VALIDA");
    Installer installer(dir, ops);
    const detail::WorkName journal = installer.find(kJournalName);
    const detail::WorkName staging = installer.find(kStagingFolderName);
    const detail::WorkName backup = installer.find(kBackupFolderName);
    // A work name that is a symbolic link, of another owner or of another type was not left by an
    // install of this user: neither it nor anything it names is touched.
    if (journal == detail::WorkName::Foreign || staging == detail::WorkName::Foreign ||
        backup == detail::WorkName::Foreign)
        return report(false, "AGGIORNAMENTO INTERROTTO LASCIATO COM'È: FILE DI LAVORO NON DELL'UTENTE O COLLEGAMENTO "
                             "SIMBOLICO NELLA CARTELLA DEL PROGRAMMA");
    // The journal is written before anything is moved, so staging without one is a release that
    // was never installed. There is nothing to restore and the work folders are simply removed.
    if (journal == detail::WorkName::Missing) {
        if (staging == detail::WorkName::Missing && backup == detail::WorkName::Missing)
            return report(true, "");
        const bool removed = installer.finish();
        return report(removed, removed ? "" : "AGGIORNAMENTO NON RIUSCITO: CARTELLA DI LAVORO NON RIMOVIBILE");
    }
    std::optional<Plan> plan;
    // The cap bounds the memory spent on the file. An unreadable and an unparsable journal both
    // leave plan empty and are reported alike.
    if (const std::optional<QByteArray> bytes = readOwnFile(installer.journal(), *owner, kMaximumManifestBytes * 2))
        plan = parseJournal(*bytes);
    if (!plan)
        return report(false, "AGGIORNAMENTO NON RIUSCITO: REGISTRO DELL'INSTALLAZIONE ILLEGGIBILE");
    if (!namesOnlyUpdatablePaths(*plan))
        return report(false, "AGGIORNAMENTO INTERROTTO LASCIATO COM'È: IL REGISTRO NOMINA FILE CHE UN AGGIORNAMENTO "
                             "NON PUÒ TOCCARE");
    // Undo moves files from the backup to the program folder, so the ways below both roots must be
    // free of links. One bad path stops the whole journal, not just its own entry.
    for (const QString& root : {dir, installer.backupDir()}) {
        const auto safe = [&](const QString& path) { return noLinkOnTheWay(root, path); };
        if (!std::all_of(plan->folders.begin(), plan->folders.end(), safe) ||
            !std::all_of(plan->items.begin(), plan->items.end(),
                         [&](const Plan::Item& item) { return safe(item.path); }))
            return report(false, "AGGIORNAMENTO INTERROTTO LASCIATO COM'È: COLLEGAMENTO SIMBOLICO NEL PERCORSO DI UN "
                                 "FILE DEL REGISTRO");
    }
    // Commit is recorded only after the files are in place, so the backup is no longer needed;
    // undoing here would bring back the previous release.
    if (plan->state == Plan::State::Commit) {
        const bool finished = installer.finish();
        return report(finished, finished ? "AGGIORNAMENTO PRECEDENTE CONCLUSO"
                                         : "AGGIORNAMENTO NON RIUSCITO: CARTELLA DI LAVORO NON RIMOVIBILE");
    }
    const bool undone = installer.undo(*plan);
    return report(undone, undone
                              ? "INSTALLAZIONE INTERROTTA: RIPRISTINATA LA VERSIONE PRECEDENTE"
                              : "AGGIORNAMENTO NON RIUSCITO: RIPRISTINO INCOMPLETO, SARÀ RIPETUTO AL PROSSIMO AVVIO");
}

namespace detail {

// ownerOf runs first because its own lstat could overwrite the errno examined below. Only a clear
// "no such entry" in a real program folder is Missing; other errors count as Foreign, which makes
// the callers stop instead of going on in doubt.
WorkName findWorkName(const QString& programDir, const char* name)
{
    const std::optional<uid_t> owner = ownerOf(programDir);
    struct stat info = {};
    const QString path = programDir + QLatin1Char('/') + QLatin1String(name);
    if (::lstat(native(path).constData(), &info) != 0)
        return errno == ENOENT && owner ? WorkName::Missing : WorkName::Foreign;
    // The journal must be a regular file, the other work names must be folders; the right name
    // with the wrong type is Foreign.
    const bool journal = qstrcmp(name, kJournalName) == 0;
    const bool type = journal ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
    return type && owner && info.st_uid == *owner ? WorkName::Own : WorkName::Foreign;
}

// Returns true when the folder is absent, which makes repeated clean-ups harmless. A link, a file
// or another user's folder is left alone and gives false. Success also requires that the folder is
// really gone after the walk, not merely that the walk reported no error.
bool removeOwnFolder(const QString& programDir, const QString& folder)
{
    const std::optional<uid_t> owner = ownerOf(programDir);
    struct stat info = {};
    if (::lstat(native(folder).constData(), &info) != 0)
        return errno == ENOENT;
    if (!owner || !S_ISDIR(info.st_mode) || info.st_uid != *owner)
        return false;
    // FTW_PHYS: a symbolic link inside is removed as a link, its target never reached.
    return ::nftw(native(folder).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0 &&
           kindOf(folder) == Kind::Missing;
}

} // namespace detail

} // namespace tarvonel::update
