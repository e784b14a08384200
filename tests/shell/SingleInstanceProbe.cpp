// Test helper: takes the single-instance lock for a key in a folder, then reports what happened.
// "probe KEY FOLDER hold" holds the lock until killed, printing "held" once it has it and "raised"
// for each raise request; "probe KEY FOLDER try" prints "first" or "second" and ends.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    tarvonel::SingleInstance instance(args[1], args[2]);
    QTextStream out(stdout);
    const bool first = instance.acquire();
    if (args[3] == QLatin1String("try")) {
        out << (first ? "first" : "second") << Qt::endl;
        return 0;
    }
    if (!first) {
        out << "second" << Qt::endl;
        return 1;
    }
    QObject::connect(&instance, &tarvonel::SingleInstance::raiseRequested, [&out] { out << "raised" << Qt::endl; });
    out << "held" << Qt::endl;
    return app.exec();
}
