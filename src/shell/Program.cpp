#include "Program.h"

#include "DataModule.h"
#include "Main.h"
#include "UpdateStop.h"
#include "common/QtTranslation.h"
#include "common/SingleInstance.h"

#include "platform/ProcessGuard.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvonel {

int runProgram(int argc, char** argv)
{
    // Before anything holds a secret: no core file, no tracing by the user's other processes.
    if (!makeProcessUndumpable())
        qWarning("Tarvonel: the process could not be made undumpable");

    // The arguments are file names only: Qt is given none of them to interpret as options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvonel"));
    if (!installItalianQtTranslation(app))
        qWarning("Tarvonel: Qt's Italian translation is not installed");
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvonel Ombrisca 3.0 Sotikt"));
    // A tray program: closing a window never ends it, only the main window's close does.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    SingleInstance instance(executable);
    switch (instance.acquire()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::Second:
        return 0;
    case SingleInstance::Outcome::Alone:
        // The program still runs, but a later start will not hand over to it.
        qWarning("Tarvonel: running without the single-instance hand-over: %s", qPrintable(instance.errorString()));
        break;
    }

    TModulo1 modulo;
    try {
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
    } catch (const std::exception&) {
        QtMessageBoxPresenter().show(MessageType::Error, messageCaption(MessageType::Error),
                                     QStringLiteral("Tarvonel non può generare le chiavi di protezione: il programma "
                                                    "termina."));
        return 1;
    }

    MainWindowSeams seams;
    seams.arguments = arguments;
    TFrmMain main(modulo, QCoreApplication::applicationDirPath(), std::move(seams));
    QObject::connect(&instance, &SingleInstance::raiseRequested, &main, &TFrmMain::RestoreProgram);
    // The update program's close request is answered busy or closing on its own connection.
    instance.setCloseHandling(updateCloseHandling(main));
    main.show();
    return QApplication::exec();
}

} // namespace tarvonel
