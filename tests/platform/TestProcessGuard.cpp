#include "platform/ProcessGuard.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvonel;

class TestProcessGuard : public QObject
{
    Q_OBJECT

private slots:
    // In a child, so that this process stays as it was.
    void processIsUndumpableAndWritesNoCore()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Start from a process that could write a core file.
            struct rlimit core = {};
            ::getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max;
            ::setrlimit(RLIMIT_CORE, &core);
            ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);

            int code = 0;
            if (!makeProcessUndumpable())
                code |= 1;
            if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
                code |= 2;
            if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0)
                code |= 4;
            ::_exit(code);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // 1: the call reported a failure, 2: still dumpable, 4: a core size above 0 is left.
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_APPLESS_MAIN(TestProcessGuard)
#include "TestProcessGuard.moc"
