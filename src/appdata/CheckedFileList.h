#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarvonel::filerows {

// One row of a checked file list (the file-encryption list, the send list): the file as it was
// listed, whether it is compressed ("Si") and whether its box is ticked.
struct Row
{
    QString path; // absolute, as listed
    QString name; // the bare name
    qint64 size = 0;
    QDateTime modified;
    bool compress = false;
    bool checked = true;
    // The "ID" column's text: a blank for the rows of the open dialog and of drops, nothing otherwise.
    QString idText;
    // The picture of the table the row shows; -1 the file's own icon.
    int picture = -1;
    // The path takes part in the duplicate check; the rows of a scan for encrypted files do not.
    bool listed = true;
};

// A row of the file at path: its bare name and modification time as the file system gives them.
Row fileRow(const QString& path, qint64 size);

// The rows in list order, with the list's rules: no path twice among the listed rows, the counts
// of ticked rows.
class List
{
public:
    int size() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const Row& at(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    bool valid(int row) const { return row >= 0 && row < size(); }
    std::vector<Row>::const_iterator begin() const { return m_rows.begin(); }
    std::vector<Row>::const_iterator end() const { return m_rows.end(); }

    void append(Row row) { m_rows.push_back(std::move(row)); }
    void clear() { m_rows.clear(); }
    void setChecked(int row, bool checked) { m_rows.at(static_cast<std::size_t>(row)).checked = checked; }
    void setAllChecked(bool checked);

    // Whether a listed row has the path, compared without regard to case.
    bool holds(const QString& path) const;
    int checkedCount() const;
    bool anyChecked() const { return checkedCount() > 0; }
    QStringList checkedPaths() const;
    // The size texts of every row, or of the ticked ones, as the "DIMENSIONE" column shows them.
    QStringList sizeTexts(QChar decimalPoint, bool checkedOnly) const;

private:
    std::vector<Row> m_rows;
};

// The "DIMENSIONE" column: bytes/1024 as "<n>Kb" when bytes is a multiple of 1024, else with three
// decimals and the given decimal point, no group separator, rounding half away from zero (1000 gives
// "0,977Kb").
QString sizeText(qint64 bytes, QChar decimalPoint);

// The compression flag of an encrypted file: its path ends in "hkj.Criptato".
bool encryptedCompressionFlag(const QString& path);
// An encrypted file's name: it ends in "Criptato", exactly.
bool isEncryptedName(const QString& name);

} // namespace tarvonel::filerows
