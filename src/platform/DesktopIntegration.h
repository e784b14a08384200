#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvonel::desktop {

// The per-user folders of the XDG base-directory and user-dirs rules.
struct XdgFolders
{
    QString dataHome;   // $XDG_DATA_HOME, ~/.local/share
    QString configHome; // $XDG_CONFIG_HOME, ~/.config
    QString desktopDir; // XDG_DESKTOP_DIR of user-dirs.dirs, ~/Desktop
    // XDG_DOCUMENTS_DIR of user-dirs.dirs, ~/Documents; empty: no documents folder is known.
    QString documentsDir = {};

    static XdgFolders fromEnvironment();
};

// A file type the program opens: ".ovn" cards and ".Criptato" encrypted files.
struct FileType
{
    QString extension; // with its dot
    QString mimeType;
    QString comment;  // the type's name as the desktop shows it
    QString iconName; // a theme icon name
};

FileType cardFileType();
FileType encryptedFileType();

// One argument of a desktop entry's Exec key, as it is written in the file: always in double quotes,
// with the quoting rule's escapes for '"', '`', '$' and '\', "%%" for a literal '%', and then the
// string escapes of the entry format (so a literal '\' becomes four backslashes).
QString quoteExecArgument(const QString& argument);

// Runs a program with an argument list (never a shell) and waits for it; the exit code, or -1 when it
// could not be started or did not end normally.
using ProcessRunner = std::function<int(const QString& program, const QStringList& arguments)>;

// The file associations of the program for the user: a MIME package under dataHome/mime/packages
// (one file per type), a desktop entry under dataHome/applications and the default in the
// mimeapps.list of configHome; the desktop's databases are refreshed when their tools are present.
class Associations
{
public:
    // An empty runner runs the tools found on the PATH.
    Associations(XdgFolders folders, QString executablePath, ProcessRunner run = {});

    // Our MIME package and our desktop entry for the type are both present.
    bool isRegistered(const FileType& type) const;
    // Another MIME type claims the extension (user or system MIME data), or the user's default for our
    // MIME type is another program's entry.
    bool hasForeignAssociation(const FileType& type) const;

    // Writes our files for the type and makes our entry the default. With a foreign association nothing
    // is written and the result is false; false also when a file could not be written or a database
    // tool failed. An existing registration of ours is rewritten (the program may have moved).
    bool registerType(const FileType& type);
    // Deletes our MIME package and desktop entry for the type and our entry from mimeapps.list; every
    // other file and line stays as it was. False when one of them could not be removed.
    bool unregisterType(const FileType& type);

    // Where our files for the type are (whether or not they exist).
    QString mimePackagePath(const FileType& type) const;
    QString desktopEntryPath(const FileType& type) const;
    QString mimeAppsListPath() const;
    static QString desktopEntryId(const FileType& type);

private:
    bool refreshDatabases();

    XdgFolders m_folders;
    QString m_executablePath;
    ProcessRunner m_run;
};

enum class ShortcutPlace { Desktop, Documents, Applications, Autostart };

// A desktop entry that starts the program, in the desktop folder, the documents folder, the
// applications menu or the autostart folder (created when missing). The file is named after `name`
// (lower case, letters and digits only), so a name never leads outside the folder. False when it could
// not be written (the old file, if any, then stays as it was) or the folder is not known.
bool writeProgramShortcut(const XdgFolders& folders, ShortcutPlace place, const QString& executablePath,
                          const QString& name);
// The file writeProgramShortcut writes; empty when the place's folder is not known.
QString programShortcutPath(const XdgFolders& folders, ShortcutPlace place, const QString& name);

} // namespace tarvonel::desktop
