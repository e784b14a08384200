/*
 * Turns option lines into the main window's settings and puts the few lines the window owns back.
 * readMainOptions starts from a fresh MainOptions and takes only the inactivity action from the
 * current one, so other settings do not carry over. parseWindowState reads the size text that
 * mainWriterLines produces, and the two have to keep the same format. writeMainOptions replaces
 * those lines in the held options and then saves them all.
 */
#include "MainOptions.h"
#include "appdata/OptionLines.h"

#include "OptionsFile.h"

#include <algorithm>

namespace tarvonel {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The four style keys follow the list's key prefix: "ListgroupfontStyle(fsBold)" and so on.
ListAppearance readAppearance(const OptionsFile& options, const QString& prefix, const QString& stylePrefix)
{
    // A default-constructed ListAppearance supplies the fallbacks for colours, font and size, so
    // changing them in the struct changes them here too.
    const ListAppearance defaults;
    ListAppearance list;
    list.color = options.readInt(prefix + QStringLiteral("color"), defaults.color);
    list.fontName = options.readString(prefix + QStringLiteral("font"), defaults.fontName);
    list.fontColor = options.readInt(prefix + QStringLiteral("fontColor"), defaults.fontColor);
    list.fontSize = options.readInt(prefix + QStringLiteral("fontSize"), defaults.fontSize);
    list.bold = options.readBool(stylePrefix + QStringLiteral("(fsBold)"), false);
    list.italic = options.readBool(stylePrefix + QStringLiteral("(fsItalic)"), false);
    list.underline = options.readBool(stylePrefix + QStringLiteral("(fsUnderline)"), false);
    list.strikeOut = options.readBool(stylePrefix + QStringLiteral("(fsStrikeOut)"), false);
    return list;
}

} // namespace

// For "1010 x 710" the "x" is at index 5: the first 4 characters give 1010 and the text from index
// 7 gives 710. Without blanks, "800x600" would be cut to "80" and "00". An "x" at the very start
// needs the explicit empty width, because left() with a negative count returns the whole string.
std::optional<QSize> parseWindowState(const QString& text)
{
    const qsizetype x = text.lastIndexOf(u'x');
    if (x < 0)
        return std::nullopt;
    // One character each side of the "x" is taken to be a blank and dropped, whatever it is.
    const QString width = x >= 1 ? text.left(x - 1) : QString();
    const QString height = text.mid(x + 2);
    const std::optional<int> w = OptionsFile::parseInt(width);
    const std::optional<int> h = OptionsFile::parseInt(height);
    if (!w || !h)
        return std::nullopt;
    // Each side is raised on its own, so "300 x 900" gives 500 by 900.
    return QSize(std::max(*w, MainOptions::kMinimumWindowSide), std::max(*h, MainOptions::kMinimumWindowSide));
}

MainOptions readMainOptions(const OptionsFile& options, const MainOptions& current)
{
    MainOptions out;

    out.Lab_lang = options.readString(optionKey(Option::LanguagePack), QStringLiteral("Italiano"));

    // The text is kept as read even when it gives no size, so Lab_form and windowSize can
    // disagree: a raised side shows only in windowSize.
    out.Lab_form = options.readString(optionKey(Option::WindowState), QStringLiteral("1010 x 710"));
    out.windowSize = parseWindowState(out.Lab_form);

    out.Lab_icolok = flag(options.readBool(optionKey(Option::CardLockIconProgram), true));

    // Radio choices: the last one that is true wins.
    out.Lab_Inat = current.Lab_Inat;
    // CardLock counts as true when its line is missing, so the value from current survives only
    // when CardLock is read as false and the three tests below fail as well. With CardLock and
    // ProgramClose both true, the result is "3", so the order of these tests matters.
    if (options.readBool(optionKey(Option::CardLock), true))
        out.Lab_Inat = QStringLiteral("0");
    if (options.readBool(optionKey(Option::CardClose), false))
        out.Lab_Inat = QStringLiteral("1");
    if (options.readBool(optionKey(Option::ApplicationMinimize), false))
        out.Lab_Inat = QStringLiteral("2");
    if (options.readBool(optionKey(Option::ProgramClose), false))
        out.Lab_Inat = QStringLiteral("3");

    out.Lab_pulclip = flag(options.readBool(optionKey(Option::ClipboardClearProgramClose), false));

    // A limit of 0 or less becomes 1 and is stored as "01"; 5 gives "05", and 120 stays "120"
    // because the padding does not cut.
    const int minutes = std::max(options.readInt(optionKey(Option::TimeProgramClose), 10), 1);
    out.Lab_minat = QString::number(minutes).rightJustified(2, u'0');

    out.Lab_reg = flag(options.readBool(optionKey(Option::ShellPopupMenu1), false));

    // Set both ways, so that turning the countdown off takes effect without a restart.
    out.Lab_clip = flag(options.readBool(optionKey(Option::TimeClipboardClear), false));

    // The countdown has 15 as both default and floor: 5 gives "15" and 40 gives "40".
    const int seconds = std::max(options.readInt(optionKey(Option::TimeSecondClipboardClear), 15), 15);
    out.Lab_nmclip1 = QString::number(seconds);

    out.Lab_clpval = flag(options.readBool(optionKey(Option::ClipboardValuesClearProgramClose), true));
    out.Lab_desk = flag(options.readBool(optionKey(Option::CardLockWindowsDesktop), false));
    out.Lab_print = flag(options.readBool(optionKey(Option::TailPrintClear), true));

    out.Tw2 = readAppearance(options, QStringLiteral("Listgroup"), QStringLiteral("ListgroupfontStyle"));
    out.Lv_pas = readAppearance(options, QStringLiteral("Listpassw"), QStringLiteral("ListpasswFontStyle"));
    out.workBlockPanelsColor = options.readInt(optionKey(Option::WorkBlockPanelsColor), -16777194);

    out.groupPopupIcons = options.readBool(optionKey(Option::IconGroupPopupMenu), true);
    // Lab_popup holds the opposite of the option: "1" when the icons are off.
    out.Lab_popup = flag(!out.groupPopupIcons);
    out.recordPopupIcons = options.readBool(optionKey(Option::IconPasswordPopupMenu), true);
    out.trayMenuIcons = options.readBool(optionKey(Option::IconTrayMenu), true);

    return out;
}

QList<OptionsLine> mainWriterLines(QSize windowSize, const QString& Lab_reg)
{
    QList<OptionsLine> lines;
    lines.append({optionLine(Option::WindowState).line,
                  optionLineText(Option::WindowState,
                                 QStringLiteral("%1 x %2").arg(windowSize.width()).arg(windowSize.height()))});
    // Any other value adds no line, so the held ShellPopupMenu2 line stays as it is and is not
    // switched off here.
    if (Lab_reg == u"1")
        lines.append(
            {optionLine(Option::ShellPopupMenu2).line, optionLineText(Option::ShellPopupMenu2, optionFlagText(true))});
    return lines;
}

bool writeMainOptions(OptionsFile& options, QSize windowSize, const QString& Lab_reg)
{
    // The lines are held either up to line 117 at least or not at all, and then save() refuses.
    for (const OptionsLine& line : mainWriterLines(windowSize, Lab_reg))
        (void)options.replaceLine(line.number, line.text);
    return options.save();
}

} // namespace tarvonel
