/*
 * Turns the state of the open card, or its absence, into the texts and icon indexes of a
 * CardSummary. The caller passes in the file size and the time, so nothing here reads the disk or
 * the clock. An empty path selects the no-card texts and returns early; any other path is cut into
 * its file name and base name. Some of the wording goes through the TextLookup, while
 * formatTwoDecimals serves the Kb figure.
 */
#include "CardSummary.h"

#include "records/CardAnalysis.h"

#include <cmath>

namespace tarvonel {

QString italianText(int, const QString& italian)
{
    return italian;
}

QString formatTwoDecimals(double value)
{
    // Counting in whole hundredths lets the rest work on integers: 1.5 becomes 150, which splits
    // into 1 and 50 and prints as "1.50".
    const double scaled = std::round(value * 100.0); // std::round goes half away from zero
    const auto cents = static_cast<long long>(scaled);
    const long long whole = std::llabs(cents) / 100;
    const long long fraction = std::llabs(cents) % 100;
    // The sign is added separately because a whole part of 0 cannot carry it: -0.25 gives cents
    // -25 and "-0.25", while -0.001 rounds to 0 and prints without a minus.
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(fraction, 2, 10, QLatin1Char('0'));
}

CardSummary summarizeCard(const QString& cardPath, std::optional<qint64> fileSize, int cipher, bool minimised,
                          const QTime& now, const TextLookup& text)
{
    CardSummary s;
    if (cardPath.isEmpty()) {
        s.caption = QStringLiteral("   Tarvonel Ombrisca 3.0.1");
        s.trayHint = QStringLiteral("Tarvonel Ombrisca");
        s.image2 = 109;
        s.image3 = 12;
        s.image4 = 100;
        s.label2 = text(100, QStringLiteral("Valutazione e archiviazione delle password"));
        s.label3 = text(101, QStringLiteral("Cifratura e compressione dei file, film, immagini"));
        s.label4 = text(102, QStringLiteral("Generazione automatica delle password forti"));
        s.featureLinesVisible = true;
        return s;
    }

    s.image2 = 96;
    s.image3 = 15;
    s.image4 = 12;
    s.featureLinesVisible = false;
    const qsizetype slash = cardPath.lastIndexOf(QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path as the name.
    const QString fileName = cardPath.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "a.b.ovn" becomes "a.b".
    const QString baseName = dot < 0 ? QString() : fileName.left(dot);
    s.caption = QStringLiteral("   ") + baseName;
    if (minimised) {
        s.trayHint = QStringLiteral("Tarvonel Ombrisca\n") + fileName + text(195, QStringLiteral(" bloccata alle ")) +
                     now.toString(QStringLiteral("hh.mm"));
    } else {
        s.trayHint = QStringLiteral("Tarvonel Ombrisca \n") + fileName;
    }
    s.label2 = cardPath;
    if (fileSize) {
        s.label3 = QStringLiteral("Byte %1   Kb %2").arg(*fileSize).arg(formatTwoDecimals(double(*fileSize) / 1024.0));
    } else {
        s.label3 = QStringLiteral("Byte -");
    }
    s.label4 = CardCipherDescription(cipher);
    return s;
}

} // namespace tarvonel
