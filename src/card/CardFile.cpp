#include "CardFile.h"

#include "platform/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

namespace {

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

class DiscardingSink final : public ByteSink
{
public:
    void write(const std::uint8_t*, std::size_t) override {}
};

// Writes to the file and has the system start writing every half MiB of it to disk at once, so that
// the sync at commit finds little left to wait for; that sync is still what makes the file durable.
class WriteBehind final : public ByteSink
{
public:
    explicit WriteBehind(AtomicFile& file) : m_file(file) {}
    void write(const std::uint8_t* data, std::size_t size) override
    {
        m_file.write(data, size);
        m_written += static_cast<off_t>(size);
        if (m_written - m_started >= kWriteBehind) {
            ::sync_file_range(m_file.fd(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
    }

private:
    static constexpr off_t kWriteBehind = 512 * 1024;
    AtomicFile& m_file;
    off_t m_written = 0;
    off_t m_started = 0;
};

// A regular file read to its end, within a cap: a read error or a file past the cap ends its data,
// and says so.
class CappedFileSource final : public ByteSource
{
public:
    CappedFileSource(int fd, std::size_t cap) : m_fd(fd), m_cap(cap) {}

    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        if (m_failed || m_tooLarge)
            return 0;
        ssize_t got = 0;
        do {
            got = ::read(m_fd, buffer, size);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            m_failed = true;
            return 0;
        }
        m_read += static_cast<std::size_t>(got);
        if (m_read > m_cap) {
            m_tooLarge = true;
            return 0;
        }
        return static_cast<std::size_t>(got);
    }

    bool failed() const { return m_failed; }
    bool tooLarge() const { return m_tooLarge; }

private:
    int m_fd;
    std::size_t m_cap;
    std::size_t m_read = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
};

CardFileBytes failure(CardReadError error)
{
    CardFileBytes result;
    result.error = error;
    return result;
}

// Reads the whole file at path into bytes (a std::string or wiping memory); the error, or nothing.
template <typename Bytes> std::optional<CardReadError> readWholeFile(const QString& path, std::size_t cap, Bytes& bytes)
{
    // Non-blocking, so that a FIFO given as a card cannot hang the open; only regular files are read.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return CardReadError::CannotOpen;
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return CardReadError::CannotOpen;
    if (static_cast<std::uint64_t>(st.st_size) > cap)
        return CardReadError::NotACard;

    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // A short read is never taken for the end: only a read of nothing is.
    const auto readSome = [&fd](char* buffer, std::size_t size) -> ssize_t {
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    };
    while (done < bytes.size()) {
        const ssize_t got = readSome(bytes.data() + done, bytes.size() - done);
        if (got < 0)
            return CardReadError::CannotOpen;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    // A file that grew since its size was taken is read on to its end, within the cap.
    char more[4096];
    for (;;) {
        const ssize_t got = readSome(more, sizeof more);
        if (got < 0)
            return CardReadError::CannotOpen;
        if (got == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(got) > cap)
            return CardReadError::NotACard;
        bytes.append(std::string_view(more, static_cast<std::size_t>(got)));
    }
    return std::nullopt;
}

} // namespace

CardFileBytes ReadCardFileBytes(const QString& path, std::size_t cap)
{
    CardFileBytes result;
    if (const auto error = readWholeFile(path, cap, result.bytes))
        return failure(*error);
    return result;
}

CardReadResult ReadCardFile(const QString& path, std::string_view masterString, std::string_view programKey)
{
    CardReadResult result;
    // Non-blocking, so that a FIFO given as a card cannot hang the open; only regular files are read.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st
    {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = CardReadError::CannotOpen;
        return result;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxCardFileSize) {
        result.error = CardReadError::NotACard;
        return result;
    }
    // The body is decrypted and read a chunk at a time as the file comes; a read error or a file
    // that grew past the cap counts before anything the body says.
    CappedFileSource file(fd.get(), kMaxCardFileSize);
    result = ReadCardStream(file, static_cast<std::uint64_t>(st.st_size), masterString, programKey);
    if (file.failed() || file.tooLarge()) {
        result = CardReadResult();
        result.error = file.failed() ? CardReadError::CannotOpen : CardReadError::NotACard;
    }
    return result;
}

CardWriteResult WriteCardFile(const QString& path, const CardData& card, std::string_view recordKeyLine,
                              CardCipher cipher, std::string_view masterString, std::string_view programKey)
{
    CardWriteResult result;
    try {
        AtomicFile file(QFile::encodeName(path).toStdString(), AtomicFile::Mode::Private);
        WriteBehind sink(file);
        if (!WriteCardFileTo(sink, card, recordKeyLine, masterString, cipher, programKey)) {
            result.error = CardWriteError::BodyNotStorable;
            return result;
        }
        file.commit();
    } catch (const std::exception&) {
        // A body that cannot be made is the error to show, whichever came first.
        DiscardingSink nowhere;
        result.error = WriteCardFileTo(nowhere, card, recordKeyLine, masterString, cipher, programKey)
                           ? CardWriteError::CannotWrite
                           : CardWriteError::BodyNotStorable;
    }
    return result;
}

} // namespace tarvonel
