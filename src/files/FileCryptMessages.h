#pragma once

#include "appdata/Messages.h"
#include "files/FileCipher.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace tarvonel {

// The message of a row that failed, by its error. A wrong password is told apart: on the first row
// of a run the password does not match, after rows were done it is another file's password. A system
// error has no standard message: the system's text is shown.
struct FileCryptMessage
{
    FileCryptError error;
    std::optional<StandardMessage> first; // no row done before it
    std::optional<StandardMessage> later; // rows done before it
};

const std::array<FileCryptMessage, 8>& fileCryptMessageTable();
std::optional<StandardMessage> fileCryptMessageOf(FileCryptError error, bool rowsDone);

// Shows what the failure says: its standard message, or its system text through showSystemText.
void showFileCryptFailure(const StandardMessages& messages, const FileCryptResult& failure, bool rowsDone,
                          const std::function<void(const QString& text)>& showSystemText);

} // namespace tarvonel
