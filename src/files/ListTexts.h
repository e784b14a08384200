/*
 * Offers stateless functions that return finished display texts; a true decrypt or encryptedScan
 * picks the wording for encrypted files.
 */
#pragma once

#include <QChar>
#include <QString>

namespace tarvonel {
class LanguageTable;
}

namespace tarvonel::listtexts {

QString DialogAdded(const LanguageTable& language, bool decrypt, int rows);
QString DroppedOrAllChecked(const LanguageTable& language, bool decrypt, int rows);
QString CheckedCount(const LanguageTable& language, bool decrypt, int checked);
// For a count of zero, so no number is passed.
QString NoneChecked(const LanguageTable& language, bool decrypt);
QString ScanAborted(const LanguageTable& language);
// folders and files are plain counts; seconds is shown to three decimals.
QString ScanFinished(const LanguageTable& language, bool encryptedScan, int folders, int files, double seconds,
                     QChar decimalPoint);
QString RunProgress(bool decrypt, const QString& name);
// " Massimo", " Veloce", " Normale", " Nessuno"; a null text outside 0 to 3.
QString CompressionLevelText(const LanguageTable& language, int level);

} // namespace tarvonel::listtexts
