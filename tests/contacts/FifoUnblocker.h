#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tarvonel::testing {

// Keeps a FIFO from holding a reader forever: while it lives, a thread opens the FIFO for writing
// whenever someone has it open for reading, writes the payload and closes it at once. A reader blocked in
// open() or read() then gets the payload and the end of the file, so a test of a reader that must refuse
// the FIFO fails instead of hanging, and a reader that took the FIFO shows what it read.
class FifoUnblocker
{
public:
    explicit FifoUnblocker(const QString& fifo, QByteArray payload = {})
        : m_path(QFile::encodeName(fifo).toStdString()), m_payload(std::move(payload)), m_thread([this] { run(); })
    {
    }
    ~FifoUnblocker()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

private:
    void run()
    {
        while (!m_stop) {
            // Fails with ENXIO while no reader has the FIFO open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Below PIPE_BUF bytes a write to a pipe is whole or nothing; a reader that left sees nothing.
                if (!m_payload.isEmpty()) {
                    [[maybe_unused]] const ssize_t written =
                        ::write(fd, m_payload.constData(), static_cast<std::size_t>(m_payload.size()));
                }
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_path;
    QByteArray m_payload;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tarvonel::testing
