#pragma once

#include "archive/ZipForge.h"
#include "crypto/BlockCipher.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/BlockKey.h"
#include "platform/FileOps.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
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

// The entry name of a plain file in its pre-compression archive: the bare name (UTF-8) in
// Windows-1252 bytes. Nothing when the archive cannot carry that name faithfully: a character the
// code page cannot hold, a leading ".", a "/" or "\", a drive-like start ("c:"), a control character.
// Such a file is encrypted without compression.
std::optional<std::string> PreCompressionEntryName(std::string_view bareName);

// A stored entry name that is one plain file name: not empty, not "." or "..", no "/", "\" or NUL.
bool IsPlainStoredName(std::string_view name);

// The name a compressed row unpacks to: the path less "hkj.Criptato" and the "." before it. Empty
// when no usable file name is left.
std::string UnpackedName(const std::string& path);

// The name the decryption of an encrypted file writes: the path less its last nine characters.
// Empty when that leaves no usable file name (nothing, or a name that is a folder).
std::string DecryptedName(const std::string& path);

// Encrypts and decrypts the rows of a run. Every output is made as a NewFile in its target folder
// (unnamed until complete, then named without replacing anything); only after that is the input
// deleted, and only when it is still the file read and has no second name. Compression and unpacking
// happen in a private folder per row under the staging folder, removed on every path; a compressed
// row's archive is read back (one entry of the plain file's name, size and CRC) before anything is
// published. Leftover temporaries of an earlier, killed run are removed from each row's folder.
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
    // The archive holds exactly one regular-file entry named entryName, of the size and CRC given,
    // and that entry reads back whole through the archive password.
    bool VerifyPreCompressionArchive(const std::string& archivePath, const std::string& entryName, std::uint64_t size,
                                     std::uint32_t crc);
    // Writes the one file of a decrypted archive as targetPath, without replacing anything; the
    // name stored in the archive never chooses where. The archive must hold exactly one regular-file
    // entry with a plain name and open with the archive password; otherwise CannotDecompress and
    // nothing is written.
    FileCryptResult UnpackPreCompressionArchive(const std::string& archivePath, const std::string& targetPath);

private:
    struct Input;
    FileCryptResult Fail(FileCryptError error, std::string systemText = {}) const;
    // Copies an input, read to its end and unchanged, to the new file copyPath with the input's time
    // and read-only state, synced and closed; the CRC-32 of what was copied in crc.
    FileCryptResult CopyForArchive(Input& input, const std::string& copyPath, std::uint32_t& crc);
    void DeleteInput(const Input& input, FileCryptResult& result);
    void RemoveLeftoversOnce(const std::string& folder);

    std::string m_stagingRoot;
    FileOps& m_ops;
    RandomSource& m_random;
    SecureString m_archivePassword;
    TZFCompressionLevel m_level = clMax;
    std::function<void()> m_onChunk;
    std::function<void()> m_onArchiveProgress;
    std::set<std::string> m_cleanedFolders;
};

} // namespace tarvonel
