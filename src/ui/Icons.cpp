/*
 * Turns picture numbers and theme names into icons of the current freedesktop theme. Two constant
 * tables give the theme name for each number: small() reads its table by position, large()
 * searches a shorter one with gaps, and named() needs no table. All three end in fromTheme(),
 * which wraps the theme's icon in an engine that passes enabled pictures through and computes its
 * own form for disabled ones, shared through Qt's pixmap cache. ensureIconTheme() sets the
 * process-wide search paths and theme name these lookups depend on; a lookup made before it sees
 * whatever theme was set until then.
 */
#include "Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStandardPaths>

#include <array>

namespace tarvonel::icons {

namespace {

// ImageList1. Indexes 0 to 12 are the default groups (Computer, Internet, Intranet, Rete, Programmi,
// eMail, Chat, Ufficio, Scuola, Banca, Posta, Servizi vari, File cifrati), 97 the root group; 13 to 96 are
// free group choices, and where a window shows one of them beside a command or a feature, the picture
// means that command. 98 and above are the pictures of the windows only.
constexpr std::array<Picture, 118> kSmall = {{
    {0, "computer", "computer"},
    {1, "internet-web-browser", "internet"},
    {2, "network-workgroup", "intranet"},
    {3, "network-wired", "network"},
    {4, "applications-system", "programs"},
    {5, "mail-unread", "email"},
    {6, "im-user", "chat"},
    {7, "x-office-document", "office"},
    {8, "applications-education-school", "school"},
    {9, "view-bank", "bank"},
    {10, "mail-send", "post"},
    {11, "preferences-other", "services"},
    {12, "document-encrypt", "encrypted"},
    {13, "accessories-dictionary", "dictionaries"},
    {14, "view-certificate", "certificate"},
    {15, "drive-harddisk", "disk"},
    {16, "emblem-favorite", "favourite"},
    {17, "security-medium", "strength"},
    {18, "applications-internet", "web"},
    {19, "applications-office", "documents"},
    {20, "applications-graphics", "graphics"},
    {21, "document-print", "print"},
    {22, "applications-science", "science"},
    {23, "applications-utilities", "utilities"},
    {24, "accessories-calculator", "calculator"},
    {25, "accessories-text-editor", "editor"},
    {26, "system-software-update", "update"},
    {27, "address-book-new", "addresses"},
    {28, "audio-card", "audio"},
    {29, "camera-photo", "camera"},
    {30, "camera-web", "webcam"},
    {31, "contact-new", "contact"},
    {32, "document-multiple", "papers"},
    {33, "preferences-desktop-color", "colours"},
    {34, "emblem-important", "important"},
    {35, "mail-folder-inbox", "inbox"},
    {36, "emblem-new", "new"},
    {37, "package", "box"},
    {38, "folder-image", "photos"},
    {39, "accessories-character-map", "alphabet"},
    {40, "preferences-desktop-display", "display"},
    {41, "globe", "world"},
    {42, "folder-open", "open"},
    {43, "help-hint", "hint"},
    {44, "audio-volume-muted", "silence"},
    {45, "preferences-desktop-notification", "notices"},
    {46, "mail-attachment", "attachment"},
    {47, "mail-forward", "forward"},
    {48, "task-complete", "success"},
    {49, "mail-message-new", "message"},
    {50, "mail-read", "read"},
    {51, "preferences-desktop-cryptography", "antibrute"},
    {52, "configure", "options"},
    {53, "multimedia-player", "player"},
    {54, "network-server", "server"},
    {55, "network-wireless", "wireless"},
    {56, "preferences-desktop", "desktop"},
    {57, "x-office-address-book", "addressbook"},
    {58, "x-office-calendar", "calendar"},
    {59, "cpu", "memory"},
    {60, "task-attempt", "neutral"},
    {61, "preferences-system", "system"},
    {62, "go-home", "home"},
    {63, "document-export", "send"},
    {64, "rating", "star"},
    {65, "system-file-manager", "files"},
    {66, "system-users", "users"},
    {67, "package-x-generic", "package"},
    {68, "bookmarks", "bookmarks"},
    {69, "user-desktop", "workspace"},
    {70, "user-home", "house"},
    {71, "utilities-terminal", "terminal"},
    {72, "preferences-desktop-font", "font"},
    {73, "input-keyboard", "keyboard"},
    {74, "x-office-drawing", "drawing"},
    {75, "x-office-presentation", "slides"},
    {76, "x-office-spreadsheet", "sheet"},
    {77, "folder-documents", "folder"},
    {78, "user-trash", "bin"},
    {79, "folder-pictures", "pictures"},
    {80, "folder-videos", "videos"},
    {81, "folder-locked", "cards"},
    {82, "preferences-desktop-filetype-association", "associate"},
    {83, "edit-clear", "unassociate"},
    {84, "video-x-generic", "film"},
    {85, "image-x-generic", "image"},
    {86, "utilities-file-archiver", "backup"},
    {87, "tools-check-spelling", "word"},
    {88, "dialog-cancel", "cancel"},
    {89, "application-x-font-ttf", "typeface"},
    {90, "audio-headphones", "headphones"},
    {91, "drive-removable-media", "removable"},
    {92, "audio-volume-high", "sound"},
    {93, "scanner", "scanner"},
    {94, "folder-music", "music"},
    {95, "start-here", "start"},
    {96, "wallet-closed", "card"},
    {97, "folder", "root"},
    {98, "window-close", "close"},
    {99, "dialog-ok", "ok"},
    {100, "roll", "generator"},
    {101, "flag-green", "italian"},
    {102, "flag-blue", "english"},
    {103, "flag-red", "latin"},
    {104, "document-open", "browse"},
    {105, "dialog-error", "error"},
    {106, "document-save", "save"},
    {107, "document-save-as", "saveas"},
    {108, "edit-copy", "copy"},
    {109, "dialog-password", "password"},
    {110, "edit-delete", "delete"},
    {111, "view-refresh", "refresh"},
    {112, "edit-find", "search"},
    {113, "text-x-generic", "file"},
    {114, "document-open-folder", "scan"},
    {115, "dialog-warning", "warning"},
    {116, "application-pgp-keys", "keyfile"},
    {117, "help-contents", "help"},
}};

// ImageList3: the pictures the windows, the reports and the tray use; other indexes show the program icon.
constexpr Picture kLarge[] = {
    {1, "dialog-password", "masterkey"},
    {2, "document-open", "opencard"},
    {8, "preferences-desktop-cryptography", "security"},
    {11, "accessories-character-map", "alphabet"},
    {14, "x-office-address-book", "addressbook"},
    {15, "help-about", "about"},
    {16, "configure", "options"},
    {17, "security-high", "open"},
    {18, "object-locked", "locked"},
    {19, "preferences-desktop-filetype-association", "associations"},
    {21, "drive-harddisk", "backup"},
    {22, "system-lock-screen", "lock"},
    {23, "preferences-desktop-locale", "languages"},
    {26, "bookmarks-organize", "favourites"},
    {30, "security-high", "program"},
    {34, "document-decrypt", "unlock"},
    {35, "preferences-desktop", "controlpanel"},
    {36, "view-pim-contacts", "contacts"},
    {37, "tools-check-spelling", "test"},
    {39, "system-run", "run"},
    {40, "system-search", "find"},
    {41, "computer", "system"},
};

// Must stay an index that kLarge contains: large() calls itself with it when a search fails, and
// that second call ends only because it finds a row.
constexpr int kProgramPicture = 30;

// A theme picture whose disabled form is plainly fainter than the enabled one. Qt's own disabled form
// only greys a picture, which leaves the theme's grey and pale pictures (a key, a pencil, a keyboard)
// as they were: here the grey is also drawn halfway to the window's colour, and at under half opacity.
class FadedWhenDisabled : public QIconEngine
{
public:
    explicit FadedWhenDisabled(QIcon theme) : m_theme(std::move(theme)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Disabled) {
            m_theme.paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        // On a device with ratio 2 a 16 x 16 rectangle needs 32 x 32 pixels, so the ratio travels
        // with the logical size. Without a device the picture is made at ratio 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap picture = faded(rect.size(), scale, state);
        // The theme may hand back a picture smaller than the rectangle. It is drawn at its own
        // logical size and centred, not stretched to fill.
        QRect target(QPoint(), picture.deviceIndependentSize().toSize());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    // At scale 1 device pixels and logical pixels are the same, so the request can share the
    // scaled path, disabled form included.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // A request for 32 x 32 at scale 2 becomes 16 x 16 logical, and QIcon::pixmap() applies the
    // scale again to reach 32 x 32 pixels. Without the division it would aim at 64 x 64.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size asked for is in device pixels.
        const QSize logical = (QSizeF(size) / scale).toSize();
        if (mode != QIcon::Disabled)
            return m_theme.pixmap(logical, scale, mode, state);
        return faded(logical, scale, state);
    }

    // The faded picture is computed from the enabled one without resizing, so the wrapped icon's
    // sizes hold for both forms.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_theme.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_theme.availableSizes(mode, state);
    }
    QString iconName() override { return m_theme.name(); }
    // Passes on the theme's answer, so that QIcon::isNull() still tells when the theme lacks the
    // name; the presence of this wrapper alone says nothing about it.
    bool isNull() override { return m_theme.isNull(); }
    QString key() const override { return QStringLiteral("tarvonel-faded"); }
    // QIcon asks for a clone when a shared icon has to detach, and owns the result. QIcon data is
    // implicitly shared, so the copy costs little.
    QIconEngine* clone() const override { return new FadedWhenDisabled(m_theme); }

private:
    // Returns the disabled form from the cache, or derives it pixel by pixel from the enabled
    // picture and stores it. The key must name everything the pixels depend on: with the window
    // colour in it, a switch from a light to a dark palette makes new pictures instead of
    // returning the old ones. Anything new that alters the result has to join the key.
    QPixmap faded(const QSize& logical, qreal scale, QIcon::State state) const
    {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        const QString key = QStringLiteral("tarvonel-faded-%1-%2-%3x%4@%5-%6-%7")
                                .arg(QIcon::themeName(), m_theme.name())
                                .arg(logical.width())
                                .arg(logical.height())
                                .arg(scale)
                                .arg(int(state))
                                .arg(window.rgb());
        QPixmap cached;
        // QPixmapCache may drop entries at any time to stay within its limit; a miss merely
        // computes the picture again.
        if (QPixmapCache::find(key, &cached))
            return cached;
        // Asks for the Normal mode on purpose: the Disabled one would already be greyed by Qt and
        // would then be faded a second time.
        const QPixmap enabled = m_theme.pixmap(logical, scale, QIcon::Normal, state);
        // In this format the colour channels are not multiplied by alpha, so the loop can set grey
        // and opacity independently. A null picture gives an image without rows, and the loop does
        // nothing.
        QImage image = enabled.toImage().convertToFormat(QImage::Format_ARGB32);
        const int towards = qGray(window.rgb());
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                // With a window grey of 240, a pixel of grey 100 becomes 100 + 140 / 2 = 170. On a
                // dark window of grey 40, a pixel of 200 becomes 200 - 160 / 2 = 120, so the
                // picture nears the background from either side.
                const int drawn = grey + (towards - grey) / 2;
                // Two fifths of the alpha: 255 becomes 102, and fully transparent pixels stay
                // transparent.
                line[x] = qRgba(drawn, drawn, drawn, qAlpha(line[x]) * 2 / 5);
            }
        }
        QPixmap picture = QPixmap::fromImage(image);
        // Takes the ratio the enabled picture really has, which can differ from the scale asked
        // for; the two forms then have the same logical size.
        picture.setDevicePixelRatio(enabled.devicePixelRatio());
        QPixmapCache::insert(key, picture);
        return picture;
    }

    QIcon m_theme;
};

// The QIcon takes ownership of the engine. Every icon handed out by this namespace passes through
// here, which is what gives them all the same disabled form.
QIcon fromTheme(const QString& name)
{
    return QIcon(new FadedWhenDisabled(QIcon::fromTheme(name)));
}

// Full-colour themes first: Qt greys their pictures for disabled controls, which it cannot do visibly
// for the grey symbolic pictures of the last one.
constexpr const char* kThemes[] = {"oxygen", "Adwaita"};

} // namespace

// Adds the system's icon folders to Qt's search paths, then selects the first entry of kThemes
// found in any of them. When none is installed the paths stay extended and the theme name is left
// as it was.
void ensureIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                              QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& folder : dataFolders) {
        // Qt's own paths keep their place at the front, and a folder already listed is not
        // searched twice.
        if (!paths.contains(folder))
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    for (const char* theme : kThemes) {
        // The themes form the outer loop, so preference beats folder order: the first theme in the
        // last folder still wins over the second theme in the first folder.
        for (const QString& folder : paths) {
            // The index.theme file is what makes a folder a theme in the freedesktop layout, so a
            // bare folder of the same name does not count.
            if (QFile::exists(folder + QLatin1Char('/') + QLatin1String(theme) + QStringLiteral("/index.theme"))) {
                if (QIcon::themeName() != QLatin1String(theme))
                    QIcon::setThemeName(QLatin1String(theme));
                return;
            }
        }
    }
}

// The span looks into a constant table with static storage, so it stays valid for the whole run.
std::span<const Picture> smallPictures()
{
    return kSmall;
}

std::span<const Picture> largePictures()
{
    return kLarge;
}

// Numbers outside the table, such as -1 or 118, fall back to the root group's picture, so a stored
// number needs no check by the caller.
QString smallName(int index)
{
    if (index < 0 || index >= int(kSmall.size()))
        index = kDefaultGroupIcon;
    // The row is picked by position and its index field is not consulted. Rows of kSmall therefore
    // have to stay in order and without gaps; an inserted row would shift every picture after it.
    return QString::fromLatin1(kSmall[std::size_t(index)].name);
}

QIcon small(int index)
{
    return fromTheme(smallName(index));
}

// Rows are matched by their index field because the table has gaps. Number 5, for example, has no
// row, so the call repeats with 30 and returns the program's picture.
QIcon large(int index)
{
    for (const auto& icon : kLarge) {
        if (icon.index == index)
            return fromTheme(QString::fromLatin1(icon.name));
    }
    return large(kProgramPicture);
}

// For pictures outside both tables. The name goes to the theme as it stands, with no fallback
// number.
QIcon named(const char* themeName)
{
    return fromTheme(QString::fromLatin1(themeName));
}

} // namespace tarvonel::icons
