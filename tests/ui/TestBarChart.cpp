#include "ui/BarChart.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTest>

using namespace tarvonel;

namespace {

QImage shown(BarChart& chart)
{
    return chart.grab().toImage();
}

// Pixels of a rectangle that differ from the chart's base colour.
int inkIn(const QImage& image, const QRect& area, const QColor& base)
{
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            inked += image.pixelColor(x, y) != base ? 1 : 0;
    return inked;
}

} // namespace

class TestBarChart : public QObject
{
    Q_OBJECT

private slots:
    // Heights against the plot: the largest value (or the scale set) is the full height.
    void heights_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("parts"); // height of each bar as a part of the plot's
        QTest::newRow("flags") << QList<double>{1, 0, 1, 0, 1} << 0.0 << QList<double>{1, 0, 1, 0, 1};
        QTest::newRow("largest is full") << QList<double>{2, 4, 1} << 0.0 << QList<double>{0.5, 1, 0.25};
        QTest::newRow("scale set") << QList<double>{2, 8} << 8.0 << QList<double>{0.25, 1};
        QTest::newRow("above the scale is cut") << QList<double>{12, 3} << 6.0 << QList<double>{1, 0.5};
        QTest::newRow("negative draws nothing") << QList<double>{-3, 3} << 0.0 << QList<double>{0, 1};
        QTest::newRow("all zero") << QList<double>{0, 0} << 0.0 << QList<double>{0, 0};
    }
    void heights()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, scale);
        QFETCH(QList<double>, parts);
        BarChart chart;
        chart.resize(300, 160);
        QList<BarChart::Bar> bars;
        for (double v : values)
            bars.append({QStringLiteral("x"), v, Qt::red});
        chart.setBars(bars);
        chart.setScale(scale);
        const QRect plot = chart.plotRect();
        for (int i = 0; i < values.size(); ++i) {
            const QRect bar = chart.barRect(i);
            if (parts[i] == 0) {
                QVERIFY2(bar.isEmpty(), qPrintable(QString::number(i)));
                continue;
            }
            QVERIFY(qAbs(bar.height() - parts[i] * plot.height()) <= 1.0);
            QCOMPARE(bar.bottom(), plot.bottom());
            QVERIFY(chart.slotRect(i).contains(bar));
        }
    }

    // Equal slots side by side, in order, over the whole plot width and never overlapping.
    void equalSlots()
    {
        BarChart chart;
        chart.resize(257, 120);
        QList<BarChart::Bar> bars;
        for (int i = 0; i < 5; ++i)
            bars.append({QString::number(i + 1), 1, Qt::blue});
        chart.setBars(bars);
        const QRect plot = chart.plotRect();
        QCOMPARE(chart.slotRect(0).left(), plot.left());
        QCOMPARE(chart.slotRect(4).right(), plot.right());
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(chart.slotRect(i).left(), chart.slotRect(i - 1).right() + 1);
            QVERIFY(qAbs(chart.slotRect(i).width() - chart.slotRect(0).width()) <= 1);
            QVERIFY(chart.barRect(i).left() > chart.barRect(i - 1).right());
        }
        QVERIFY(chart.slotRect(5).isEmpty());
        QVERIFY(chart.slotRect(-1).isEmpty());
    }

    // What is painted: each bar in its colour, nothing where a bar has no height, nothing after clear().
    void painting()
    {
        BarChart chart;
        chart.resize(300, 160);
        const QColor sky(166, 202, 240);
        chart.setBars(
            {{QStringLiteral("1"), 1, Qt::blue}, {QStringLiteral("2"), 0, Qt::yellow}, {QStringLiteral("3"), 1, sky}});
        QImage image = shown(chart);
        QCOMPARE(image.pixelColor(chart.barRect(0).center()), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(chart.barRect(2).center()), sky);
        const QPoint emptySlot(chart.slotRect(1).center().x(), chart.plotRect().center().y());
        QCOMPARE(image.pixelColor(emptySlot), chart.palette().color(QPalette::Base));

        const QPoint wasBar = chart.barRect(0).center();
        chart.clear();
        QVERIFY(chart.bars().isEmpty());
        image = shown(chart);
        QCOMPARE(image.pixelColor(wasBar), chart.palette().color(QPalette::Base));
    }

    // The labels are drawn in the band under the bars, in the text colour.
    void labels()
    {
        BarChart chart;
        chart.resize(200, 140);
        QFont font = chart.font();
        font.setPixelSize(14);
        chart.setFont(font);
        chart.setBars({{QStringLiteral("8"), 0, Qt::red}});
        const QImage image = shown(chart);
        const QRect band(chart.slotRect(0).left(), chart.plotRect().bottom() + 2, chart.slotRect(0).width(),
                         chart.slotRect(0).bottom() - chart.plotRect().bottom() - 2);
        int inked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                inked += image.pixelColor(x, y) != chart.palette().color(QPalette::Base) ? 1 : 0;
        QVERIFY(inked > 10);
        QVERIFY(chart.minimumSizeHint().height() > chart.fontMetrics().height());
    }

    // Longer texts make the chart's least size larger, and a layout that holds it takes that up.
    void leastSizeFollowsTheTexts()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* chart = new BarChart(&window);
        layout->addWidget(chart);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int before = layout->minimumSize().width();
        const QString name = QStringLiteral("Sottogruppi e altro");
        chart->setBars({{name, 1, Qt::red, QStringLiteral("1")}, {name, 2, Qt::blue, QStringLiteral("2")}});
        QCoreApplication::processEvents();
        QVERIFY(chart->minimumSizeHint().width() >= 2 * chart->fontMetrics().horizontalAdvance(name));
        QVERIFY(layout->minimumSize().width() > before);
        QVERIFY(layout->minimumSize().width() >= chart->minimumSizeHint().width());
        QVERIFY(chart->sizeHint().width() >= chart->minimumSizeHint().width());
    }

    // A cream bar on the white base still shows: its outline is dark, its inside keeps its colour.
    void outlineOfAPaleBar()
    {
        BarChart chart;
        chart.resize(240, 160);
        QPalette palette = chart.palette();
        palette.setColor(QPalette::Base, Qt::white);
        chart.setPalette(palette);
        const QColor cream(0xFF, 0xFB, 0xF0);
        chart.setBars({{QStringLiteral("Password"), 3, cream}});
        const QImage image = shown(chart);
        const QRect bar = chart.barRect(0);
        QCOMPARE(image.pixelColor(bar.center()), cream);
        for (const QPoint& edge : {QPoint(bar.left(), bar.center().y()), QPoint(bar.right(), bar.center().y()),
                                   QPoint(bar.center().x(), bar.top())}) {
            const QColor c = image.pixelColor(edge);
            QVERIFY2(c.lightness() < 100,
                     qPrintable(QStringLiteral("edge %1,%2 is %3").arg(edge.x()).arg(edge.y()).arg(c.name())));
        }
    }

    // Value texts stand over their bars, inside the chart also for the tallest bar, and over the base
    // line where a bar has no height; a chart of zeros draws no bar and still shows its texts.
    void valueTexts_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("three heights") << QList<double>{8, 45, 5.5};
        QTest::newRow("one zero") << QList<double>{0, 4};
        QTest::newRow("all zero") << QList<double>{0, 0, 0};
    }
    void valueTexts()
    {
        QFETCH(QList<double>, values);
        BarChart chart;
        chart.resize(260, 170);
        QFont font = chart.font();
        font.setPixelSize(14);
        chart.setFont(font);
        QList<BarChart::Bar> bars;
        for (double v : values)
            bars.append({QString(), v, Qt::red, QString::number(v)});
        chart.setBars(bars);
        const QImage image = shown(chart);
        const QColor base = chart.palette().color(QPalette::Base);
        for (int i = 0; i < values.size(); ++i) {
            const QRect value = chart.valueRect(i);
            QVERIFY(!value.isEmpty());
            QVERIFY(chart.rect().contains(value));
            QVERIFY(chart.slotRect(i).contains(value));
            const QRect bar = chart.barRect(i);
            if (values[i] > 0) {
                QCOMPARE(value.bottom(), bar.top() - 1);
            } else {
                QVERIFY(bar.isEmpty());
                QCOMPARE(value.bottom(), chart.plotRect().bottom());
            }
            QVERIFY2(inkIn(image, value, base) > 10, qPrintable(QString::number(i)));
        }
        // No label under the bars: the band under the base line is a thin margin only.
        QVERIFY(chart.rect().bottom() - chart.plotRect().bottom() < chart.fontMetrics().height());
        // The plot leaves room over the tallest bar for its text.
        QVERIFY(chart.plotRect().top() >= chart.fontMetrics().height());
        QVERIFY(chart.minimumSizeHint().height() > 2 * chart.fontMetrics().height());
    }
};

QTEST_MAIN(TestBarChart)
#include "TestBarChart.moc"
