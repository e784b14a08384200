#include "FileCryptMessages.h"

#include <algorithm>

namespace tarvonel {

const std::array<FileCryptMessage, 8>& fileCryptMessageTable()
{
    using E = FileCryptError;
    using M = StandardMessage;
    static const std::array<FileCryptMessage, 8> table{{
        {E::CannotOpenSelectedFile, M::CannotOpenSelectedFile, M::CannotOpenSelectedFile},
        {E::OperationFailed, M::OperationFailed, M::OperationFailed},
        {E::CannotOpenFile, M::CannotOpenFile, M::CannotOpenFile},
        {E::CannotOpenDestination, M::CannotOpenDestination, M::CannotOpenDestination},
        {E::NoCipherMatches, M::PasswordMismatch, M::EnterFilePassword},
        {E::CannotDecompress, M::CannotDecompress, M::CannotDecompress},
        {E::FilesInUse, M::FilesInUse, M::FilesInUse},
        {E::SystemError, std::nullopt, std::nullopt},
    }};
    return table;
}

std::optional<StandardMessage> fileCryptMessageOf(FileCryptError error, bool rowsDone)
{
    const auto& table = fileCryptMessageTable();
    const auto found =
        std::find_if(table.begin(), table.end(), [error](const FileCryptMessage& row) { return row.error == error; });
    if (found == table.end())
        return std::nullopt;
    return rowsDone ? found->later : found->first;
}

void showFileCryptFailure(const StandardMessages& messages, const FileCryptResult& failure, bool rowsDone,
                          const std::function<void(const QString& text)>& showSystemText)
{
    if (!failure.error)
        return;
    if (const std::optional<StandardMessage> message = fileCryptMessageOf(*failure.error, rowsDone))
        messages.Show(*message);
    else if (showSystemText)
        showSystemText(QString::fromStdString(failure.systemText));
}

} // namespace tarvonel
