// Start-up to the first shown main window, beside the same measure for an empty Qt main window.
// Each figure is the best of several fresh windows in one process (offscreen unless a platform is set),
// after one warm-up of each, so that both measure window construction, not library loading.
#include "shell/DataModule.h"
#include "shell/Main.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 10;

class SilentPlayer : public tarvonel::SoundPlayer
{
public:
    void play(const QString&) override {}
};

class SilentBoxes : public tarvonel::MessageBoxPresenter
{
public:
    void show(tarvonel::MessageType, const QString&, const QString&) override {}
};

template <typename Make>
double bestMilliseconds(Make make)
{
    double best = 1e12;
    for (int i = 0; i <= kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto window = make();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return -1;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (i > 0) // the first run is the warm-up
            best = std::min(best, ms);
        window->hide();
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    SilentPlayer player;
    SilentBoxes boxes;

    const double empty = bestMilliseconds([] {
        auto window = std::make_unique<QMainWindow>();
        window->resize(972, 646);
        return window;
    });
    tarvonel::TModulo1 modulo;
    const double tarvonel = bestMilliseconds([&] {
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        tarvonel::MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        // The splash and the network check run beside the window and are not part of its showing.
        seams.splash = false;
        seams.updateCheck = false;
        return std::make_unique<tarvonel::TFrmMain>(modulo, programDir.path(), std::move(seams));
    });

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bench_startup: best of %d, platform %s\n", kRuns, qPrintable(QApplication::platformName()));
    std::printf("%-44s %10.2f ms\n", "empty QMainWindow to first shown", empty);
    std::printf("%-44s %10.2f ms\n", "Tarvonel keys + main window to first shown", tarvonel);
    std::printf("%-44s %10.2f\n", "ratio", tarvonel / empty);
    std::printf("%-44s %10.1f MiB\n", "peak memory (ru_maxrss)", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
