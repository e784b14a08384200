#pragma once

#include "appdata/CheckedFileList.h"
#include "files/FileCipher.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvonel {

struct EncryptionRunRequest
{
    bool decrypt = false;
    int cipher = 0; // the cipher choice of an encryption (FileCipherOf)
    // Whether the path of the first row encrypted is kept, for the card's temporary password list.
    bool keepFirstEncrypted = false;
};

// The reports of a run, made on the caller's thread while the run goes on.
struct EncryptionRunProgress
{
    std::function<void(int row)> rowStarted;
    // The row is done and unticked; done rows so far.
    std::function<void(int row, int done)> rowDone;
};

struct EncryptionRunResult
{
    std::vector<int> doneRows;
    // The row that stopped the run, and its result with the error; -1 and nothing when every ticked
    // row was done.
    int failedRow = -1;
    std::optional<FileCryptResult> failure;
    // Inputs left in place after their output was made (a second name, a file that took its name).
    QStringList notDeleted;
    // The first plain path encrypted, when the request keeps it.
    QString firstEncrypted;

    int done() const { return static_cast<int>(doneRows.size()); }
    explicit operator bool() const { return !failure; }
};

// Encrypts (or decrypts) the ticked rows in list order through the engine and unticks each row done.
// The first row that fails stops the run: that row and the ones after it keep their ticks, and the
// engine has left the failed row's input as it was.
EncryptionRunResult runFileList(filerows::List& rows, std::string_view password, const EncryptionRunRequest& request,
                                FileCipherEngine& engine, const EncryptionRunProgress& progress = {});

} // namespace tarvonel
