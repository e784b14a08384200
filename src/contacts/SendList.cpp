#include "SendList.h"

#include "appdata/LanguageTable.h"

#include <cmath>

namespace tarvonel::sendlist {

namespace {

// value with `decimals` decimals, rounded half away from zero, "." replaced by the decimal point.
QString fixed(double value, int decimals, QChar decimalPoint)
{
    // With 2 decimals the scale is 100: 1.005 * 100 is stored just below 100.5, the nudge lifts it
    // over, and the result is 1.01.
    const double scale = std::pow(10.0, decimals);
    // The tiny nudge keeps a tie that binary fractions store a little below it on the far side.
    const double rounded = std::round(value * scale * (1.0 + 1e-12)) / scale;
    QString text = QString::number(rounded, 'f', decimals);
    // QString::number ignores the locale and writes ".", so this swap is the only localisation.
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace

double sizeFromText(const QString& text, QChar decimalPoint)
{
    QString number = text.left(text.size() - 2).trimmed();
    number.replace(decimalPoint, QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

bool compressionFlagBySize(qint64 bytes, double thresholdKb)
{
    return static_cast<double>(bytes) / 1024.0 < thresholdKb;
}

QString summary(const LanguageTable& language, int rows, double kbSum, QChar decimalPoint)
{
    const QString figures = QStringLiteral(" ") + fixed(kbSum, 0, decimalPoint) + QStringLiteral(" Kb | ") +
                            QStringLiteral(" ") + fixed(kbSum / 1024.0, 2, decimalPoint) + QStringLiteral(" Mb ");
    if (language.isItalian())
        return QStringLiteral("File selezionati: %1   Dimensione: ").arg(rows) + figures;
    return language.text(615, QString()) + QStringLiteral(": ") + QString::number(rows) + QStringLiteral("   ") +
           language.text(616, QString()) + QStringLiteral(": ") + figures;
}

QString summaryOf(const LanguageTable& language, int rows, const QStringList& sizeTexts, QChar decimalPoint)
{
    double sum = 0;
    for (const QString& text : sizeTexts)
        sum += sizeFromText(text, decimalPoint);
    return summary(language, rows, sum, decimalPoint);
}

QString scanAborted(const LanguageTable& language)
{
    return language.isItalian() ? QStringLiteral("Ricerca annullata: ")
                                : language.text(363, QString()) + QLatin1Char(' ');
}

QString scanFinished(const LanguageTable& language, int folders, int files, double seconds, QChar decimalPoint)
{
    const QString time = fixed(seconds, 3, decimalPoint);
    if (language.isItalian())
        return QStringLiteral("Cartelle esaminate durante la scansione: %1   File cifrati individuati: %2  Tempo di "
                              "scansione %3 secondi")
            .arg(folders)
            .arg(files)
            .arg(time);
    return language.text(361, QString()) + QStringLiteral(": ") + QString::number(folders) + QStringLiteral("   ") +
           language.text(617, QString()) + QStringLiteral(": ") + QString::number(files) + QStringLiteral("  ") +
           language.text(618, QString()) + QStringLiteral(": ") + time + QLatin1Char(' ') +
           language.text(198, QString());
}

} // namespace tarvonel::sendlist
