#include "ListTexts.h"

#include "appdata/LanguageTable.h"

namespace tarvonel::listtexts {

namespace {

// Plain digits without grouping; the three-value arg() in ScanFinished takes strings, not ints.
QString number(int value)
{
    return QString::number(value);
}

// Used where the count comes first. totalLabel has the same built-in words but other entry
// numbers, so a language can word the text before a colon differently.
QString totalPhrase(const LanguageTable& language, bool decrypt)
{
    return decrypt ? language.text(365, QStringLiteral("File da decifrare in totale"))
                   : language.text(357, QStringLiteral("File da cifrare in totale"));
}

QString totalLabel(const LanguageTable& language, bool decrypt)
{
    return decrypt ? language.text(362, QStringLiteral("File da decifrare in totale"))
                   : language.text(358, QStringLiteral("File da cifrare in totale"));
}

} // namespace

QString dialogAdded(const LanguageTable& language, bool decrypt, int rows)
{
    if (language.isItalian())
        return (decrypt ? QStringLiteral("File da decifrare in totale: %1 ")
                        : QStringLiteral("File da cifrare in totale: %1"))
            .arg(rows);
    return totalLabel(language, decrypt) + QStringLiteral(": ") + number(rows) + QLatin1Char(' ');
}

QString droppedOrAllChecked(const LanguageTable& language, bool decrypt, int rows)
{
    if (language.isItalian())
        return (decrypt ? QStringLiteral("%1 File da decifrare in totale ")
                        : QStringLiteral("%1 File da cifrare in totale "))
            .arg(rows);
    return number(rows) + QLatin1Char(' ') + totalPhrase(language, decrypt) + QLatin1Char(' ');
}

QString checkedCount(const LanguageTable& language, bool decrypt, int checked)
{
    if (language.isItalian())
        return (decrypt ? QStringLiteral("File da decifrare in totale: %1")
                        : QStringLiteral("File da cifrare in totale: %1"))
            .arg(checked);
    return totalLabel(language, decrypt) + QStringLiteral(": ") + number(checked);
}

QString noneChecked(const LanguageTable& language, bool decrypt)
{
    if (language.isItalian())
        return decrypt ? QStringLiteral(" 0 file da decifrare in totale")
                       : QStringLiteral(" 0 file da cifrare in totale");
    return QStringLiteral(" 0 ") + totalPhrase(language, decrypt);
}

QString scanAborted(const LanguageTable& language)
{
    if (language.isItalian())
        return QStringLiteral("Ricerca annullata: ");
    return language.text(363, QStringLiteral("Ricerca annullata")) + QLatin1Char(' ');
}

QString scanFinished(const LanguageTable& language, bool encryptedScan, int folders, int files, double seconds,
                     QChar decimalPoint)
{
    const QString time = QString::number(seconds, 'f', 3).replace(QLatin1Char('.'), decimalPoint);
    if (language.isItalian()) {
        // Two blanks after the folder count of the scan for encrypted files, three after that of the plain scan.
        return (encryptedScan ? QStringLiteral("Cartelle esaminate durante la scansione: %1  File cifrati individuati: "
                                               "%2  Tempo di scansione: %3 secondi")
                              : QStringLiteral("Cartelle esaminate durante la scansione: %1   File da cifrare "
                                               "individuati: %2  Tempo di scansione: %3 secondi"))
            .arg(number(folders), number(files), time);
    }
    const QString found = encryptedScan ? language.text(617, QStringLiteral("File cifrati individuati"))
                                        : language.text(365, QStringLiteral("File da cifrare individuati"));
    return language.text(361, QStringLiteral("Cartelle esaminate durante la scansione")) + QStringLiteral(": ") +
           number(folders) + QStringLiteral("   ") + found + QStringLiteral(": ") + number(files) +
           QStringLiteral("  ") + language.text(618, QStringLiteral("Tempo di scansione")) + QStringLiteral(": ") +
           time + QLatin1Char(' ') + language.text(198, QStringLiteral("secondi"));
}

QString runProgress(bool decrypt, const QString& name)
{
    return (decrypt ? QStringLiteral("Decryption in progress: writing ")
                    : QStringLiteral("Encryption in progress: writing ")) +
           name;
}

QString compressionLevelText(const LanguageTable& language, int level)
{
    static const char* const italian[] = {" Massimo", " Veloce", " Normale", " Nessuno"};
    if (level < 0 || level > 3)
        return {};
    // The pack's texts stand as they are; only the built-in ones carry the leading blank.
    return language.text(352 + level, QString::fromLatin1(italian[level]));
}

} // namespace tarvonel::listtexts
