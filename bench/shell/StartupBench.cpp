// Start-up on a real X server: from the start of a process to its windows mapped. The benchmark starts
// Xvfb on a free display and watches the map and unmap notifications of the root window's children
// through xcb. Measured, each in a process of its own started with the xcb platform and a fresh home:
// an empty Qt main window (this program with --empty-window: the floor of process start, Qt and the
// X connection); the program from the Release program folder, copied to a temporary folder for every
// run so that it starts with no options file, tips or other first-run state, to its splash mapped,
// its main window mapped and its splash closed; and KeePassXC to its first window, when it is
// installed. Every figure is the median of the runs after one warm-up of each. The exit code is 1 only
// when a measurement is broken (no X server, a window that never maps, a program that ends early).
// Arguments: the number of runs (default 5) and the program folder (default the build's).
#include "shell/Intro.h"

#include "../common/PeakMemory.h"
#include "../common/RunProcess.h"

#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kEmptyWindowSwitch[] = "--empty-window";
constexpr std::chrono::seconds kWindowDeadline{30};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU time of a whole process (its threads, living and ended), in milliseconds; -1 when unreadable.
double cpuMilliseconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields are counted after its closing one.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const auto end = text.find(' ', at);
        fields.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name and the state.
    if (fields.size() < 13)
        return -1;
    const double ticks =
        double(std::strtoull(fields[11].c_str(), nullptr, 10)) + double(std::strtoull(fields[12].c_str(), nullptr, 10));
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// Xvfb on a display number it chooses itself (-displayfd), ended with the benchmark.
class XServer
{
public:
    XServer()
    {
        int report[2];
        // The write end is left inheritable for Xvfb and closed here at once after the start.
        if (::pipe(report) != 0)
            return;
        ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
        tarvonel::bench::ChildOptions options;
        options.quietErrors = true;
        m_pid = tarvonel::bench::startProcess(
            {"Xvfb", "-displayfd", std::to_string(report[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            options);
        ::close(report[1]);
        if (m_pid > 0)
            m_display = readDisplay(report[0]);
        ::close(report[0]);
    }
    ~XServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            tarvonel::bench::waitProcess(m_pid);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool installed() const { return m_pid > 0; }
    // ":N", empty when the server did not report a display.
    const std::string& display() const { return m_display; }

private:
    static std::string readDisplay(int fd)
    {
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 200) <= 0)
                continue;
            char c = 0;
            const ssize_t got = ::read(fd, &c, 1);
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        return number.empty() ? std::string() : ":" + number;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

enum class WindowKind { Splash, Other };

struct WindowEvent
{
    enum class Type { Mapped, Unmapped };
    Type type = Type::Mapped;
    xcb_window_t window = 0;
    WindowKind kind = WindowKind::Other;
    Clock::time_point when;
};

// The map and unmap notifications of the top-level windows of one X server. One program runs on it at a
// time, and each is ended and reaped before the next starts, so every window mapped belongs to the one
// being measured.
class WindowWatch
{
public:
    explicit WindowWatch(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        m_typeAtom = atom("_NET_WM_WINDOW_TYPE");
        m_splashAtom = atom("_NET_WM_WINDOW_TYPE_SPLASH");
        m_ready = m_typeAtom != XCB_NONE && m_splashAtom != XCB_NONE;
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool ready() const { return m_ready && !xcb_connection_has_error(m_connection); }

    // The next map or unmap of a top-level window, or nothing when the deadline passes first.
    std::optional<WindowEvent> next(Clock::time_point deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto when = Clock::now();
                std::optional<WindowEvent> found = describe(event, when);
                std::free(event);
                if (found)
                    return found;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(m_connection))
                return std::nullopt;
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        }
    }

    // Throws away what earlier runs left (the destruction of their windows).
    void drain()
    {
        while (next(Clock::now() + std::chrono::milliseconds(100))) {
        }
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    std::optional<WindowEvent> describe(const xcb_generic_event_t* event, Clock::time_point when)
    {
        WindowEvent found;
        found.when = when;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            found.window = map->window;
            found.kind = isSplash(map->window) ? WindowKind::Splash : WindowKind::Other;
            return found;
        }
        case XCB_UNMAP_NOTIFY:
            found.type = WindowEvent::Type::Unmapped;
            found.window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            return found;
        default:
            return std::nullopt;
        }
    }

    // Qt names the splash type first and adds fallbacks after it.
    bool isSplash(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_typeAtom, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool splash = false;
        if (reply && reply->format == 32) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            splash = count > 0 && types[0] == m_splashAtom;
        }
        std::free(reply);
        return splash;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_typeAtom = XCB_NONE;
    xcb_atom_t m_splashAtom = XCB_NONE;
    bool m_ready = false;
};

// One start of one program, times in milliseconds from the process start.
struct StartRun
{
    std::string failure; // empty when every awaited window came
    double splashMapped = -1;
    double mainMapped = -1;
    double splashClosed = -1;
    double cpuAtMain = -1;
    double cpuAtSplashClosed = -1;
    long peakAtMainKiB = -1;
};

// A temporary folder with a fresh home and, for the program, a fresh copy of its program folder.
class RunFolder
{
public:
    RunFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tarvonel-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_root = pattern;
    }
    ~RunFolder()
    {
        std::error_code error;
        if (!m_root.empty())
            fs::remove_all(m_root, error);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool made() const { return !m_root.empty(); }
    const fs::path& root() const { return m_root; }

    // The environment of a start: the benchmark's PATH and language, the X server, the xcb platform
    // and a home, configuration, data, cache and runtime folder of the run's own.
    std::vector<std::string> makeEnvironment(const std::string& display) const
    {
        std::vector<std::string> lines{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
        for (const char* name : {"PATH", "LANG", "LC_ALL"}) {
            if (const char* value = std::getenv(name))
                lines.push_back(std::string(name) + "=" + value);
        }
        const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                               {"XDG_CONFIG_HOME", "home/.config"},
                                                               {"XDG_DATA_HOME", "home/.local/share"},
                                                               {"XDG_CACHE_HOME", "home/.cache"},
                                                               {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& [name, folder] : folders) {
            const fs::path path = m_root / folder;
            fs::create_directories(path);
            ::chmod(path.c_str(), 0700);
            lines.push_back(std::string(name) + "=" + path.string());
        }
        return lines;
    }

private:
    fs::path m_root;
};

// The programs of the build's program folder (the main program and the update program, the files the
// build puts there), copied to folder; false when the main program is not there.
bool copyProgramFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to, error);
    bool copied = false;
    for (const char* name : {"Tarvonel", "Updater"}) {
        if (!fs::is_regular_file(from / name))
            continue;
        fs::copy_file(from / name, to / name, error);
        if (error)
            return false;
        copied = copied || std::strcmp(name, "Tarvonel") == 0;
    }
    return copied;
}

void endProcess(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        ::usleep(10000);
    }
}

// Starts a program and waits for its first window mapped; with a splash awaited, for the splash mapped,
// the first other window mapped and the splash unmapped.
StartRun measureStart(WindowWatch& watch, const std::vector<std::string>& args, const RunFolder& folder,
                      const std::string& display, bool splash)
{
    StartRun run;
    watch.drain();
    tarvonel::bench::ChildOptions options;
    options.folder = folder.root().string();
    options.environment = folder.makeEnvironment(display);
    const auto start = Clock::now();
    const pid_t pid = tarvonel::bench::startProcess(args, options);
    if (pid <= 0) {
        run.failure = "could not be started";
        return run;
    }
    std::optional<xcb_window_t> splashWindow;
    const auto deadline = start + kWindowDeadline;
    while (run.mainMapped < 0 || (splash && run.splashClosed < 0)) {
        // The splash comes with the main window's first showing; a main window without one is no start
        // with a splash.
        if (splash && run.mainMapped >= 0 && !splashWindow && Clock::now() - start > std::chrono::seconds(10)) {
            run.failure = "its main window was mapped, its splash never";
            break;
        }
        const std::optional<WindowEvent> event = watch.next(std::min(deadline, Clock::now() + std::chrono::seconds(1)));
        int status = 0;
        if (!event && ::waitpid(pid, &status, WNOHANG) == pid) {
            run.failure = "ended before its windows were mapped";
            return run;
        }
        if (!event) {
            if (Clock::now() >= deadline) {
                run.failure = "no window within " + std::to_string(kWindowDeadline.count()) + " s";
                break;
            }
            continue;
        }
        if (event->type == WindowEvent::Type::Unmapped) {
            if (splashWindow && event->window == *splashWindow && run.splashClosed < 0) {
                run.splashClosed = millisecondsBetween(start, event->when);
                run.cpuAtSplashClosed = cpuMilliseconds(pid);
            }
            continue;
        }
        if (splash && event->kind == WindowKind::Splash && !splashWindow) {
            splashWindow = event->window;
            run.splashMapped = millisecondsBetween(start, event->when);
        } else if (run.mainMapped < 0 && (!splash || event->kind != WindowKind::Splash)) {
            run.mainMapped = millisecondsBetween(start, event->when);
            run.cpuAtMain = cpuMilliseconds(pid);
            run.peakAtMainKiB = tarvonel::bench::residentPeakKiB(pid);
        }
    }
    endProcess(pid);
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double best(const std::vector<double>& values)
{
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

struct Series
{
    std::vector<StartRun> runs;

    std::vector<double> of(double StartRun::*field) const
    {
        std::vector<double> values;
        for (const StartRun& run : runs)
            values.push_back(run.*field);
        return values;
    }
    double medianOf(double StartRun::*field) const { return median(of(field)); }
    // The median over the runs of one figure less another.
    double medianOf(double StartRun::*field, double StartRun::*less) const
    {
        std::vector<double> values;
        for (const StartRun& run : runs)
            values.push_back(run.*field - run.*less);
        return median(values);
    }
    void print(const char* label, double StartRun::*field) const
    {
        const std::vector<double> values = of(field);
        std::printf("  %-52s %9.1f ms %9.1f ms\n", label, median(values), best(values));
    }
};

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t at = 0;
    while (at <= folders.size()) {
        const auto end = std::min(folders.find(':', at), folders.size());
        const std::string candidate = folders.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return {};
}

int emptyWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1010, 710);
    window.show();
    return QApplication::exec();
}

// Runs one program `runs` times after a warm-up; false (with the failure printed) when a run broke.
bool measureSeries(Series& series, const char* name, WindowWatch& watch, const std::string& display, int runs,
                   bool splash, const std::vector<std::string>& args, const fs::path& programFolder = {})
{
    for (int i = 0; i <= runs; ++i) {
        RunFolder folder;
        if (!folder.made()) {
            std::printf("%s: BROKEN: no temporary folder\n", name);
            return false;
        }
        std::vector<std::string> command = args;
        if (!programFolder.empty()) {
            if (!copyProgramFolder(programFolder, folder.root() / "program")) {
                std::printf("%s: BROKEN: %s holds no program\n", name, programFolder.c_str());
                return false;
            }
            command = {(folder.root() / "program" / "Tarvonel").string()};
        }
        const StartRun run = measureStart(watch, command, folder, display, splash);
        if (!run.failure.empty()) {
            std::printf("%s: BROKEN: %s\n", name, run.failure.c_str());
            return false;
        }
        if (i > 0) // the first run is the warm-up
            series.runs.push_back(run);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kEmptyWindowSwitch) == 0)
        return emptyWindow(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path programFolder = argc > 2 ? fs::path(argv[2]) : fs::path(TARVONEL_PROGRAM_DIR);

    XServer server;
    if (!server.installed()) {
        std::printf("bench_startup: BROKEN: Xvfb could not be started (is it installed?)\n");
        return 1;
    }
    if (server.display().empty()) {
        std::printf("bench_startup: BROKEN: Xvfb reported no display\n");
        return 1;
    }
    WindowWatch watch(server.display());
    if (!watch.ready()) {
        std::printf("bench_startup: BROKEN: no connection to Xvfb on %s\n", server.display().c_str());
        return 1;
    }
    std::printf("bench_startup: Xvfb %s 1280x1024x24, xcb platform; median and best of %d runs after one warm-up;\n"
                "every process has a fresh home, the program a fresh copy of %s\n",
                server.display().c_str(), runs, programFolder.c_str());
    std::printf("  %-52s %12s %12s\n", "", "median", "best");

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    Series empty;
    if (!measureSeries(empty, "empty Qt window", watch, server.display(), runs, false, {self, kEmptyWindowSwitch}))
        return 1;
    std::printf("empty Qt main window (this benchmark with %s)\n", kEmptyWindowSwitch);
    empty.print("process start to window mapped", &StartRun::mainMapped);

    Series tarvonel;
    if (!measureSeries(tarvonel, "Tarvonel", watch, server.display(), runs, true, {}, programFolder))
        return 1;
    std::printf("Tarvonel\n");
    tarvonel.print("process start to splash mapped", &StartRun::splashMapped);
    tarvonel.print("process start to main window mapped", &StartRun::mainMapped);
    tarvonel.print("process start to splash closed (commands enabled)", &StartRun::splashClosed);
    tarvonel.print("CPU time from process start to main window mapped", &StartRun::cpuAtMain);
    tarvonel.print("CPU time from process start to splash closed", &StartRun::cpuAtSplashClosed);

    Series keepass;
    const std::string keepassxc = findOnPath("keepassxc");
    if (keepassxc.empty()) {
        std::printf("KeePassXC: missing (no keepassxc on PATH), left out\n");
    } else {
        if (!measureSeries(keepass, "KeePassXC", watch, server.display(), runs, false, {keepassxc}))
            return 1;
        std::printf("KeePassXC (%s)\n", keepassxc.c_str());
        keepass.print("process start to first window mapped", &StartRun::mainMapped);
    }

    const auto peakOf = [](const Series& series) {
        std::vector<double> values;
        for (const StartRun& run : series.runs)
            values.push_back(double(run.peakAtMainKiB));
        return median(values);
    };
    std::printf("resident peak at the main window mapped (median): empty Qt window %.0f KiB, Tarvonel %.0f KiB",
                peakOf(empty), peakOf(tarvonel));
    if (!keepass.runs.empty())
        std::printf(", KeePassXC %.0f KiB", peakOf(keepass));
    std::printf("\n");

    const double splashShown = tarvonel.medianOf(&StartRun::splashClosed, &StartRun::splashMapped);
    const double idle = tarvonel.medianOf(&StartRun::cpuAtSplashClosed, &StartRun::cpuAtMain);
    std::printf(
        "splash (TFrmIntro, src/shell/Intro.cpp): the main window's first showing (FormShow) shows it, painted at\n"
        "  once, and starts its Timer1, a single shot of %lld ms (Qt's coarse timer: it may fire up to 5%% early or\n"
        "  late); nothing is loaded behind it, and only its close enables the main window's commands (menu bar,\n"
        "  tool bars, Panel1, tabs, tray menu). Median: mapped %.1f ms before the main window, shown %.1f ms;\n"
        "  from the main window mapped to the splash closed the program uses %.0f ms of CPU (clock-tick\n"
        "  resolution), so the splash's time is the timer's wait, not work\n",
        static_cast<long long>(tarvonel::TFrmIntro::kDuration.count()),
        tarvonel.medianOf(&StartRun::mainMapped, &StartRun::splashMapped), splashShown, idle);
    const double floor = empty.medianOf(&StartRun::mainMapped);
    std::printf(
        "before the splash: %.1f ms beyond the empty Qt window's start, the program's own work (keys, single\n"
        "  instance, main window, options, tips and shortcut files of the first run); the steps inside it are not\n"
        "  told apart from outside the process\n",
        tarvonel.medianOf(&StartRun::splashMapped) - floor);

    std::printf("ratio Tarvonel / empty Qt window, process start to main window mapped: %.2f\n",
                tarvonel.medianOf(&StartRun::mainMapped) / floor);
    std::printf("ratio Tarvonel / empty Qt window, process start to commands enabled: %.2f\n",
                tarvonel.medianOf(&StartRun::splashClosed) / floor);
    if (!keepass.runs.empty())
        std::printf("ratio Tarvonel / KeePassXC, process start to main window mapped: %.2f\n",
                    tarvonel.medianOf(&StartRun::mainMapped) / keepass.medianOf(&StartRun::mainMapped));
    return 0;
}
