/*
 * Ties file types to the program on a freedesktop.org desktop and writes launchers for it.
 * Registering a type first looks for another program's claim, then writes a MIME package, a
 * desktop entry and a default line in mimeapps.list, and last has the system tools compile the
 * databases; unregistering takes the same three traces away and compiles again. The files are
 * joined by the MIME type and by the desktop ID, which is also the entry's file name, so these
 * must agree everywhere. Files are written whole through the atomic file layer, and mimeapps.list
 * is edited line by line so that foreign lines survive.
 */
#include "DesktopIntegration.h"

#include "AtomicFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <utility>

namespace tarvonel::desktop {

namespace {

constexpr char kMimeAppsList[] = "mimeapps.list";
constexpr char kDefaultApplications[] = "[Default Applications]";
constexpr char kProgramName[] = "Tarvonel Ombrisca";
constexpr char kProgramIcon[] = "dialog-password";
// No MIME data file of a desktop comes near this; a larger one is not read.
constexpr qint64 kMaximumDataFileBytes = 64 * 1024 * 1024;

// Gives the exit code of a program that ended normally. The value -1 covers the rest: not found on
// the path, not started, not finished within 60 seconds, or crashed.
int runFromPath(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return -1;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    // With the null device on all three channels the tool reads an immediate end of input instead
    // of waiting for some, and its output does not mix with the program's own.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // The kill is only a request to the system; this second wait lets the process end before
        // the QProcess object is destroyed.
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    // An empty result means the file could not be opened or is too large; an existing file of no
    // bytes gives an empty array instead. Callers rely on the difference.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumDataFileBytes)
        return std::nullopt;
    return file.readAll();
}

// Through the atomic file layer: the old file stays byte-identical when any step fails. A file that is a
// link (dotfiles kept elsewhere) is written where the link points, so the link stays.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    // The folders may not exist yet for a new user, and the atomic layer opens its temporary file
    // in the target's folder, so they are made first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QFileInfo info(path);
    // exists() follows the link, so it is false for a link whose target is gone.
    // canonicalFilePath() would be empty then, so the link's own path is written and the rename
    // replaces the link.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    return tryWriteFileAtomically(QFile::encodeName(target).toStdString(),
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool removeIfPresent(const QString& path)
{
    QFileInfo info(path);
    // A file that is already absent counts as removed, so unregistering twice succeeds.
    // isSymLink() is asked as well because exists() is false for a dangling link, which still has
    // to go.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

// The string escapes of the desktop entry format, for a value of type string.
QString escapeString(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += ch;
        }
    }
    // A leading blank would be dropped by readers.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString baseName(const FileType& type)
{
    // The extension ".Criptato" gives "tarvonel-criptato". This stem names both the MIME package
    // and the desktop entry, so changing it would leave files written under the old stem unfound.
    QString name = type.extension.toLower();
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return QStringLiteral("tarvonel-") + name;
}

QString globOf(const FileType& type)
{
    return QLatin1Char('*') + type.extension;
}

// The lines of mimeapps.list belong to the user and to other programs and need not be valid UTF-8, so
// they are read, compared and written as bytes; only our own lines are made from text.

// Desktop IDs of a mimeapps.list value "a.desktop;b.desktop;".
QList<QByteArray> desktopIds(const QByteArray& value)
{
    QList<QByteArray> ids;
    for (const QByteArray& id : value.split(';')) {
        const QByteArray trimmed = id.trimmed();
        // Blank parts are dropped, so the closing semicolon adds no ID: "a.desktop; ;b.desktop;"
        // gives two.
        if (!trimmed.isEmpty())
            ids << trimmed;
    }
    return ids;
}

bool isSectionHeader(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

// The key of a "key=value" line, without blanks; empty for comments and other lines.
QByteArray keyOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('#'))
        return {};
    const qsizetype eq = trimmed.indexOf('=');
    // A line that starts with the equals sign has no key and is treated like a line without one.
    // "a/b = c.desktop" gives "a/b".
    return eq <= 0 ? QByteArray() : trimmed.left(eq).trimmed();
}

QByteArray valueOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.mid(eq + 1).trimmed();
}

// A mimeapps.list held as its lines, so that a change touches only the lines it is about.
struct MimeAppsList
{
    QList<QByteArray> lines;
    bool endsWithNewline = true;

    // A missing or empty file gives an empty list, which can be filled and written. A file that
    // exists but cannot be read gives nothing, so that callers do not write a fresh list over the
    // user's entries.
    static std::optional<MimeAppsList> read(const QString& path)
    {
        MimeAppsList list;
        if (!QFileInfo::exists(path))
            return list;
        const std::optional<QByteArray> bytes = readSmallFile(path);
        if (!bytes)
            return std::nullopt;
        if (bytes->isEmpty())
            return list;
        list.endsWithNewline = bytes->endsWith('\n');
        list.lines = bytes->split('\n');
        // Splitting "a\nb\n" gives "a", "b" and an empty part after the last newline. That part is
        // dropped here and the flag makes bytes() put the newline back, so an unchanged list is
        // written as it was read.
        if (list.endsWithNewline)
            list.lines.removeLast();
        return list;
    }

    QByteArray bytes() const
    {
        QByteArray out = lines.join('\n');
        if (endsWithNewline && !lines.isEmpty())
            out += '\n';
        return out;
    }

    // Index of the line of key in the default-applications section, or -1.
    qsizetype findDefault(const QByteArray& key, qsizetype* sectionLine = nullptr) const
    {
        // Only lines below a default-applications header count, as the same key may also stand in
        // other sections. If the header occurs more than once, each such section is searched, but
        // sectionLine keeps the first one.
        bool inSection = false;
        if (sectionLine)
            *sectionLine = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (isSectionHeader(lines[i])) {
                inSection = lines[i].trimmed() == kDefaultApplications;
                if (inSection && sectionLine && *sectionLine < 0)
                    *sectionLine = i;
                continue;
            }
            if (inSection && keyOf(lines[i]) == key)
                return i;
        }
        return -1;
    }
};

// A MIME type other than ours that claims the glob, in one MIME package file.
bool packageClaimsGlob(const QByteArray& xml, const QString& glob, const QString& ourType)
{
    QXmlStreamReader reader(xml);
    QString currentType;
    // Broken XML ends the loop as well, since atEnd() is also true after a parse error; a claim
    // found before the error still counts.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The type is remembered because the glob elements nested in it do not repeat it. The
            // pattern is compared without case, so another type's "*.OVN" claims "*.ovn".
            if (reader.name() == QLatin1String("mime-type"))
                currentType = reader.attributes().value(QLatin1String("type")).toString();
            else if (reader.name() == QLatin1String("glob") && currentType != ourType &&
                     cp1252::equalWithoutCase(reader.attributes().value(QLatin1String("pattern")), glob))
                return true;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("mime-type")) {
            currentType.clear();
        }
    }
    return false;
}

// The same in a compiled "globs2" ("weight:type:glob[:flags]") or "globs" ("type:glob") file.
bool globsClaimGlob(const QByteArray& data, const QString& glob, const QString& ourType, bool withWeight)
{
    for (const QByteArray& raw : data.split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char(':'));
        // Index of the type field; the glob is the next one. "50:text/x-a:*.ovn" has the type at 1
        // and needs three fields, "text/x-a:*.ovn" has it at 0 and needs two.
        const int first = withWeight ? 1 : 0;
        if (fields.size() < first + 2)
            continue;
        if (fields[first] != ourType && cp1252::equalWithoutCase(fields[first + 1], glob))
            return true;
    }
    return false;
}

// Name, comment and icon are escaped here, but exec and extraLines go in as they are: exec must
// come from quoteExecArgument, which has escaped it already, and extraLines must end its own lines
// with a newline.
QString desktopEntryText(const QString& name, const QString& comment, const QString& exec, const QString& icon,
                         const QString& extraLines)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.4\n");
    text += QStringLiteral("Name=") + escapeString(name) + QLatin1Char('\n');
    if (!comment.isEmpty())
        text += QStringLiteral("Comment=") + escapeString(comment) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeString(icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += extraLines;
    return text;
}

} // namespace

XdgFolders XdgFolders::fromEnvironment()
{
    XdgFolders folders;
    folders.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.desktopDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    folders.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folders;
}

FileType cardFileType()
{
    // The extension carries its dot: globOf puts only the asterisk before it, giving "*.ovn". The
    // MIME type is the key in mimeapps.list, so a changed one no longer matches lines written
    // before.
    return {QStringLiteral(".ovn"), QStringLiteral("application/x-tarvonel-card"),
            QStringLiteral("Tarvonel Orvane Ship"), QStringLiteral("dialog-password")};
}

FileType encryptedFileType()
{
    return {QStringLiteral(".Criptato"), QStringLiteral("application/x-tarvonel-encrypted"),
            QStringLiteral("Tarvonel File Criptato"), QStringLiteral("security-high")};
}

QString quoteExecArgument(const QString& argument)
{
    // Two layers are applied in turn. For /opt/a$b the loop puts a backslash before the dollar
    // sign, and escapeString then doubles that backslash, so a reader that undoes the string
    // escapes first is left with the quoted form.
    QString quoted = QStringLiteral("\"");
    for (QChar ch : argument) {
        switch (ch.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted += QLatin1Char('\\');
            quoted += ch;
            break;
        case '%':
            // A single percent sign would start a field code such as %f, so one that belongs to
            // the path is doubled.
            quoted += QLatin1String("%%");
            break;
        default:
            quoted += ch;
        }
    }
    quoted += QLatin1Char('"');
    // The string escapes apply first when the file is read, so they are added last here.
    return escapeString(quoted);
}

Associations::Associations(XdgFolders folders, QString executablePath, ProcessRunner run)
    : m_folders(std::move(folders)), m_executablePath(std::move(executablePath)), m_run(std::move(run))
{
    // An empty runner stands for the real one; a caller that passes its own decides what happens
    // when the database tools are to run and must keep to the same meaning of -1.
    if (!m_run)
        m_run = runFromPath;
}

QString Associations::desktopEntryId(const FileType& type)
{
    return baseName(type) + QStringLiteral(".desktop");
}

QString Associations::mimePackagePath(const FileType& type) const
{
    return m_folders.dataHome + QStringLiteral("/mime/packages/") + baseName(type) + QStringLiteral(".xml");
}

QString Associations::desktopEntryPath(const FileType& type) const
{
    return m_folders.dataHome + QStringLiteral("/applications/") + desktopEntryId(type);
}

QString Associations::mimeAppsListPath() const
{
    return m_folders.configHome + QLatin1Char('/') + QLatin1String(kMimeAppsList);
}

bool Associations::isRegistered(const FileType& type) const
{
    // Only the two files of our own are looked for. The default line in mimeapps.list is not
    // checked, so a type stays registered when the user picks another default program.
    return QFileInfo(mimePackagePath(type)).isFile() && QFileInfo(desktopEntryPath(type)).isFile();
}

// Looks in three places, and the first claim found decides: the user's package sources, the
// compiled glob databases and the default line in mimeapps.list. A file that cannot be read counts
// as holding no claim.
bool Associations::hasForeignAssociation(const FileType& type) const
{
    const QString glob = globOf(type);

    // User packages not yet compiled into the database count as much as compiled ones.
    const QDir packages(m_folders.dataHome + QStringLiteral("/mime/packages"));
    const QString ownPackage = QFileInfo(mimePackagePath(type)).fileName();
    for (const QFileInfo& info : packages.entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
        // Our own package is known by its file name and skipped before it is read; in the other
        // packages a glob listed under our MIME type is no foreign claim either.
        if (info.fileName() == ownPackage)
            continue;
        if (const auto xml = readSmallFile(info.filePath()); xml && packageClaimsGlob(*xml, glob, type.mimeType))
            return true;
    }

    // The compiled databases of the user's folder and of the system's data folders. The environment's own
    // user folder is left out when it is not ours, so that a test's folders see only themselves.
    QStringList dataDirs{m_folders.dataHome};
    const QString environmentHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (dir != environmentHome && !dataDirs.contains(dir))
            dataDirs << dir;
    }
    for (const QString& dir : dataDirs) {
        if (const auto globs2 = readSmallFile(dir + QStringLiteral("/mime/globs2"));
            globs2 && globsClaimGlob(*globs2, glob, type.mimeType, true))
            return true;
        if (const auto globs = readSmallFile(dir + QStringLiteral("/mime/globs"));
            globs && globsClaimGlob(*globs, glob, type.mimeType, false))
            return true;
    }

    const std::optional<MimeAppsList> list = MimeAppsList::read(mimeAppsListPath());
    if (list) {
        const qsizetype at = list->findDefault(type.mimeType.toUtf8());
        if (at >= 0) {
            for (const QByteArray& id : desktopIds(valueOf(list->lines[at]))) {
                // One ID other than ours is enough, even when ours stands first in the line. A
                // line that holds only our ID lets a repeated registration pass.
                if (id != desktopEntryId(type).toUtf8())
                    return true;
            }
        }
    }
    return false;
}

// False means that another program holds the type or that a step failed. There is no rollback: the
// files of earlier steps stay, and a later call writes them anew.
bool Associations::registerType(const FileType& type)
{
    if (hasForeignAssociation(type))
        return false;

    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        // Written before the first element is opened, the namespace lands on mime-info, the root,
        // and so covers the elements inside it.
        writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
        writer.writeStartElement(QStringLiteral("mime-info"));
        writer.writeStartElement(QStringLiteral("mime-type"));
        writer.writeAttribute(QStringLiteral("type"), type.mimeType);
        writer.writeTextElement(QStringLiteral("comment"), type.comment);
        if (!type.iconName.isEmpty()) {
            // The empty element stays open for attributes until the next element is written, so
            // its attribute has to follow at once.
            writer.writeEmptyElement(QStringLiteral("icon"));
            writer.writeAttribute(QStringLiteral("name"), type.iconName);
        }
        writer.writeEmptyElement(QStringLiteral("glob"));
        writer.writeAttribute(QStringLiteral("pattern"), globOf(type));
        writer.writeEndElement();
        writer.writeEndElement();
        writer.writeEndDocument();
    }
    if (!writeWhole(mimePackagePath(type), xml))
        return false;

    // The field code is added after the quoting. Inside the quoted argument its percent sign would
    // be doubled and the desktop would pass the text instead of the opened file.
    const QString exec = quoteExecArgument(m_executablePath) + QStringLiteral(" %f");
    // The entry exists to open files of this type; NoDisplay keeps it out of the menus, where the
    // launcher from writeProgramShortcut has its place.
    const QString entry =
        desktopEntryText(QString::fromLatin1(kProgramName), type.comment, exec, type.iconName,
                         QStringLiteral("MimeType=") + type.mimeType + QStringLiteral(";\nNoDisplay=true\n"));
    if (!writeWhole(desktopEntryPath(type), entry.toUtf8()))
        return false;

    std::optional<MimeAppsList> list = MimeAppsList::read(mimeAppsListPath());
    // Stopping here keeps an unreadable mimeapps.list from being replaced by one that holds only
    // our line.
    if (!list)
        return false;
    const QByteArray line = (type.mimeType + QLatin1Char('=') + desktopEntryId(type) + QLatin1Char(';')).toUtf8();
    qsizetype section = -1;
    const qsizetype at = list->findDefault(type.mimeType.toUtf8(), &section);
    if (at >= 0) {
        // The whole line can be replaced because a default line naming another program has already
        // made hasForeignAssociation() stop the registration.
        list->lines[at] = line;
    } else if (section >= 0) {
        // The new line goes directly below the first header, so it is inside the section whatever
        // follows; the lines after it move down by one.
        list->lines.insert(section + 1, line);
    } else {
        // A new section is set off by a blank line, unless the list is empty or already ends in
        // one.
        if (!list->lines.isEmpty() && !list->lines.last().trimmed().isEmpty())
            list->lines << QByteArray();
        list->lines << QByteArray(kDefaultApplications) << line;
        list->endsWithNewline = true;
    }
    if (!writeWhole(mimeAppsListPath(), list->bytes()))
        return false;

    return refreshDatabases();
}

bool Associations::unregisterType(const FileType& type)
{
    // Each removal stands to the left of the && so that it runs even when an earlier step failed;
    // ok only gathers the result, and as much as possible is cleaned up.
    bool ok = removeIfPresent(mimePackagePath(type));
    ok = removeIfPresent(desktopEntryPath(type)) && ok;

    std::optional<MimeAppsList> list = MimeAppsList::read(mimeAppsListPath());
    if (!list) {
        ok = false;
    } else {
        // Our entry goes from every list of the file; other programs' entries and lines stay.
        const QByteArray key = type.mimeType.toUtf8();
        bool changed = false;
        for (qsizetype i = 0; i < list->lines.size(); ++i) {
            if (keyOf(list->lines[i]) != key)
                continue;
            QList<QByteArray> ids = desktopIds(valueOf(list->lines[i]));
            // removeAll() returns how many were removed. With none the line is passed over, so a
            // line naming only other programs keeps its exact bytes.
            if (!ids.removeAll(desktopEntryId(type).toUtf8()))
                continue;
            changed = true;
            if (ids.isEmpty()) {
                list->lines.removeAt(i--);
            } else {
                // The other programs' IDs keep their order: "t=a.desktop;ours;b.desktop" becomes
                // "t=a.desktop;b.desktop;", where ours stands for our ID.
                list->lines[i] = key + '=' + ids.join(';') + ';';
            }
        }
        // Without a change the file is not written, so unregistering does not create a
        // mimeapps.list where there was none.
        if (changed)
            ok = writeWhole(mimeAppsListPath(), list->bytes()) && ok;
    }
    // The refresh comes first in the expression because it must run even after a failure: files
    // that were removed would otherwise stay in the compiled databases.
    return refreshDatabases() && ok;
}

bool Associations::refreshDatabases()
{
    // A tool that is not installed (-1) leaves the files to be compiled later; one that fails is a failure.
    const QString mimeDir = m_folders.dataHome + QStringLiteral("/mime");
    bool ok = true;
    // Without a packages folder there is nothing to compile, and the tool is not started. It is
    // given the mime folder above it, where it reads the packages and puts the compiled files that
    // hasForeignAssociation() searches.
    if (QFileInfo(mimeDir + QStringLiteral("/packages")).isDir()) {
        const int code = m_run(QStringLiteral("update-mime-database"), {mimeDir});
        ok = code == 0 || code == -1;
    }
    const QString applications = m_folders.dataHome + QStringLiteral("/applications");
    if (QFileInfo(applications).isDir()) {
        const int code = m_run(QStringLiteral("update-desktop-database"), {applications});
        ok = (code == 0 || code == -1) && ok;
    }
    return ok;
}

QString programShortcutPath(const XdgFolders& folders, ShortcutPlace place, const QString& name)
{
    QString file;
    bool dash = false;
    for (QChar ch : name.toLower()) {
        // Only ASCII letters and digits are kept, and each run of other characters becomes one
        // dash: "My Card (2)" gives "my-card-2.desktop". Names that differ only in such characters
        // therefore share one file, and the later shortcut replaces the earlier.
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))) {
            file += ch;
            dash = false;
        } else if (!file.isEmpty() && !dash) {
            file += QLatin1Char('-');
            dash = true;
        }
    }
    while (file.endsWith(QLatin1Char('-')))
        file.chop(1);
    // A name without a usable character, such as an empty one, would leave only the suffix, which
    // makes a hidden file; a fixed stem is used instead.
    if (file.isEmpty())
        file = QStringLiteral("tarvonel");
    file += QStringLiteral(".desktop");

    switch (place) {
    case ShortcutPlace::Desktop:
        // An unknown folder gives an empty path, which writeProgramShortcut() reports as a
        // failure; otherwise the file would end up in the root folder.
        return folders.desktopDir.isEmpty() ? QString() : folders.desktopDir + QLatin1Char('/') + file;
    case ShortcutPlace::Documents:
        return folders.documentsDir.isEmpty() ? QString() : folders.documentsDir + QLatin1Char('/') + file;
    case ShortcutPlace::Applications:
        return folders.dataHome + QStringLiteral("/applications/") + file;
    case ShortcutPlace::Autostart:
        return folders.configHome + QStringLiteral("/autostart/") + file;
    }
    return {};
}

bool writeProgramShortcut(const XdgFolders& folders, ShortcutPlace place, const QString& executablePath,
                          const QString& name)
{
    const QString path = programShortcutPath(folders, place, name);
    if (path.isEmpty())
        return false;
    const QString extra = place == ShortcutPlace::Applications ? QStringLiteral("Categories=Utility;\n") : QString();
    // A blank name would leave the launcher without a label, so the program's name is shown; the
    // file name is still derived from the name as given.
    const QString shown = name.trimmed().isEmpty() ? QString::fromLatin1(kProgramName) : name;
    const QString entry =
        desktopEntryText(shown, QString(), quoteExecArgument(executablePath), QString::fromLatin1(kProgramIcon), extra);
    if (!writeWhole(path, entry.toUtf8()))
        return false;
    // File managers start a launcher in a plain folder only when it is executable.
    if (place == ShortcutPlace::Desktop || place == ShortcutPlace::Documents) {
        QFile file(path);
        // The execute bits are added to the permissions the file has, so the rest stay as they
        // are. If this fails the result is false, although the launcher has been written.
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    return true;
}

} // namespace tarvonel::desktop
