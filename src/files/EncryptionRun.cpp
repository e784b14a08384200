#include "EncryptionRun.h"

#include <QFile>

namespace tarvonel {

namespace {

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

EncryptionRunResult runFileList(filerows::List& rows, std::string_view password, const EncryptionRunRequest& request,
                                FileCipherEngine& engine, const EncryptionRunProgress& progress)
{
    EncryptionRunResult outcome;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).checked)
            continue;
        // A copy: the reports may let the caller's event loop run.
        const filerows::Row row = rows.at(i);
        if (progress.rowStarted)
            progress.rowStarted(i);
        const ListedFile listed{localPath(row.name), localPath(row.path), row.compress};
        FileCryptResult result = request.decrypt ? engine.DecryptListedFile(listed, password)
                                                 : engine.EncryptListedFile(listed, password, request.cipher);
        if (!result) {
            outcome.failedRow = i;
            outcome.failure = std::move(result);
            break;
        }
        for (const std::string& name : result.notDeleted)
            outcome.notDeleted.append(QFile::decodeName(QByteArray::fromStdString(name)));
        if (!request.decrypt && request.keepFirstEncrypted && outcome.firstEncrypted.isEmpty())
            outcome.firstEncrypted = row.path;
        if (rows.valid(i))
            rows.setChecked(i, false);
        outcome.doneRows.push_back(i);
        if (progress.rowDone)
            progress.rowDone(i, outcome.done());
    }
    return outcome;
}

} // namespace tarvonel
