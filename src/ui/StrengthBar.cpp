#include "StrengthBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>

namespace tarvonel {

StrengthBar::StrengthBar(QWidget* parent) : QProgressBar(parent), m_endColour(QColor::fromRgba(kInitialColour))
{
    setObjectName(QStringLiteral("Pb1"));
    setRange(0, kDefaultMaximum);
    setValue(0);
    setTextVisible(true);
}

void StrengthBar::setEndColour(const QColor& colour)
{
    if (m_endColour == colour)
        return;
    m_endColour = colour;
    update();
}

void StrengthBar::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    update();
}

void StrengthBar::showMeter(const QColor& colour, const QString& caption)
{
    setEndColour(colour);
    setCaption(caption);
}

QSize StrengthBar::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

void StrengthBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The groove of the style's progress bar as a trough sunk into the window: an empty bar reads as
    // a bar, not as a field to type into.
    QStyleOptionProgressBar groove;
    initStyleOption(&groove);
    const QColor window = palette().color(QPalette::Window);
    QLinearGradient trough(rect().topLeft(), rect().bottomLeft());
    trough.setColorAt(0.0, window.darker(118));
    trough.setColorAt(1.0, window.darker(104));
    groove.palette.setBrush(QPalette::Base, QBrush(trough));
    style()->drawControl(QStyle::CE_ProgressBarGroove, &groove, &painter, this);

    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    const double part = span > 0 ? double(value() - minimum()) / span : 0.0;
    const int width = static_cast<int>(inner.width() * std::clamp(part, 0.0, 1.0));
    if (width > 0) {
        const QRect filled(inner.left(), inner.top(), width, inner.height());
        // From a pale tint of the end colour at the left to the end colour at the position.
        const QColor base = palette().color(QPalette::Base);
        const QColor start((base.red() + m_endColour.red()) / 2, (base.green() + m_endColour.green()) / 2,
                           (base.blue() + m_endColour.blue()) / 2);
        QLinearGradient gradient(filled.topLeft(), filled.topRight());
        gradient.setColorAt(0.0, start);
        gradient.setColorAt(1.0, m_endColour);
        painter.fillRect(filled, gradient);
    }

    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(inner.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, m_caption);
    }
}

} // namespace tarvonel
