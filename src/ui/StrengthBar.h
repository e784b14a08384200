#pragma once

#include <QColor>
#include <QProgressBar>
#include <QString>

namespace tarvonel {

// The strength bar Pb1: a gradient fill up to the position, ending in the colour of the last
// evaluation, with the caption drawn right-aligned on the bar. The secret field's change handler
// sets the position (the number of characters typed); the evaluators set colour and caption.
class StrengthBar : public QProgressBar
{
    Q_OBJECT

public:
    // The range holds a full secret field (40 characters).
    static constexpr int kDefaultMaximum = 40;
    // The end colour of an empty bar: the red of a weak secret.
    static constexpr QRgb kInitialColour = 0xFFFF0000;

    explicit StrengthBar(QWidget* parent = nullptr);

    QColor endColour() const { return m_endColour; }
    void setEndColour(const QColor& colour);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // An evaluation's colour and caption.
    void showMeter(const QColor& colour, const QString& caption);

    QString text() const override { return m_caption; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_endColour;
    QString m_caption;
};

} // namespace tarvonel
