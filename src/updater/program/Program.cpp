#include "Program.h"

#include "Main.h"

#include "common/QtTranslation.h"
#include "common/SingleInstance.h"
#include "platform/ProcessGuard.h"
#include "updater/core/UpdateCore.h"

#include <QApplication>
#include <QFileInfo>

namespace tarvonel::update {

QString rollBackAtStart(const QString& appFolder)
{
    QString status;
    if (rollBackPendingInstall(appFolder, &status) || !readInstalledProgram(appFolder))
        return {};
    return status.isEmpty() ? statusText(Failure::RollBackFailed) : status;
}

int runUpdater(int argc, char** argv)
{
    if (!makeProcessUndumpable())
        qWarning("Updater: the process could not be made undumpable");
    (void)argc;
    // The program takes no arguments; Qt is given none to interpret.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));
    if (!installItalianQtTranslation(app))
        qWarning("Updater: Qt's Italian translation is not installed");
    QApplication::setApplicationDisplayName(QStringLiteral("Updater"));

    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    SingleInstance instance(executable);
    switch (instance.acquire()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::Second:
        return 0;
    case SingleInstance::Outcome::Alone:
        qWarning("Updater: running without the single-instance lock: %s", qPrintable(instance.errorString()));
        break;
    }

    // An install that did not finish is undone before anything else looks at the folder.
    const QString appFolder = QCoreApplication::applicationDirPath();
    UpdaterSeams seams;
    seams.startFailure = rollBackAtStart(appFolder);

    TFrmMain window(appFolder, std::move(seams));
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return QApplication::exec();
}

} // namespace tarvonel::update
