#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace tarvonel {

class OptionsFile;

// How the group tree `Tw2` or the record list `Lv_pas` is drawn. Colours are the signed colour
// numbers of the options file (16777215 white; -16777194 a system colour).
struct ListAppearance
{
    int color = 16777215;
    QString fontName = QStringLiteral("MS Sans Serif");
    int fontColor = 4194368;
    int fontSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const ListAppearance&) const = default;
};

// What the main window takes from the options file (`TFrmMain.LoadOptions`): the text fields of its
// application state, with the values the rest of the program compares ("0", "1", "05" ...), and the
// appearance of its lists, panels and menus. The initial values are what a missing file gives.
struct MainOptions
{
    static constexpr int kMinimumWindowSide = 500;

    QString Lab_lang = QStringLiteral("Italiano");
    // Line 1 as read; windowSize is the outer size it gives the main window, at least 500 by 500,
    // and empty when the text does not hold two integers around an "x" (the window keeps its size).
    QString Lab_form = QStringLiteral("1010 x 710");
    std::optional<QSize> windowSize;
    QString Lab_icolok = QStringLiteral("1");   // lock the card when the program is minimised
    QString Lab_Inat = QStringLiteral("0");     // inactivity action: 0 lock, 1 close card, 2 lock and minimise, 3 end
    QString Lab_pulclip = QStringLiteral("0");  // clear the clipboard when the program closes
    QString Lab_clip = QStringLiteral("0");     // clear the clipboard after the countdown
    QString Lab_minat = QStringLiteral("10");   // inactivity limit in minutes, at least two digits
    QString Lab_reg = QStringLiteral("0");      // the ".Criptato" association was registered
    QString Lab_nmclip1 = QStringLiteral("15"); // countdown in seconds, at least 15
    QString Lab_clpval = QStringLiteral("1");   // with the countdown, also clear the clipboard at close
    QString Lab_desk = QStringLiteral("0");     // lock the card when the program loses the focus
    QString Lab_print = QStringLiteral("1");    // clear print queues and references after printing
    QString Lab_popup = QStringLiteral("0");    // "1": the group popup menu shows no icons

    ListAppearance Tw2;
    ListAppearance Lv_pas;
    int workBlockPanelsColor = -16777194; // brush of the panels `Shape1` and `Shape3`
    bool groupPopupIcons = true;          // `PopupActionBarEx1`
    bool recordPopupIcons = true;         // `PopupMenu1`
    bool trayMenuIcons = true;            // `PopupActionBarEx2`

    bool operator==(const MainOptions&) const = default;
};

// Reads the main window's settings from the options lines. Each setting is read on its own, so a
// value that does not parse leaves only its own setting at its default. The inactivity action keeps
// its value from current when none of its four options is true.
MainOptions readMainOptions(const OptionsFile& options, const MainOptions& current = MainOptions{});

// The window size rule of line 1: the width is the text up to two characters before the last "x",
// the height the text from two characters after it; both must be integers.
std::optional<QSize> parseWindowState(const QString& text);

struct OptionsLine
{
    int number;
    QString text;

    bool operator==(const OptionsLine&) const = default;
};

// The lines `TFrmMain.WriteOptionsFile` puts into the options lines before saving: line 1 the main
// window's outer size, and line 42 while `Lab_reg` is "1".
QList<OptionsLine> mainWriterLines(QSize windowSize, const QString& Lab_reg);

// `TFrmMain.WriteOptionsFile`: puts mainWriterLines() into the options lines and saves them all.
// False when the save failed or no lines are held (options.errorString() says why).
[[nodiscard]] bool writeMainOptions(OptionsFile& options, QSize windowSize, const QString& Lab_reg);

} // namespace tarvonel
