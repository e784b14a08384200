/*
 * Draws a bar chart whose geometry is worked out afresh from the widget size, the font and the
 * bars. The two bands reserve text rows, plotRect() takes what remains, slotRect() divides it, and
 * barRect() and valueRect() build on the slot; paintEvent() only draws these rectangles. An empty
 * rectangle means there is nothing to draw.
 */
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
    // The least size follows the texts shown.
    updateGeometry();
    update();
}

void BarChart::clear()
{
    // The scale set by setScale() stays in force.
    m_bars.clear();
    updateGeometry();
    update();
}

void BarChart::setScale(double top)
{
    // A negative top becomes 0, which makes barRect() use the largest value.
    m_scale = std::max(0.0, top);
    update();
}

int BarChart::labelBand() const
{
    const bool labelled =
        std::any_of(m_bars.begin(), m_bars.end(), [](const Bar& bar) { return !bar.label.isEmpty(); });
    // An empty chart reserves the text row too, so the base line stays in place when labelled bars
    // arrive.
    return labelled || m_bars.isEmpty() ? fontMetrics().height() + 4 : 4;
}

int BarChart::valueBand() const
{
    const bool valued =
        std::any_of(m_bars.begin(), m_bars.end(), [](const Bar& bar) { return !bar.valueText.isEmpty(); });
    return valued ? fontMetrics().height() + 2 : 0;
}

QRect BarChart::plotRect() const
{
    return rect().adjusted(kMargin, kMargin + valueBand(), -kMargin, -kMargin - labelBand());
}

QRect BarChart::slotRect(int index) const
{
    const QRect plot = plotRect();
    const int count = static_cast<int>(m_bars.size());
    if (index < 0 || index >= count || plot.width() <= 0)
        return {};
    // Both edges come from the same formula, so neighbouring slots meet without gaps and rounding
    // is spread out. A plot 100 wide with 3 bars has edges at 0, 33, 66 and 100, giving widths of
    // 33, 33 and 34.
    const int left = plot.left() + plot.width() * index / count;
    const int right = plot.left() + plot.width() * (index + 1) / count;
    return QRect(left, plot.top() - valueBand(), right - left, valueBand() + plot.height() + labelBand());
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
    // Values above the scale are cut to full height: in a plot 100 high with a top of 50, 25 gives
    // 50 and 80 gives 100. A tiny value such as 0.1 rounds to 0, and the bar then counts as empty.
    const int height = static_cast<int>(std::lround(plot.height() * std::min(value, top) / top));
    const int width = std::max(1, static_cast<int>(slot.width() * kBarPart));
    // QRect's bottom() is its last row inside, so adding 1 before taking off the height makes the
    // bar end exactly on the plot's last row.
    return QRect(slot.left() + (slot.width() - width) / 2, plot.bottom() + 1 - height, width, height);
}

QRect BarChart::valueRect(int index) const
{
    const QRect slot = slotRect(index);
    if (slot.isEmpty() || m_bars[index].valueText.isEmpty())
        return {};
    const QRect bar = barRect(index);
    // foot is the last row of the text: the one just above the bar, or the plot's last row when
    // there is no bar.
    const int foot = bar.isEmpty() ? plotRect().bottom() : bar.top() - 1;
    return QRect(slot.left(), foot + 1 - valueBand(), slot.width(), valueBand());
}

QSize BarChart::sizeHint() const
{
    return QSize(200, 120).expandedTo(minimumSizeHint());
}

QSize BarChart::minimumSizeHint() const
{
    // Starting from the width of a digit keeps a usable column when every text is empty.
    int widest = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const Bar& bar : m_bars)
        widest = std::max(
            {widest, fontMetrics().horizontalAdvance(bar.label), fontMetrics().horizontalAdvance(bar.valueText)});
    const int columns = std::max<int>(1, static_cast<int>(m_bars.size()));
    // For 3 bars and a widest text of 30 the width is 12 + 3 * 34 = 114. The final 20 is the least
    // height left for the plot.
    return {2 * kMargin + columns * (widest + 4), 2 * kMargin + valueBand() + labelBand() + 20};
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws a rectangle one pixel larger than its size, so the right and bottom
    // edges are pulled in.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect plot = plotRect();
    if (plot.isEmpty())
        return;
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);

    for (int i = 0; i < static_cast<int>(m_bars.size()); ++i) {
        const Bar& bar = m_bars[i];
        const QRect drawn = barRect(i);
        if (!drawn.isEmpty()) {
            painter.setPen(outlineColour());
            painter.setBrush(bar.colour);
            painter.drawRect(drawn.adjusted(0, 0, -1, -1));
        }
        const QRect slot = slotRect(i);
        // The base line occupies the row at bottom() + 1, so the label starts one row lower and
        // loses 2 from its band.
        const QRect label(slot.left(), plot.bottom() + 2, slot.width(), labelBand() - 2);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(label, Qt::AlignCenter, bar.label);
        if (const QRect value = valueRect(i); !value.isEmpty())
            painter.drawText(value, Qt::AlignHCenter | Qt::AlignBottom, bar.valueText);
    }
}

} // namespace tarvonel
