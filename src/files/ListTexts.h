#pragma once

#include <QChar>
#include <QString>

namespace tarvonel {
class LanguageTable;
}

namespace tarvonel::listtexts {

QString dialogAdded(const LanguageTable& language, bool decrypt, int rows);
QString droppedOrAllChecked(const LanguageTable& language, bool decrypt, int rows);
QString checkedCount(const LanguageTable& language, bool decrypt, int checked);
QString noneChecked(const LanguageTable& language, bool decrypt);
QString scanAborted(const LanguageTable& language);
QString scanFinished(const LanguageTable& language, bool encryptedScan, int folders, int files, double seconds,
                     QChar decimalPoint);
QString runProgress(bool decrypt, const QString& name);
// " Massimo", " Veloce", " Normale", " Nessuno"; a null text outside 0 to 3.
QString compressionLevelText(const LanguageTable& language, int level);

} // namespace tarvonel::listtexts
