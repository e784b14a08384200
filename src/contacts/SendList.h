#pragma once

#include "appdata/CheckedFileList.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace tarvonel {
class LanguageTable;
}

namespace tarvonel::sendlist {

// The "DIMENSIONE" text of every checked file list.
using filerows::sizeText;
// A size text read back as its Kb value: the last two characters dropped, the rest a real number with
// the given decimal point; 0 when it is none.
double sizeFromText(const QString& text, QChar decimalPoint);

// "Si" for the rows of the open dialog and of a scan: the encrypted file's own flag ("hkj.Criptato"); a
// dropped row's flag is "Si" while its size in KB is below the threshold.
inline bool compressionFlagByName(const QString& path)
{
    return filerows::encryptedCompressionFlag(path);
}
bool compressionFlagBySize(qint64 bytes, double thresholdKb);

// A name the send list takes: its last eight characters are "Criptato", exactly.
using filerows::isEncryptedName;

// The status-bar summary: "File selezionati: <rows>   Dimensione: " + the Kb sum as " #0" + " Kb | " +
// the Mb value as " #0.00" + " Mb ", figures rounded half away from zero with the given decimal point.
QString summary(const LanguageTable& language, int rows, double kbSum, QChar decimalPoint);
// The summary over the size texts given (all rows, or the ticked ones).
QString summaryOf(const LanguageTable& language, int rows, const QStringList& sizeTexts, QChar decimalPoint);

// "Ricerca annullata: ", and the scan's figures.
QString scanAborted(const LanguageTable& language);
QString scanFinished(const LanguageTable& language, int folders, int files, double seconds, QChar decimalPoint);

} // namespace tarvonel::sendlist
