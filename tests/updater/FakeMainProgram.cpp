// Test helper: a stand-in for the main program of one program folder (copy it there as "Tarvonel").
// It holds the single-instance lock and socket of its own executable in RUNTIME and answers the
// update program's close request as MODE says, printing "held" once it listens:
//   fake RUNTIME exit        closes at once
//   fake RUNTIME busy MS     answers busy for MS milliseconds, then closes
//   fake RUNTIME refuse      its close path keeps it open
//   fake RUNTIME hang        listens but never answers (no event loop runs)
#include "common/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[2];
    const QString key = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    tarvonel::SingleInstance instance(key, args[1]);
    if (instance.acquire() != tarvonel::SingleInstance::Outcome::First) {
        std::printf("not first\n");
        return 3;
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (mode == QLatin1String("hang")) {
        for (;;)
            ::pause();
    }

    const qint64 busyMs = mode == QLatin1String("busy") ? args.value(3).toLongLong() : 0;
    QElapsedTimer sinceAsked;
    tarvonel::SingleInstance::CloseHandling handling;
    handling.busy = [&] {
        if (!sinceAsked.isValid())
            sinceAsked.start();
        return sinceAsked.elapsed() < busyMs;
    };
    handling.close = [&] {
        if (mode == QLatin1String("refuse"))
            return false;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return true;
    };
    instance.setCloseHandling(handling);
    return app.exec();
}
