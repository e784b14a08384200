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

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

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

struct ListKeys
{
    int colorLine;
    const char* color;
    const char* font;
    const char* fontColor;
    const char* fontSize;
    const char* styles[4]; // bold, italic, underline, strike-out
};

constexpr ListKeys kListKeys[2] = {
    {47,
     "Listgroupcolor",
     "Listgroupfont",
     "ListgroupfontColor",
     "ListgroupfontSize",
     {"ListgroupfontStyle(fsBold)", "ListgroupfontStyle(fsItalic)", "ListgroupfontStyle(fsUnderline)",
      "ListgroupfontStyle(fsStrikeOut)"}},
    {55,
     "Listpasswcolor",
     "Listpasswfont",
     "ListpasswfontColor",
     "ListpasswfontSize",
     {"ListpasswfontStyle(fsBold)", "ListpasswfontStyle(fsItalic)", "ListpasswfontStyle(fsUnderline)",
      "ListpasswfontStyle(fsStrikeOut)"}},
};
constexpr int kPanelsColorLine = 63;
constexpr int kPanelsColorDefault = -16777194;
constexpr int kListColorDefault = 16777215;

QString lineText(const char* key, const QString& value)
{
    return QLatin1String(key) + QStringLiteral(" = ") + value;
}

} // namespace

// The options lines held since the window was shown are read, so a colour chosen a moment ago and not
// yet stored is never replaced by the file's.
void TFrmOpzioni::LoadListAppearance(int component, QColor& color, FontChoice& font, int& fontColor) const
{
    const OptionsFile& options = m_host.options;
    if (component == 2) {
        color = optionColorToQColor(options.readInt(QStringLiteral("WorkBlockPanelsColor"), kPanelsColorDefault));
        return;
    }
    const ListKeys& keys = kListKeys[component];
    color = optionColorToQColor(options.readInt(QLatin1String(keys.color), kListColorDefault));
    font.family = options.readString(QLatin1String(keys.font), QStringLiteral("MS Sans Serif"));
    fontColor = options.readInt(QLatin1String(keys.fontColor), 4194368);
    font.pointSize = options.readInt(QLatin1String(keys.fontSize), 8);
    font.bold = options.readBool(QLatin1String(keys.styles[0]), false);
    font.italic = options.readBool(QLatin1String(keys.styles[1]), false);
    font.underline = options.readBool(QLatin1String(keys.styles[2]), false);
    font.strikeOut = options.readBool(QLatin1String(keys.styles[3]), false);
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
        if (component == 2)
            replaceLine(kPanelsColorLine, lineText("WorkBlockPanelsColor", value));
        else
            replaceLine(kListKeys[component].colorLine, lineText(kListKeys[component].color, value));
        showColourSwatches();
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
        const ListKeys& keys = kListKeys[component];
        const int first = keys.colorLine + 1;
        // The font dialog chooses no colour: the font colour goes back as it was read.
        replaceLine(first, lineText(keys.font, chosen->family));
        replaceLine(first + 1, lineText(keys.fontColor, QString::number(fontColor)));
        replaceLine(first + 2, lineText(keys.fontSize, QString::number(chosen->pointSize)));
        const bool styles[4] = {chosen->bold, chosen->italic, chosen->underline, chosen->strikeOut};
        for (int i = 0; i < 4; ++i)
            replaceLine(first + 3 + i, lineText(keys.styles[i], trueFalse(styles[i])));
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbRipClick()
{
    const int component = Cbcol->currentIndex();
    if (component < 0)
        return;
    if (component == 2) {
        replaceLine(kPanelsColorLine, lineText("WorkBlockPanelsColor", QString::number(kPanelsColorDefault)));
        showColourSwatches();
        return;
    }
    const ListKeys& keys = kListKeys[component];
    if (findChild<QCheckBox*>(QStringLiteral("Cb10"))->isChecked())
        replaceLine(keys.colorLine, lineText(keys.color, QString::number(kListColorDefault)));
    if (findChild<QCheckBox*>(QStringLiteral("Cb11"))->isChecked()) {
        // The group tree's default is bold, the record list's plain.
        const bool bold = component == 0;
        replaceLine(keys.colorLine + 4, lineText(keys.styles[0], trueFalse(bold)));
        for (int i = 1; i < 4; ++i)
            replaceLine(keys.colorLine + 4 + i, lineText(keys.styles[i], trueFalse(false)));
    }
    showColourSwatches();
}

// Each component of `Cbcol` shows its colour as the options lines hold it now.
void TFrmOpzioni::showColourSwatches()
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
