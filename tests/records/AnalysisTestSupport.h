#pragma once

#include "card/CardData.h"
#include "card/KeyStore.h"
#include "common/LayoutCheck.h"
#include "common/TestUtil.h"
#include "common/WidgetTestUtil.h"
#include "platform/Cp1252.h"
#include "records/AnalysisHost.h"
#include "appdata/LanguageFakes.h"
#include "ui/BarChart.h"
#include "appdata/LanguageTable.h"

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <QtTest>

namespace tarvonel::test {

// One record of an analysis fixture card.
struct AnalysedRecord
{
    QString name;
    QByteArray password; // Windows-1252
    QString word;        // substitute word
    QString valut = QStringLiteral("45");
    QString chr = QStringLiteral("05.63");
    QString memor = QStringLiteral("MEDIA");
    QString dizio = QStringLiteral("Italiano");
    QString nDizio = QStringLiteral("0");
};

// What the analysis windows take from the main window: a card with a record key and a held Master
// Key, the language (Italian unless a fixture pack is loaded), and the calls they make back.
struct AnalysisRig
{
    KeyStore keys;
    CardData card;
    LanguageTable language;
    QString path = QStringLiteral("/home/anna/Schede/Famiglia.ovn");
    int cipher = 2;
    int begun = 0;
    int ended = 0;
    QList<int> help;

    AnalysisRig()
    {
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        keys.HoldMasterKey(MakeMasterString("Cavallo.Pazzo-1987"));
        // Root with two subgroups, and a second top-level group with one.
        card.Tw2 = {{0, QStringLiteral("Root")},
                    {1, QStringLiteral("Banche")},
                    {1, QStringLiteral("Posta")},
                    {0, QStringLiteral("Casa")},
                    {1, QStringLiteral("Bollette")}};
        card.ListBox11 = {97, 5, 6, 7, 8};
    }

    bool usePack(const QString& name)
    {
        language.setName(name);
        return language.load(testing::languageFixtureDir()).outcome == LanguageTable::Outcome::Relabel;
    }

    TPasswordRecord record(const AnalysedRecord& r, int serial)
    {
        TPasswordRecord record;
        record.IDENTIFICATIVO = r.name;
        record.URL = QStringLiteral("https://example.org/") + r.name;
        record.USER_NAME = QStringLiteral("anna");
        record.PASSWORD = keys.EncryptWithRecordKey(std::string_view(r.password.constData(), r.password.size()));
        record.PAROLA = r.word;
        record.ABX = 1;
        record.GRUPPI = QStringLiteral("Banche");
        record.DATA = QStringLiteral("01/02/24 10.20.%1").arg(serial, 2, 10, QLatin1Char('0'));
        record.VALUT = r.valut;
        record.MEMOR = r.memor;
        record.DIZIO = r.dizio;
        record.CHR = r.chr;
        record.N_DIZIO = r.nDizio;
        return record;
    }

    // Puts the records into the group Banche, shown with its first row selected.
    void fill(const QList<AnalysedRecord>& records)
    {
        // As the card reader leaves them: VALUT and CHR as they stand.
        for (const AnalysedRecord& r : records)
            card.Lv_pas1.push_back(record(r, int(card.Lv_pas1.size()) + 1));
        card.RebuildListIndex();
        card.ShowGroup(1);
    }

    AnalysisHost host(RandomSource& random = systemRandom())
    {
        AnalysisHost h{card, keys, language, random};
        h.cardPath = [this] { return path; };
        h.cardCipher = [this] { return cipher; };
        h.beginModalDialog = [this] { ++begun; };
        h.endModalDialog = [this] { ++ended; };
        h.showHelp = [this](int context) { help << context; };
        return h;
    }
};

// The colour most of a rectangle's pixels have: a bar's fill, away from its outline and its text.
inline QColor fillOf(const QImage& image, const QRect& bar)
{
    return image.pixelColor(bar.center().x(), bar.bottom() - std::max(1, bar.height() / 4));
}

// A grid shows every text whole: each column as wide as its texts, every row and column inside the
// grid's view.
inline QStringList gridFaults(const QTableWidget* grid)
{
    QStringList faults;
    const QFontMetrics fm = grid->fontMetrics();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int right = grid->columnViewportPosition(c) + grid->columnWidth(c);
        if (right > grid->viewport()->width())
            faults << QStringLiteral("column %1 ends past the view").arg(c);
        for (int r = -1; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* item = r < 0 ? grid->horizontalHeaderItem(c) : grid->item(r, c);
            // A text cut on purpose carries its whole text in its tool tip.
            if (!item || item->text().isEmpty() || !item->toolTip().isEmpty() ||
                grid->columnSpan(std::max(r, 0), c) > 1)
                continue;
            const QFontMetrics& metrics = r < 0 ? grid->horizontalHeader()->fontMetrics() : fm;
            if (metrics.horizontalAdvance(item->text()) + 6 > grid->columnWidth(c))
                faults << QStringLiteral("cell %1,%2 \"%3\" is cut").arg(r + 1).arg(c).arg(item->text());
        }
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->rowViewportPosition(r) + grid->rowHeight(r) > grid->viewport()->height())
            faults << QStringLiteral("row %1 ends past the view").arg(r + 1);
    return faults;
}

// A chart shows every name and value whole, inside its bar's slot.
inline QStringList chartFaults(const BarChart* chart)
{
    QStringList faults;
    const QFontMetrics fm = chart->fontMetrics();
    for (int i = 0; i < chart->bars().size(); ++i) {
        const BarChart::Bar& bar = chart->bars()[i];
        for (const QString& text : {bar.label, bar.valueText})
            if (fm.horizontalAdvance(text) > chart->slotRect(i).width())
                faults << QStringLiteral("chart text \"%1\" is wider than its slot").arg(text);
    }
    return faults;
}

// Runs the layout check over a shown window at the desktop font and 1.25 times larger, and saves a
// picture of each under the test's build folder.
template <typename MakeWindow> void checkLayout(MakeWindow make, const QString& name)
{
    for (const double scale : {1.0, 1.25}) {
        const ScaledApplicationFont font(scale);
        auto window = make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        QStringList faults = LayoutCheck().faults(window.get());
        for (const QTableWidget* grid : window->template findChildren<QTableWidget*>())
            faults << gridFaults(grid);
        for (const BarChart* chart : window->template findChildren<BarChart*>())
            faults << chartFaults(chart);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(saveScreenshot(window.get(), QStringLiteral("%1%2.png").arg(name, scale == 1.0 ? "" : "-125")));
        window->hide();
    }
}

} // namespace tarvonel::test
