#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace tarvonel {

// A small bar chart: one bar per value in equal slots from left to right, each in its own colour with a
// dark outline (so that a pale bar shows on the base colour), its label under it and its value text
// over it, the heights in proportion to the scale (the largest value unless one is set). No axes and
// no legend; a value of 0 or below draws no bar, and a chart whose values are all 0 draws none.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    struct Bar
    {
        QString label;
        double value = 0;
        QColor colour;
        // Drawn over the bar (over the base line when the bar has no height); empty: nothing.
        QString valueText = {};
    };

    explicit BarChart(QWidget* parent = nullptr);

    void setBars(QList<Bar> bars);
    void clear();
    const QList<Bar>& bars() const { return m_bars; }

    // The value a bar of the full height stands for; 0 (the default) takes the largest value shown.
    void setScale(double top);
    double scale() const { return m_scale; }

    // The outline of every bar.
    static QColor outlineColour() { return QColor(0x40, 0x40, 0x40); }

    // The area the bars stand in, above the labels and below the value texts.
    QRect plotRect() const;
    // The slot of bar i across the plot and the label band, and the bar drawn in it (empty when it has
    // no height), and the room of its value text, just over the bar.
    QRect slotRect(int index) const;
    QRect barRect(int index) const;
    QRect valueRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelBand() const;
    int valueBand() const;

    QList<Bar> m_bars;
    double m_scale = 0;
};

} // namespace tarvonel
