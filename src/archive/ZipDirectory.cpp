/*
 * Finds, parses and rewrites the central directory of a ZIP archive. Reading works from the back:
 * the end record is sought in the tail of the stream, the headers are parsed from the bytes right
 * in front of it, and the first entry's local header then shows how far the stored offsets are
 * shifted. The entries are held in a bounds-checked array, and writing turns that array, the
 * archive comment and the disk numbers kept from reading back into bytes.
 */
#include "archive/ZipDirectory.h"

#include "archive/ArchiveError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarvonel {

using namespace zip;

namespace {

// A ZIP end record has 22 bytes and a comment of at most 65535, together 65557, so the window
// leaves a little room for bytes behind the longest one.
constexpr std::uint64_t kEndSearchWindow = 65536 + 64;
constexpr std::size_t kLocalSearchWindow = 65535;

// Bytes above 0x7F stay as they are, so names that differ only in the case of an accented letter
// count as different.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameNameIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// A length of 0 succeeds without reading the stream. After a failure out still has the requested
// length, so its content must not be used.
bool readString(const ArchiveFile& stream, std::uint64_t position, std::size_t length, std::string& out)
{
    out.resize(length);
    return length == 0 || stream.readExactAt(position, reinterpret_cast<std::uint8_t*>(out.data()), length);
}

} // namespace

TDirItem TZFDirArray::read(std::size_t index) const
{
    if (index >= m_items.size())
        throw EZFException(zferr::DirReadIndex);
    return m_items[index];
}

void TZFDirArray::write(std::size_t index, TDirItem item)
{
    if (index >= m_items.size())
        throw EZFException(zferr::DirWriteIndex);
    m_items[index] = std::move(item);
}

// The reference points into the vector and can dangle after resize, add or remove; read returns a
// copy instead.
TDirItem& TZFDirArray::address(std::size_t index)
{
    if (index >= m_items.size())
        throw EZFException(zferr::DirAddressIndex);
    return m_items[index];
}

const TDirItem& TZFDirArray::address(std::size_t index) const
{
    if (index >= m_items.size())
        throw EZFException(zferr::DirAddressIndex);
    return m_items[index];
}

void TZFDirArray::remove(std::size_t index)
{
    if (index >= m_items.size())
        throw EZFException(zferr::DirDeleteIndex);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

void TZFDirArray::clearSelected()
{
    for (TDirItem& item : m_items)
        item.selected = false;
}

std::optional<TZFDirManager::EndOfDirectory> TZFDirManager::FindEndOfDirectory() const
{
    const std::uint64_t size = m_stream.size();
    const auto window = static_cast<std::size_t>(std::min(size, kEndSearchWindow));
    if (window < kEndRecordSize)
        return std::nullopt;
    std::vector<std::uint8_t> tail(window);
    const std::uint64_t tailStart = size - window;
    if (!m_stream.readExactAt(tailStart, tail.data(), window))
        return std::nullopt;
    // Goes backwards from the last place where a whole end record fits: with a 100-byte window, i
    // runs from 78 down to 0.
    for (std::size_t i = window - kEndRecordSize + 1; i-- > 0;) {
        if (get32(tail.data() + i) != kEndSignature)
            continue;
        const zip::EndRecord record = zip::EndRecord::parse(tail.data() + i);
        // A signature that turns up by chance inside a comment is passed over when the length
        // behind it leads beyond the stream. Bytes after the comment are accepted.
        if (i + kEndRecordSize + record.commentLength > window)
            continue;
        return EndOfDirectory{record, tailStart + i};
    }
    return std::nullopt;
}

bool TZFDirManager::ReadDirectory()
{
    m_offsetCorrection = 0;
    m_directory = TZFDirArray();
    m_endRecord = zip::EndRecord();
    m_comment.clear();

    const auto end = FindEndOfDirectory();
    if (!end)
        return false;
    const zip::EndRecord& record = end->record;
    // The directory lies right before the end record, whatever offset the record states.
    if (record.centralSize > end->position)
        return false;
    // With the end record at 1000 and a directory size of 200, reading starts at 800.
    const std::uint64_t start = end->position - record.centralSize;
    // Comes before the resize, so that a wrong entry count cannot allocate more items than the
    // directory has room for.
    if (std::uint64_t(record.totalEntries) * kCentralHeaderSize > record.centralSize)
        return false;

    // Filled apart from m_directory and moved there only after the last read has succeeded, so an
    // early return leaves the member empty.
    TZFDirArray directory;
    directory.resize(record.totalEntries);
    std::uint64_t position = start;
    for (std::size_t i = 0; i < record.totalEntries; ++i) {
        std::uint8_t bytes[kCentralHeaderSize];
        if (position + kCentralHeaderSize > end->position || !m_stream.readExactAt(position, bytes, sizeof bytes))
            return false;
        TDirItem& item = directory.address(i);
        item.centralHeader = CentralHeader::parse(bytes);
        if (item.centralHeader.signature != kCentralSignature)
            return false;
        const CentralHeader& h = item.centralHeader;
        position += kCentralHeaderSize;
        if (position + h.nameLength + h.extraLength + h.commentLength > end->position)
            return false;
        if (!readString(m_stream, position, h.nameLength, item.name))
            return false;
        // The extra field is stepped over and not read, so extraField stays empty.
        position += h.nameLength + h.extraLength;
        if (!readString(m_stream, position, h.commentLength, item.comment))
            return false;
        position += h.commentLength;
    }
    if (!readString(m_stream, end->position + kEndRecordSize, record.commentLength, m_comment))
        return false;

    m_directory = std::move(directory);
    m_endRecord = record;
    // Looks at entry 0 of m_directory, so it has to follow the move.
    m_offsetCorrection = LocateFirstLocalHeader(end->position);
    return true;
}

std::int64_t TZFDirManager::LocateFirstLocalHeader(std::uint64_t endPosition) const
{
    if (m_directory.count() == 0)
        return static_cast<std::int64_t>(endPosition);
    const TDirItem& first = m_directory.address(0);
    const CentralHeader& central = first.centralHeader;
    const std::uint64_t stored = central.localHeaderOffset;
    const std::uint64_t size = m_stream.size();

    // Four signature bytes can also occur by chance in other data, so the header fields and the
    // name must match too. Candidates lie below size, so the subtraction cannot wrap.
    const auto agrees = [&](std::uint64_t candidate) {
        std::uint8_t bytes[kLocalHeaderSize];
        if (size - candidate < kLocalHeaderSize || !m_stream.readExactAt(candidate, bytes, sizeof bytes))
            return false;
        const LocalHeader local = LocalHeader::parse(bytes);
        if (local.versionNeeded != central.versionNeeded || local.flags != central.flags ||
            local.method != central.method || local.time != central.time || local.date != central.date ||
            local.crc32 != central.crc32 || local.compressedSize != central.compressedSize ||
            local.uncompressedSize != central.uncompressedSize)
            return false;
        std::string name;
        return readString(m_stream, candidate + kLocalHeaderSize, local.nameLength, name) &&
               sameNameIgnoringAsciiCase(name, first.name);
    };

    std::vector<std::uint8_t> window(kLocalSearchWindow);
    // If entry 0 states offset 0 and 5000 bytes stand in front of the archive, the header is found
    // at 5000 and 5000 is returned. A stored offset at or past the end skips the loop.
    for (std::uint64_t position = stored; position < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kLocalSearchWindow, size - position));
        if (m_stream.readAt(position, window.data(), n) != n)
            break;
        for (std::size_t i = 0; i + 4 <= n; ++i) {
            if (get32(window.data() + i) != kLocalSignature)
                continue;
            const std::uint64_t candidate = position + i;
            const std::uint64_t distance = candidate - stored;
            if (distance <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) && agrees(candidate))
                return static_cast<std::int64_t>(distance);
        }
        // With n at 4 or less the step below would be zero or wrap around, and the search would
        // not move forward.
        if (position + n >= size || n <= 4)
            break;
        // The next window starts 4 bytes early, so that a signature across the seam is seen.
        position += n - 4;
    }
    return 0;
}

void TZFDirManager::WriteDirectory(std::uint64_t position, const std::string& componentName,
                                   const std::string& archiveName)
{
    const std::size_t count = m_directory.count();
    // The end record holds the entry count in 16 bits and the directory offset in 32.
    if (count > 0xFFFF || position > 0xFFFFFFFFu)
        throw EZFException(zferr::CannotStoreFile, componentName, archiveName);

    std::vector<std::uint8_t> buffer;
    std::uint64_t written = position;
    // written is the stream position of the next flush, so written plus the buffered bytes marks
    // the end of the output at any moment; the directory size below relies on that.
    const auto flush = [&] {
        m_stream.writeAt(written, buffer.data(), buffer.size());
        written += buffer.size();
        buffer.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const TDirItem& item = m_directory.address(i);
        // A copy, so that the lengths set here do not reach the entry in memory.
        CentralHeader header = item.centralHeader;
        // Entry extra fields and comments are not written, so their lengths are not either.
        header.nameLength = static_cast<std::uint16_t>(item.name.size());
        header.extraLength = 0;
        header.commentLength = 0;
        std::uint8_t bytes[kCentralHeaderSize];
        header.serialize(bytes);
        buffer.insert(buffer.end(), bytes, bytes + sizeof bytes);
        buffer.insert(buffer.end(), item.name.begin(), item.name.end());
        if (buffer.size() >= 0x10000)
            flush();
    }
    const std::uint64_t centralSize = written + buffer.size() - position;
    if (centralSize > 0xFFFFFFFFu)
        throw EZFException(zferr::CannotStoreFile, componentName, archiveName);

    zip::EndRecord record;
    record.diskNumber = m_endRecord.diskNumber;
    record.centralDisk = m_endRecord.centralDisk;
    record.entriesOnDisk = static_cast<std::uint16_t>(count);
    record.totalEntries = static_cast<std::uint16_t>(count);
    record.centralSize = static_cast<std::uint32_t>(centralSize);
    record.centralOffset = static_cast<std::uint32_t>(position);
    record.commentLength = static_cast<std::uint16_t>(m_comment.size());
    std::uint8_t bytes[kEndRecordSize];
    record.serialize(bytes);
    buffer.insert(buffer.end(), bytes, bytes + sizeof bytes);
    buffer.insert(buffer.end(), m_comment.begin(), m_comment.end());
    flush();
    // Without the cut, the rest of a longer earlier archive would stay behind, and the next search
    // from the back could meet its old end record first.
    m_stream.truncate(written);
    m_endRecord = record;
}

} // namespace tarvonel
