/*
 * Draws a random text from two fixed tables, one of characters and one of signed digits. Generate
 * indexes the tables by random numbers bounded by their sizes, so a table can change length
 * without a change there.
 */
#include "AntiBruteForce.h"

#include "platform/Cp1252.h"

namespace tarvonel::antibruteforce {

const QStringList& List_brut()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries add up to 1 + 94 + 94 = 189.
    static const QStringList list = [] {
        QStringList entries{QString()};
        for (int code = 0x21; code <= 0x7E; ++code)
            entries.append(QString(cp1252::toUnicode(static_cast<unsigned char>(code))));
        for (int code = 0xA1; code <= 0xFE; ++code)
            entries.append(QString(cp1252::toUnicode(static_cast<unsigned char>(code))));
        return entries;
    }();
    return list;
}

const QStringList& List_num()
{
    static const QStringList list = [] {
        QStringList entries;
        for (int digit = 0; digit <= 9; ++digit)
            entries.append(QString::number(digit));
        // Starts at 1, so zero is listed once and the table has 19 entries.
        for (int digit = 1; digit <= 9; ++digit)
            entries.append(QString::number(-digit));
        return entries;
    }();
    return list;
}

QString Generate(RandomSource& random)
{
    const QStringList& characters = List_brut();
    const QStringList& numbers = List_num();
    QString text(QLatin1Char(' '));
    for (int i = 0; i < kDraws; ++i)
        text += characters.at(static_cast<qsizetype>(random.uniform(static_cast<std::uint32_t>(characters.size()))));
    for (int i = 0; i < kDraws; ++i)
        text += numbers.at(static_cast<qsizetype>(random.uniform(static_cast<std::uint32_t>(numbers.size()))));
    return text;
}

} // namespace tarvonel::antibruteforce
