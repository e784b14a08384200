#pragma once

#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace tarvonel {

// A text of the language table, or its Italian literal while the language is Italian.
using TextLookup = std::function<QString(int index, const QString& italian)>;
QString italianText(int index, const QString& italian);

// What the home tab's summary and the tray hint show.
struct CardSummary
{
    QString caption; // Gb1
    QString label2, label3, label4;
    int image2 = 0, image3 = 0, image4 = 0; // small icon indexes
    bool featureLinesVisible = true;
    QString trayHint;
};

// "0#.00"-style formatting: two decimals, rounding half away from zero, no group separator.
QString formatTwoDecimals(double value);

// The summary for an open card file (path set) or for no card. fileSize is empty when the file's size
// cannot be read (the file is gone): the size line then says so.
CardSummary summarizeCard(const QString& cardPath, std::optional<qint64> fileSize, int cipher, bool minimised,
                          const QTime& now, const TextLookup& text = italianText);

} // namespace tarvonel
