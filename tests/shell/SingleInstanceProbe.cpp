// Test helper: takes the single-instance lock for a key in a folder, then reports what happened.
// "probe KEY FOLDER hold" holds the lock until killed, printing "held" once it has it and "raised"
// for each raise request; "probe KEY FOLDER try" prints "first", "second" or "alone" and ends.
// "probe program" runs the program's own start (whose instance key is this executable) and, when
// it returns, prints "dumpable D core SOFT HARD" as the process then stands.
#include "shell/Program.h"
#include "common/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

int runProgramStart(char* program)
{
    // Start from a process that could write a core file, so that the start is what takes it away.
    struct rlimit core = {};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    char* argv[] = {program, nullptr};
    const int result = tarvonel::runProgram(1, argv);
    ::getrlimit(RLIMIT_CORE, &core);
    std::printf("dumpable %d core %llu %llu\n", ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
                static_cast<unsigned long long>(core.rlim_cur), static_cast<unsigned long long>(core.rlim_max));
    return result;
}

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
    if (argc == 2 && std::strcmp(argv[1], "program") == 0)
        return runProgramStart(argv[0]);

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
