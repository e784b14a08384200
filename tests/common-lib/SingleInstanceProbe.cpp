// Test helper: takes the single-instance lock for a key in a folder, then reports what happened.
// "probe KEY FOLDER hold" holds the lock until killed, printing "held" once it has it and "raised"
// for each raise request; "probe KEY FOLDER try" prints "first", "second" or "alone" and ends.
#include "common/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char* outcomeName(tarvonel::SingleInstance::Outcome outcome)
{
    switch (outcome) {
    case tarvonel::SingleInstance::Outcome::First:
        return "first";
    case tarvonel::SingleInstance::Outcome::Second:
        return "second";
    case tarvonel::SingleInstance::Outcome::Alone:
        break;
    }
    return "alone";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    tarvonel::SingleInstance instance(args[1], args[2]);
    QTextStream out(stdout);
    const auto outcome = instance.acquire();
    if (args[3] == QLatin1String("try")) {
        out << outcomeName(outcome) << Qt::endl;
        return 0;
    }
    if (outcome != tarvonel::SingleInstance::Outcome::First) {
        out << outcomeName(outcome) << Qt::endl;
        return 1;
    }
    QObject::connect(&instance, &tarvonel::SingleInstance::raiseRequested, [&out] { out << "raised" << Qt::endl; });
    out << "held" << Qt::endl;
    return app.exec();
}
