#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace tarvonel {

// A small bar chart: one bar per value in equal slots from left to right, each in its own colour with
// its label under it, the heights in proportion to the scale (the largest value unless one is set).
// No axes and no legend; a value of 0 or below draws no bar.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    struct Bar
    {
        QString label;
        double value = 0;
        QColor colour;
    };

    explicit BarChart(QWidget* parent = nullptr);

    void setBars(QList<Bar> bars);
    void clear();
    const QList<Bar>& bars() const { return m_bars; }

    // The value a bar of the full height stands for; 0 (the default) takes the largest value shown.
    void setScale(double top);
    double scale() const { return m_scale; }

    // The area the bars stand in, above the labels.
    QRect plotRect() const;
    // The slot of bar i across the plot and the label band, and the bar drawn in it (empty when it has
    // no height).
    QRect slotRect(int index) const;
    QRect barRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelBand() const;

    QList<Bar> m_bars;
    double m_scale = 0;
};

} // namespace tarvonel
