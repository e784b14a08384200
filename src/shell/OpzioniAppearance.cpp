// The colours and fonts of the lists and panels on the tab "Interfaccia" of the options window.
#include "Opzioni.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QPainter>
#include <QPalette>

#include <exception>

namespace tarvonel {

namespace {

// A colour swatch for a picture combo: the colour with a dark frame.
QIcon swatch(const QColor& color)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(color);
    painter.drawRect(1, 1, 13, 13);
    return QIcon(picture);
}

} // namespace

QColor optionColorToQColor(int value)
{
    if (value < 0) {
        // System colours: the ones the template uses map onto the palette; others read as the window.
        switch (value & 0xFF) {
        case 20: // highlight of raised elements
        case 22:
            return QApplication::palette().color(QPalette::Light);
        case 5:
            return QApplication::palette().color(QPalette::Base);
        default:
            return QApplication::palette().color(QPalette::Window);
        }
    }
    const auto v = static_cast<unsigned>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int qColorToOptionColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

// The lines of the group tree (component 0) and of the record list (component 1).
struct ListOptions
{
    Option color;
    Option font;
    Option fontColor;
    Option fontSize;
    Option styles[4]; // bold, italic, underline, strike-out
};

constexpr ListOptions kListOptions[2] = {
    {Option::GroupListColor,
     Option::GroupListFont,
     Option::GroupListFontColor,
     Option::GroupListFontSize,
     {Option::GroupListBold, Option::GroupListItalic, Option::GroupListUnderline, Option::GroupListStrikeOut}},
    {Option::PasswordListColor,
     Option::PasswordListFont,
     Option::PasswordListFontColor,
     Option::PasswordListFontSize,
     {Option::PasswordListBold, Option::PasswordListItalic, Option::PasswordListUnderline,
      Option::PasswordListStrikeOut}},
};

// The colour of a component when the options do not hold one, which "Ripristina" stores.
QString defaultColor(Option color)
{
    return QString::fromLatin1(optionLine(color).byDefault);
}

} // namespace

// The options lines held since the window was shown are read, so a colour chosen a moment ago and not
// yet stored is never replaced by the file's.
void TFrmOpzioni::LoadListAppearance(int component, QColor& color, FontChoice& font, int& fontColor) const
{
    const OptionsFile& options = m_host.options;
    if (component == 2) {
        color = optionColorToQColor(readOptionNumber(options, Option::WorkBlockPanelsColor));
        return;
    }
    const ListOptions& list = kListOptions[component];
    color = optionColorToQColor(readOptionNumber(options, list.color));
    font.family = readOptionText(options, list.font);
    fontColor = readOptionNumber(options, list.fontColor);
    font.pointSize = readOptionNumber(options, list.fontSize);
    font.bold = readOptionFlag(options, list.styles[0]);
    font.italic = readOptionFlag(options, list.styles[1]);
    font.underline = readOptionFlag(options, list.styles[2]);
    font.strikeOut = readOptionFlag(options, list.styles[3]);
}

void TFrmOpzioni::SbColClick()
{
    try {
        const int component = Cbcol->currentIndex();
        if (component < 0)
            return;
        QColor color;
        FontChoice font;
        int fontColor = 0;
        LoadListAppearance(component, color, font, fontColor);
        std::optional<QColor> chosen;
        if (m_host.chooseColor) {
            chosen = m_host.chooseColor(color);
        } else {
            const QColor picked = QColorDialog::getColor(color, this);
            if (picked.isValid())
                chosen = picked;
        }
        if (!chosen)
            return;
        const QString value = QString::number(qColorToOptionColor(*chosen));
        ReplaceOption(component == 2 ? Option::WorkBlockPanelsColor : kListOptions[component].color, value);
        ShowColourSwatches();
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbFontClick()
{
    try {
        const int component = Cbcol->currentIndex();
        if (component != 0 && component != 1)
            return;
        QColor color;
        FontChoice font;
        int fontColor = 0;
        LoadListAppearance(component, color, font, fontColor);
        std::optional<FontChoice> chosen;
        if (m_host.chooseFont) {
            chosen = m_host.chooseFont(font);
        } else {
            QFont initial(font.family, font.pointSize);
            initial.setBold(font.bold);
            initial.setItalic(font.italic);
            initial.setUnderline(font.underline);
            initial.setStrikeOut(font.strikeOut);
            bool ok = false;
            const QFont picked = QFontDialog::getFont(&ok, initial, this);
            if (ok) {
                chosen = FontChoice{picked.family(), picked.pointSize(), picked.bold(),
                                    picked.italic(), picked.underline(), picked.strikeOut()};
            }
        }
        if (!chosen)
            return;
        const ListOptions& list = kListOptions[component];
        // The font dialog chooses no colour: the font colour goes back as it was read.
        ReplaceOption(list.font, chosen->family);
        ReplaceOption(list.fontColor, QString::number(fontColor));
        ReplaceOption(list.fontSize, QString::number(chosen->pointSize));
        const bool styles[4] = {chosen->bold, chosen->italic, chosen->underline, chosen->strikeOut};
        for (int i = 0; i < 4; ++i)
            ReplaceOption(list.styles[i], optionFlagText(styles[i]));
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbRipClick()
{
    const int component = Cbcol->currentIndex();
    if (component < 0)
        return;
    if (component == 2) {
        ReplaceOption(Option::WorkBlockPanelsColor, defaultColor(Option::WorkBlockPanelsColor));
        ShowColourSwatches();
        return;
    }
    const ListOptions& list = kListOptions[component];
    if (findChild<QCheckBox*>(QStringLiteral("Cb10"))->isChecked())
        ReplaceOption(list.color, defaultColor(list.color));
    if (findChild<QCheckBox*>(QStringLiteral("Cb11"))->isChecked()) {
        // The group tree's default is bold, the record list's plain.
        const bool bold = component == 0;
        ReplaceOption(list.styles[0], optionFlagText(bold));
        for (int i = 1; i < 4; ++i)
            ReplaceOption(list.styles[i], optionFlagText(false));
    }
    ShowColourSwatches();
}

// Each component of `Cbcol` shows its colour as the options lines hold it now.
void TFrmOpzioni::ShowColourSwatches()
{
    for (int component = 0; component < Cbcol->count(); ++component) {
        QColor color;
        FontChoice font;
        int fontColor = 0;
        LoadListAppearance(component, color, font, fontColor);
        Cbcol->setItemIcon(component, swatch(color));
    }
}

} // namespace tarvonel
