#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tarvonel::test {

// Caps the size of every file this process writes, for as long as it lives: a write past the cap fails
// with EFBIG (SIGXFSZ is ignored meanwhile, so the write returns instead of ending the process). Unlike a
// read-only folder this also stops root, under which CI runs.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_active = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (m_active) {
            rlimit capped = m_old;
            capped.rlim_cur = bytes;
            m_active = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the cap could not be set; the test must then fail rather than pass without it.
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace tarvonel::test
