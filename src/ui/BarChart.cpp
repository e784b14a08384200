#include "BarChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvonel {

namespace {

constexpr int kMargin = 6;
// A bar takes this part of its slot; the rest is the room between bars.
constexpr double kBarPart = 0.6;

} // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void BarChart::setBars(QList<Bar> bars)
{
    m_bars = std::move(bars);
    update();
}

void BarChart::clear()
{
    m_bars.clear();
    update();
}

void BarChart::setScale(double top)
{
    m_scale = std::max(0.0, top);
    update();
}

int BarChart::labelBand() const
{
    return fontMetrics().height() + 4;
}

QRect BarChart::plotRect() const
{
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - labelBand());
}

QRect BarChart::slotRect(int index) const
{
    const QRect plot = plotRect();
    const int count = static_cast<int>(m_bars.size());
    if (index < 0 || index >= count || plot.width() <= 0)
        return {};
    const int left = plot.left() + plot.width() * index / count;
    const int right = plot.left() + plot.width() * (index + 1) / count;
    return QRect(left, plot.top(), right - left, plot.height() + labelBand());
}

QRect BarChart::barRect(int index) const
{
    const QRect slot = slotRect(index);
    if (slot.isEmpty())
        return {};
    double top = m_scale;
    if (top <= 0)
        for (const Bar& bar : m_bars)
            top = std::max(top, bar.value);
    const double value = m_bars[index].value;
    if (top <= 0 || value <= 0)
        return {};
    const QRect plot = plotRect();
    const int height = static_cast<int>(std::lround(plot.height() * std::min(value, top) / top));
    const int width = std::max(1, static_cast<int>(slot.width() * kBarPart));
    return QRect(slot.left() + (slot.width() - width) / 2, plot.bottom() + 1 - height, width, height);
}

QSize BarChart::sizeHint() const
{
    return {200, 120};
}

QSize BarChart::minimumSizeHint() const
{
    int widest = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const Bar& bar : m_bars)
        widest = std::max(widest, fontMetrics().horizontalAdvance(bar.label));
    const int columns = std::max<int>(1, static_cast<int>(m_bars.size()));
    return {2 * kMargin + columns * (widest + 4), 2 * kMargin + labelBand() + 20};
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect plot = plotRect();
    if (plot.isEmpty())
        return;
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);

    for (int i = 0; i < static_cast<int>(m_bars.size()); ++i) {
        const Bar& bar = m_bars[i];
        const QRect drawn = barRect(i);
        if (!drawn.isEmpty()) {
            painter.setPen(bar.colour.darker(150));
            painter.setBrush(bar.colour);
            painter.drawRect(drawn.adjusted(0, 0, -1, -1));
        }
        const QRect slot = slotRect(i);
        const QRect label(slot.left(), plot.bottom() + 2, slot.width(), labelBand() - 2);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(label, Qt::AlignCenter, bar.label);
    }
}

} // namespace tarvonel
