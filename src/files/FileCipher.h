#pragma once

#include "archive/ZipForge.h"
#include "crypto/BlockCipher.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/BlockKey.h"
#include "files/FileOps.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

// Why a row was not encrypted or decrypted; the caller shows the message named beside each. The
// row's input is then byte-identical and no file of the row is left under a final name.
enum class FileCryptError {
    CannotOpenSelectedFile, // "Impossibile aprire il file selezionato!": no regular file, or compression failed
    OperationFailed,        // "Impossibile eseguire l'operazione!": the encrypted file's name is taken
    CannotOpenFile,         // "Impossibile aprire il file!": the encrypted file cannot be read
    CannotOpenDestination,  // "Impossibile aprire il file di destinazione!": the output name is taken or unusable
    NoCipherMatches,        // no cipher's key-check header matches: the run picks its message
    CannotDecompress,       // "Attenzione: il file non può essere decompresso!"
    FilesInUse,             // "Attenzione: i file sono utilizzati in altro processo!": the input changed meanwhile
    SystemError,            // a read or write failed: the system's text in systemText
};

struct FileCryptResult
{
    std::optional<FileCryptError> error;
    std::string systemText;              // with SystemError
    std::string output;                  // the file made, on success
    std::vector<std::string> notDeleted; // inputs left in place after success: a warning naming each

    explicit operator bool() const { return !error; }
};

// One row of the file list: its bare name, its full path (UTF-8) and its compression flag ("Si").
struct ListedFile
{
    std::string name;
    std::string path;
    bool compress = false;
};

// The block key of a file password (the same as a Master Key's block key).
BlockKey FileBlockKey(std::string_view password);

// The cipher of the window's cipher choice: 0 Rijndael, 1 Twofish, 2 Blowfish, anything else Rijndael.
std::unique_ptr<TDCP_blockcipher> FileCipherOf(int index);

// The cipher trial: Rijndael, Twofish, Blowfish, each keyed with the one key and compared with the
// file's first 32 bytes. The matching cipher comes back keyed and reset; nothing when none matches.
std::unique_ptr<TDCP_blockcipher> DetectFileCipher(const blockstream::Header& header, const BlockKey& key);

// The name the decryption of an encrypted file writes: the path less its last nine characters.
// Empty when that leaves no usable file name (nothing, or a name that is a folder).
std::string DecryptedName(const std::string& path);

// Encrypts and decrypts the rows of a run. Every output is written under a hidden temporary name
// in its target folder, synced, closed and then published under its final name by a rename that
// never replaces; only after that is the input deleted. Compression and unpacking happen in a
// private folder per row under the staging folder, removed on every path.
class FileCipherEngine
{
public:
    explicit FileCipherEngine(std::string stagingRoot, FileOps& ops = systemFileOps(),
                              RandomSource& random = systemRandom());

    // The ZIP password of the pre-compression archive; the program-wide setting unless changed.
    void SetArchivePassword(std::string_view password) { m_archivePassword = SecureString(password); }
    void SetCompressionLevel(TZFCompressionLevel level) { m_level = level; }
    // After every body chunk of 8192 bytes (the chunk bar and pending events).
    void SetOnChunk(std::function<void()> handler) { m_onChunk = std::move(handler); }
    // At every progress event of the archive component.
    void SetOnArchiveProgress(std::function<void()> handler) { m_onArchiveProgress = std::move(handler); }

    // Makes the row's path + ".Criptato" (path + ".hkj.Criptato" for a compressed row) with the
    // cipher of the index, then deletes the plain file.
    FileCryptResult EncryptListedFile(const ListedFile& row, std::string_view password, int cipherIndex);
    // Makes the row's plain file (unpacked when the row is compressed and its name ends in
    // "hkj.Criptato"), then deletes the encrypted file. The key is derived once; the output is made
    // only after a header matched.
    FileCryptResult DecryptListedFile(const ListedFile& row, std::string_view password);

    // The archive of one plain file (already copied to copyFolder under its bare name) written as
    // archivePath. False when the archive component fails.
    bool BuildPreCompressionArchive(const std::string& copyFolder, const std::string& archivePath);
    // Extracts the one file of a decrypted archive into targetFolder without replacing anything.
    // The archive must hold exactly one regular-file entry with a plain name and open with the
    // archive password; otherwise CannotDecompress and nothing is written into targetFolder.
    // workFolder is an empty private folder to extract into first.
    FileCryptResult UnpackPreCompressionArchive(const std::string& archivePath, const std::string& targetFolder,
                                                const std::string& workFolder);

private:
    struct Input;
    FileCryptResult Fail(FileCryptError error, std::string systemText = {}) const;
    // A new hidden file of a random name in folder, mode 0600.
    std::optional<int> CreateTemporary(const std::string& folder, std::string& tempPath);
    // Copies an input, read to its end and unchanged, to a new temporary file in folder, synced and
    // closed; its path on success.
    FileCryptResult CopyToTemporary(Input& input, const std::string& folder, std::string& tempPath);
    void DeleteInput(const Input& input, FileCryptResult& result);

    std::string m_stagingRoot;
    FileOps& m_ops;
    RandomSource& m_random;
    SecureString m_archivePassword;
    TZFCompressionLevel m_level = clMax;
    std::function<void()> m_onChunk;
    std::function<void()> m_onArchiveProgress;
};

} // namespace tarvonel
