// Creates and extracts a mixed 100 MiB folder at the normal level with the archive component and,
// in the same run on the same folder, with Info-ZIP's "zip -6 -r" and "unzip"; prints time, size and
// peak memory of each. The component syncs the archive and every extracted file before it renames it
// into place, so Info-ZIP is timed twice: as it runs, and with the same syncs of its output after it. The component's
// peak is this process's resident peak, started again before each step; zip's and unzip's are their own processes',
// read at their exit. Both extracted trees are compared with the folder byte for byte; a difference or a failed run is
// a broken measurement and the exit code is 1.
#include "archive/ZipForge.h"

#include "../common/PeakMemory.h"
#include "../common/RunProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Used both as the size of one generated piece and as the divisor when the folder size is printed.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Xorshift generator: the same seed gives the same sequence, so the folder has the same contents
// in each run and results can be compared.
class Generator
{
public:
    // A zero state would stay zero through the shifts below. The + 1 keeps seed 0 away from it,
    // and multiplying by an odd constant maps different seeds to different states.
    explicit Generator(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next()
    {
        // The three steps must stay in this order with these shifts: together they form an
        // invertible map, so a non-zero state never turns into zero.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }

private:
    std::uint64_t m_state;
};

// The values index the suffix table in makeFolder, so a new kind or a changed order has to be
// matched there.
enum class Kind { Text, Random, Records };

// Writes a file of the given kind in 1 MiB pieces: words (deflates about 3:1), random bytes (does
// not deflate) or numbered records with random fields (in between).
void writeFile(const fs::path& path, std::uint64_t size, Kind kind, std::uint64_t seed)
{
    static const char* const words[] = {"password ", "record ", "card ", "group ", "archive ", "backup ",
                                        "entry\n",   "key ",    "the ",  "of ",    "and ",     "Tarvonel "};
    // The generator lives for the whole file, so later pieces continue the sequence instead of
    // repeating the first one.
    Generator random(seed);
    std::ofstream out(path, std::ios::binary);
    std::string piece;
    for (std::uint64_t written = 0; written < size;) {
        piece.clear();
        // A piece is filled until it reaches 1 MiB, so its last word or record may run past that
        // size. With 42-byte records it ends at 24967 * 42 = 1048614 bytes.
        while (piece.size() < kMiB) {
            switch (kind) {
            case Kind::Text:
                piece += words[random.next() % 12];
                break;
            case Kind::Random: {
                const std::uint64_t v = random.next();
                piece.append(reinterpret_cast<const char*>(&v), sizeof v);
                break;
            }
            case Kind::Records: {
                // A record takes 42 bytes: 8 digits, "user" with 4 digits, 16 hex digits, a
                // 6-letter word, three semicolons and the line end. That leaves ample room in the
                // 96.
                char line[96];
                const std::uint64_t v = random.next();
                // The first field is the record's own offset in the file, since written counts the
                // earlier pieces and piece.size() the bytes before it in this one. v % 9973 stays
                // within four digits.
                std::snprintf(line, sizeof line, "%08llu;user%04u;%016llx;%s\n",
                              static_cast<unsigned long long>(written + piece.size()), unsigned(v % 9973),
                              static_cast<unsigned long long>(v), (v & 1) ? "active" : "locked");
                piece += line;
                break;
            }
            }
        }
        // Cuts the last piece to the exact size, possibly in the middle of a word or record. A
        // 1024-byte file still builds a full piece and writes its first 1024 bytes.
        const std::uint64_t n = std::min<std::uint64_t>(piece.size(), size - written);
        out.write(piece.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// 100 MiB directly in the folder (what the component's "*.*" takes): big and small text files,
// random blobs and record files.
std::uint64_t makeFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    std::uint64_t total = 0;
    int index = 0;
    // The name takes index before the increment and the seed takes it after, so file000 is made
    // with seed 1 and no two files share a seed.
    const auto add = [&](std::uint64_t size, Kind kind) {
        char name[32];
        static const char* const suffix[] = {"txt", "bin", "csv"};
        std::snprintf(name, sizeof name, "file%03d.%s", index, suffix[static_cast<int>(kind)]);
        writeFile(folder / name, size, kind, std::uint64_t(++index));
        total += size;
    };
    // The groups add up to 32 + 30 + 24 + 14 = 100 MiB, plus the small files below.
    for (int i = 0; i < 4; ++i)
        add(8 * kMiB, Kind::Text); // 32 MiB
    for (int i = 0; i < 3; ++i)
        add(10 * kMiB, Kind::Random); // 30 MiB
    for (int i = 0; i < 6; ++i)
        add(4 * kMiB, Kind::Records); // 24 MiB
    for (int i = 0; i < 56; ++i)
        add(256 * 1024, Kind::Text); // 14 MiB
    // 86 files of 1 KiB and 170 of 3 KiB make 596 KiB. They bring the folder to 325 files, so the
    // cost per entry shows beside the cost per byte.
    for (int i = 0; i < 256; ++i)
        add(i % 3 == 0 ? 1024 : 3 * 1024, Kind::Records); // about 0.6 MiB of small files
    return total;
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string peakText(long kib)
{
    return kib < 0 ? std::string("n/a") : std::to_string(kib) + " KiB";
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(kMiB);
    std::vector<char> y(kMiB);
    while (first && second) {
        first.read(x.data(), std::streamsize(x.size()));
        second.read(y.data(), std::streamsize(y.size()));
        if (first.gcount() != second.gcount() ||
            std::memcmp(x.data(), y.data(), static_cast<std::size_t>(first.gcount())) != 0)
            return false;
    }
    return first.eof() && second.eof();
}

// Every entry of a tree by its path inside it: true for a folder, false for a regular file; anything
// else (a link, a device) is a difference in itself and is kept under an empty name.
std::map<std::string, bool> entriesOf(const fs::path& root)
{
    std::map<std::string, bool> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status) || fs::is_regular_file(status))
            entries[fs::relative(entry.path(), root).string()] = fs::is_directory(status);
        else
            entries[""] = false;
    }
    return entries;
}

// The first difference between the folder and an extracted tree: a name missing or added, a kind or
// a content that differs; nothing when both hold the same files with the same bytes.
std::optional<std::string> treeDifference(const fs::path& source, const fs::path& extracted)
{
    const std::map<std::string, bool> expected = entriesOf(source);
    const std::map<std::string, bool> found = entriesOf(extracted);
    for (const auto& [name, folder] : expected) {
        const auto other = found.find(name);
        if (other == found.end())
            return name + " is missing";
        if (other->second != folder)
            return name + " is of another kind";
        if (!folder && !sameBytes(source / name, extracted / name))
            return name + " holds other bytes";
    }
    for (const auto& [name, folder] : found) {
        if (expected.count(name) == 0)
            return (name.empty() ? std::string("an entry that is neither file nor folder") : name) + " was added";
    }
    return std::nullopt;
}

bool syncPath(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Syncs every file and folder of a tree, as the component does with what it extracts.
bool syncTree(const fs::path& root)
{
    bool ok = syncPath(root);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        ok = syncPath(entry.path()) && ok;
    return ok;
}

// An Info-ZIP command as it runs, then the sync of what it wrote.
struct InfoZipRun
{
    tarvonel::bench::ChildRun process;
    double syncedSeconds = 0;
    bool synced = false;
};

InfoZipRun runInfoZip(const std::vector<std::string>& args, const fs::path& folder, const fs::path& output)
{
    InfoZipRun run;
    tarvonel::bench::ChildOptions options;
    options.folder = folder.string();
    const auto start = Clock::now();
    run.process = tarvonel::bench::runMeasured(args, options);
    if (run.process.succeeded())
        run.synced = fs::is_directory(output) ? syncTree(output) : syncPath(output) && syncPath(output.parent_path());
    run.syncedSeconds = seconds(start);
    return run;
}

struct ComponentRun
{
    double createSeconds = 0;
    long createPeakKiB = -1;
    double extractSeconds = 0;
    long extractPeakKiB = -1;
    std::string failure; // empty when both steps ran to the end
};

ComponentRun runComponent(const fs::path& source, const fs::path& archive, const fs::path& out)
{
    ComponentRun run;
    try {
        tarvonel::TZipForge zip;
        zip.SetCompressionLevel(tarvonel::clNormal);
        tarvonel::bench::resetResidentPeak();
        auto start = Clock::now();
        zip.SetFileName(archive.string());
        zip.OpenArchive(tarvonel::fmCreate);
        zip.SetBaseDir(source.string());
        const bool added = zip.AddFiles("*.*", 63, "");
        zip.CloseArchive();
        run.createSeconds = seconds(start);
        run.createPeakKiB = tarvonel::bench::residentPeakKiB();
        if (!added) {
            run.failure = "AddFiles was cancelled";
            return run;
        }

        tarvonel::bench::resetResidentPeak();
        start = Clock::now();
        zip.SetFileName(archive.string());
        zip.OpenArchive(tarvonel::fmOpenRead);
        zip.SetBaseDir(out.string());
        const bool all = zip.ExtractFiles("*.*", 63, "").allExtracted();
        zip.CloseArchive();
        run.extractSeconds = seconds(start);
        run.extractPeakKiB = tarvonel::bench::residentPeakKiB();
        if (!all)
            run.failure = "ExtractFiles skipped entries";
    } catch (const std::exception& error) {
        run.failure = error.what();
    }
    return run;
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "tarvonel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path root(pattern);
    const fs::path source = root / "source";
    const std::uint64_t total = makeFolder(source);
    // The folder's own writes go to disk first, so that no step's syncs wait for them.
    ::sync();
    const auto files = std::distance(fs::directory_iterator(source), fs::directory_iterator());
    tarvonel::bench::resetResidentPeak();
    const long baseline = tarvonel::bench::residentPeakKiB();
    std::printf("folder: %zu files, %.1f MiB (Tarvonel archive component vs Info-ZIP, normal level)\n",
                static_cast<std::size_t>(files), double(total) / double(kMiB));

    int broken = 0;
    const auto report = [&](const char* what, const std::string& failure) {
        std::printf("%s: BROKEN: %s\n", what, failure.c_str());
        broken = 1;
    };
    // How each extracted tree compares with the folder.
    const char* oursTree = "not made";
    const char* theirsTree = "not made";
    const fs::path ours = root / "ours.zip";
    const ComponentRun component = runComponent(source, ours, root / "ours-out");
    if (!component.failure.empty()) {
        report("component", component.failure);
    } else if (const auto difference = treeDifference(source, root / "ours-out")) {
        report("component extracted tree", *difference);
        oursTree = "NO";
    } else {
        oursTree = "yes";
    }

    const fs::path theirs = root / "infozip.zip";
    const fs::path theirsOut = root / "infozip-out";
    const InfoZipRun zipRun = runInfoZip({"zip", "-6", "-r", "-q", theirs.string(), "."}, source, theirs);
    InfoZipRun unzipRun;
    if (zipRun.process.succeeded()) {
        fs::create_directories(theirsOut);
        unzipRun = runInfoZip({"unzip", "-q", "-o", theirs.string(), "-d", theirsOut.string()}, root, theirsOut);
    }
    const bool infoZip = zipRun.process.succeeded() && unzipRun.process.succeeded();
    if (!zipRun.process.started || (zipRun.process.succeeded() && !unzipRun.process.started)) {
        std::printf("Info-ZIP: %s not installed, left out\n", !zipRun.process.started ? "zip" : "unzip");
    } else if (!infoZip) {
        report("Info-ZIP", !zipRun.process.succeeded()
                               ? "zip exited with " + std::to_string(zipRun.process.exitCode)
                               : "unzip exited with " + std::to_string(unzipRun.process.exitCode));
    } else if (!zipRun.synced || !unzipRun.synced) {
        report("Info-ZIP", "its output could not be synced");
    } else if (const auto difference = treeDifference(source, theirsOut)) {
        report("unzip extracted tree", *difference);
        theirsTree = "NO";
    } else {
        theirsTree = "yes";
    }

    if (component.failure.empty()) {
        const auto oursSize = fs::file_size(ours);
        std::printf("%-24s %9s %9s %14s %12s %12s\n", "", "create s", "extract s", "archive bytes", "create peak",
                    "extract peak");
        std::printf("%-24s %9.2f %9.2f %14llu %12s %12s\n", "TZipForge clNormal (6)", component.createSeconds,
                    component.extractSeconds, static_cast<unsigned long long>(oursSize),
                    peakText(component.createPeakKiB).c_str(), peakText(component.extractPeakKiB).c_str());
        if (infoZip) {
            const auto theirSize = fs::file_size(theirs);
            std::printf("%-24s %9.2f %9.2f %14llu %12s %12s\n", "zip -6 -r / unzip", zipRun.process.seconds,
                        unzipRun.process.seconds, static_cast<unsigned long long>(theirSize),
                        peakText(zipRun.process.peakKiB).c_str(), peakText(unzipRun.process.peakKiB).c_str());
            std::printf("%-24s %9.2f %9.2f\n", "  + fsync of the output", zipRun.syncedSeconds, unzipRun.syncedSeconds);
            std::printf("ratio component / Info-ZIP with its output synced: create %.2f, extract %.2f; size %.4f "
                        "(below 1: the component is faster or smaller)\n",
                        component.createSeconds / zipRun.syncedSeconds,
                        component.extractSeconds / unzipRun.syncedSeconds, double(oursSize) / double(theirSize));
            std::printf("ratio component / Info-ZIP as it runs, unsynced: create %.2f, extract %.2f\n",
                        component.createSeconds / zipRun.process.seconds,
                        component.extractSeconds / unzipRun.process.seconds);
        }
        std::printf("peak memory: the component's steps add %ld KiB (create) and %ld KiB (extract) to the %ld KiB "
                    "of its process before archiving; zip's and unzip's are their own whole processes\n",
                    component.createPeakKiB - baseline, component.extractPeakKiB - baseline, baseline);
    }
    std::printf("extracted trees identical to the folder, byte for byte: component %s, unzip %s\n", oursTree,
                theirsTree);

    std::error_code error;
    fs::remove_all(root, error);
    return broken;
}
