#include "Icons.h"

#include <QFile>
#include <QStandardPaths>

#include <array>

namespace tarvonel::icons {

namespace {

// ImageList1. Indexes 0 to 12 are the default groups (Computer, Internet, Intranet, Rete, Programmi,
// eMail, Chat, Ufficio, Scuola, Banca, Posta, Servizi vari, File cifrati), 97 the root group; the others
// are free group choices or the pictures of the main window.
constexpr std::array<const char*, 113> kSmall = {
    "computer", "web-browser", "network-workgroup", "network-wired", "applications-system",      // 0
    "mail-unread", "user-available", "x-office-document", "accessories-dictionary", "security-high", // 5
    "mail-send", "preferences-other", "dialog-password", "system-lock-screen", "emblem-default",   // 10
    "drive-harddisk", "emblem-favorite", "security-medium", "applications-internet", "applications-office", // 15
    "applications-graphics", "document-print", "applications-science", "applications-utilities", // 20
    "accessories-calculator", "accessories-text-editor", "view-refresh", "address-book-new",     // 24
    "audio-card", "camera-photo", "camera-video", "contact-new", "emblem-documents",             // 28
    "emblem-downloads", "emblem-important", "emblem-mail", "emblem-new", "emblem-package",       // 33
    "emblem-photos", "security-low", "emblem-system", "emblem-web", "folder-visiting",           // 38
    "help-browser", "insert-image", "insert-link", "mail-attachment", "mail-forward",            // 43
    "mail-mark-important", "mail-message-new", "mail-read", "mail-signed-verified", "media-optical", // 48
    "multimedia-player", "network-server", "network-wireless", "preferences-desktop",            // 53
    "preferences-desktop-font", "preferences-desktop-keyboard", "preferences-desktop-locale",    // 57
    "preferences-desktop-theme", "preferences-system", "printer", "software-update-available",   // 60
    "starred", "system-file-manager", "system-users", "tools-check-spelling", "user-bookmarks",  // 64
    "user-desktop", "user-home", "utilities-terminal", "x-office-address-book", "x-office-calendar", // 69
    "x-office-drawing", "x-office-presentation", "x-office-spreadsheet", "folder-documents",     // 74
    "folder-music", "folder-pictures", "folder-videos", "folder-download", "folder-remote",      // 78
    "audio-x-generic", "video-x-generic", "image-x-generic", "text-html", "package-x-generic",   // 83
    "application-certificate", "font-x-generic", "audio-headphones", "drive-removable-media",    // 88
    "media-removable", "printer-network", "user-trash", "start-here", "document-properties",    // 92
    "folder",                                                                                     // 97: root
    "dialog-information", "dialog-question",                                                      // 98
    "system-run", "accessories-dictionary", "accessories-dictionary", "accessories-dictionary",  // 100
    "document-open", "dialog-error", "document-save", "document-save", "edit-copy",             // 104
    "security-high", "edit-delete", "preferences-system-privacy", "edit-find",                   // 109
};

struct LargeIcon
{
    int index;
    const char* name;
};

// ImageList3: the pictures the main window and the tray use; other indexes show the program icon.
constexpr LargeIcon kLarge[] = {
    {17, "security-medium"},   // tray: card open
    {18, "changes-prevent"},   // tray: card locked
    {22, "system-lock-screen"}, // home tab while the card is locked
    {23, "preferences-desktop-locale"},
    {26, "user-bookmarks"},     // organise favourites
    {30, "security-high"},      // program picture
    {35, "preferences-desktop"}, // control panel
    {39, "system-run"},
    {40, "system-search"},
    {41, "computer"},
};

} // namespace

void ensureIconTheme()
{
    // Platforms without a desktop theme (offscreen, minimal) search neither the desktop's icon
    // folders nor any theme: add the folders, then the desktop's default theme.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& folder : dataFolders) {
        if (!paths.contains(folder))
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        for (const QString& folder : dataFolders) {
            if (QFile::exists(folder + QStringLiteral("/Adwaita/index.theme"))) {
                QIcon::setThemeName(QStringLiteral("Adwaita"));
                break;
            }
        }
    }
}

QString smallName(int index)
{
    if (index < 0 || index >= int(kSmall.size()))
        index = kDefaultGroupIcon;
    return QString::fromLatin1(kSmall[std::size_t(index)]);
}

QIcon small(int index)
{
    return QIcon::fromTheme(smallName(index));
}

QIcon large(int index)
{
    for (const auto& icon : kLarge) {
        if (icon.index == index)
            return QIcon::fromTheme(QString::fromLatin1(icon.name));
    }
    return QIcon::fromTheme(QStringLiteral("security-high"));
}

QIcon named(const char* themeName)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName));
}

} // namespace tarvonel::icons
