#pragma once

#include "platform/ByteIo.h"
#include "platform/FileOps.h"
#include "platform/SecureString.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvonel {

// Writes to a file through a helper thread, in stretches of kStretch bytes gathered in one of two
// buffers while the helper writes the other. The kernel's share of writing (page cache, copying,
// allocation) then runs beside the making of the next data. Every kWriteBack bytes the helper also
// starts their write-back, so the closing sync does not find the whole file still to write; that is
// only a hint, and the closing sync still decides. flush() must end the writing: it throws the first
// error of any write.
class ThreadedFileSink final : public ByteSink
{
public:
    ThreadedFileSink(FileOps& ops, int fd)
        : m_ops(ops), m_fd(fd), m_filling(kStretch), m_writing(kStretch), m_helper([this] { writeAll(); })
    {
    }
    ~ThreadedFileSink() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_helper.join();
        secureWipe(m_filling.data(), m_filling.size());
        secureWipe(m_writing.data(), m_writing.size());
    }
    ThreadedFileSink(const ThreadedFileSink&) = delete;
    ThreadedFileSink& operator=(const ThreadedFileSink&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override
    {
        while (size > 0) {
            if (m_filled == kStretch)
                handOn();
            const std::size_t n = std::min(size, kStretch - m_filled);
            std::memcpy(m_filling.data() + m_filled, data, n);
            m_filled += n;
            data += n;
            size -= n;
        }
    }

    // Room in the gathering buffer when it has enough; it is handed on at the next call.
    std::uint8_t* writeInPlace(std::size_t size) override
    {
        if (m_filled == kStretch)
            handOn();
        if (size > kStretch - m_filled)
            return nullptr;
        std::uint8_t* room = m_filling.data() + m_filled;
        m_filled += size;
        return room;
    }

    // Writes what is gathered and waits for the helper; throws IoError if any write failed.
    void flush()
    {
        if (m_filled > 0)
            handOn();
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_pending == 0; });
        if (m_error != 0)
            throw IoError(std::strerror(m_error));
    }

private:
    static constexpr std::size_t kStretch = 1024 * 1024;
    static constexpr off_t kWriteBack = 8 * 1024 * 1024;
    using Buffer = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

    // Gives the gathered bytes to the helper once it is done with the other buffer.
    void handOn()
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_pending == 0; });
        if (m_error != 0)
            throw IoError(std::strerror(m_error));
        m_filling.swap(m_writing);
        m_pending = m_filled;
        m_filled = 0;
        lock.unlock();
        m_wake.notify_all();
    }

    void writeAll()
    {
        off_t written = 0;
        off_t started = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_pending != 0; });
            if (m_stop)
                return;
            const std::size_t size = m_pending;
            lock.unlock();
            const int error = writeFully(m_writing.data(), size);
            written += static_cast<off_t>(size);
            if (error == 0 && written - started >= kWriteBack) {
                m_ops.startWriteBack(m_fd, started, written - started);
                started = written;
            }
            lock.lock();
            m_pending = 0;
            if (m_error == 0)
                m_error = error;
            m_wake.notify_all();
        }
    }

    // 0, or the errno of the failed write.
    int writeFully(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = m_ops.write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return ENOSPC;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    FileOps& m_ops;
    int m_fd;
    Buffer m_filling;
    Buffer m_writing;
    std::size_t m_filled = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_pending = 0; // bytes of m_writing the helper has yet to write
    int m_error = 0;
    bool m_stop = false;
    std::thread m_helper;
};

} // namespace tarvonel
