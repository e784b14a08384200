/*
 * Builds rows for a file list and answers questions over them: which are ticked, whether a path is
 * held, how each size reads. The tick selects rows for checkedCount, checkedPaths and sizeTexts,
 * while the listed flag matters to holds alone. append does not call holds, so a caller has to ask
 * holds first to keep a path from appearing twice.
 */
#include "CheckedFileList.h"
#include "platform/Cp1252.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvonel::filerows {

Row fileRow(const QString& path, qint64 size)
{
    const QFileInfo info(path);
    Row row;
    row.path = path;
    row.name = info.fileName();
    row.size = size;
    row.modified = info.lastModified();
    return row;
}

void List::setAllChecked(bool checked)
{
    for (Row& row : m_rows)
        row.checked = checked;
}

bool List::holds(const QString& path) const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&path](const Row& row) { return row.listed && cp1252::equalWithoutCase(row.path, path); });
}

int List::checkedCount() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.checked; }));
}

QStringList List::checkedPaths() const
{
    QStringList paths;
    for (const Row& row : m_rows) {
        if (row.checked)
            paths.append(row.path);
    }
    return paths;
}

QStringList List::sizeTexts(QChar decimalPoint, bool checkedOnly) const
{
    QStringList texts;
    for (const Row& row : m_rows) {
        if (row.checked || !checkedOnly)
            texts.append(sizeText(row.size, decimalPoint));
    }
    return texts;
}

QString sizeText(qint64 bytes, QChar decimalPoint)
{
    if (bytes % 1024 == 0)
        return QString::number(bytes / 1024) + QStringLiteral("Kb");
    // Thousandths of a kilobyte are bytes * 125 / 128, worked out in integers so that ties round exactly.
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic keeps the smallest qint64 valid, since its magnitude does
    // not fit in a signed value.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(bytes) : static_cast<quint64>(bytes);
    // Splitting off whole groups of 128 keeps the product from overflowing. For 1000 bytes, 7
    // groups give 875 and the remaining 104 give (13000 + 64) / 128 = 102, together 977.
    const quint64 thousandths = magnitude / 128 * 125 + (magnitude % 128 * 125 + 64) / 128;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(thousandths / 1000) + decimalPoint +
           QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral("Kb");
}

bool encryptedCompressionFlag(const QString& path)
{
    return path.endsWith(QLatin1String("hkj.Criptato"));
}

bool isEncryptedName(const QString& name)
{
    return name.endsWith(QLatin1String("Criptato"));
}

} // namespace tarvonel::filerows
