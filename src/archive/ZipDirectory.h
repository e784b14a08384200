#pragma once

#include "archive/ArchiveFile.h"
#include "archive/ZipHeaders.h"
#include "platform/SecureString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvonel {

enum TZFProcessOperation {
    poAdd = 0,
    poMove = 1,
    poDelete = 2,
    poUpdate = 3,
    poExtract = 4,
    poTest = 5,
    poRename = 6,
    poChangeAttr = 7,
};

// One entry of the directory held in memory.
struct TDirItem
{
    zip::CentralHeader centralHeader;
    std::string name; // as stored: Windows-1252 bytes, "/" separators
    std::string extraField;
    std::string comment;
    bool changed = false; // new in the running batch, to be written
    SecureString password;
    bool selected = false;
    std::string sourcePath;
    std::uint8_t compressionMode = 0;
    TZFProcessOperation operation = poAdd;
};

// The entries of an archive in directory order. An index outside 0 .. Count()-1 raises
// EZFException 1 (write), 2 (read), 3 (address) or 4 (delete).
class TZFDirArray
{
public:
    std::size_t count() const { return m_items.size(); }
    void resize(std::size_t count) { m_items.resize(count); }
    void add(TDirItem item) { m_items.push_back(std::move(item)); }
    TDirItem read(std::size_t index) const;
    void write(std::size_t index, TDirItem item);
    TDirItem& address(std::size_t index);
    const TDirItem& address(std::size_t index) const;
    void remove(std::size_t index);
    void clearSelected();

private:
    std::vector<TDirItem> m_items;
};

// The directory of the archive open in a component: read from the archive at opening, written back
// at the end of a batch.
class TZFDirManager
{
public:
    explicit TZFDirManager(ArchiveFile& stream) : m_stream(stream) {}

    struct EndOfDirectory
    {
        zip::EndRecord record;
        std::uint64_t position = 0;
    };

    // Reads the central directory of the stream. False when there is none (no end record) or when
    // it is damaged (a header without its signature, lengths that leave the directory, more
    // entries than it has room for); the directory is then left empty. Read errors throw IoError.
    bool ReadDirectory();
    // The end record nearest to the end of the stream within its last 65600 bytes whose comment
    // fits in the stream.
    std::optional<EndOfDirectory> FindEndOfDirectory() const;
    // The offset correction: the distance from entry 0's stored local-header offset to the first
    // local header that agrees with it (archives with foreign data in front); 0 when none does.
    std::int64_t LocateFirstLocalHeader(std::uint64_t endPosition) const;
    // Writes the central directory and the end record at position and cuts the stream after them.
    // Raises EZFException CannotStoreFile (with the given archive name) beyond 65535 entries or a
    // directory beyond 4 GiB.
    void WriteDirectory(std::uint64_t position, const std::string& componentName, const std::string& archiveName);

    TZFDirArray& Directory() { return m_directory; }
    const TZFDirArray& Directory() const { return m_directory; }
    TZFDirArray& Snapshot() { return m_snapshot; }
    const std::string& Comment() const { return m_comment; }
    const zip::EndRecord& EndRecord() const { return m_endRecord; }
    std::int64_t OffsetCorrection() const { return m_offsetCorrection; }

private:
    ArchiveFile& m_stream;
    TZFDirArray m_snapshot;
    TZFDirArray m_directory;
    std::string m_comment;
    zip::EndRecord m_endRecord;
    std::int64_t m_offsetCorrection = 0;
};

} // namespace tarvonel
