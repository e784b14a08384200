// Creates and extracts a mixed 100 MiB folder at the normal level with the archive component and,
// in the same run on the same folder, with Info-ZIP's "zip -6 -r" and "unzip"; prints time, size
// and peak memory of each.
#include "archive/ZipForge.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The defaults stand for a run that gave no result; -1 cannot be mistaken for an exit code, which
// lies in 0 to 255.
struct ChildRun
{
    int status = -1;
    long peakKiB = 0;
};

ChildRun waitFor(pid_t pid)
{
    ChildRun result;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A child ended by a signal has no exit code and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // wait4 gives the usage of the child it reaped, so zip and unzip get separate peaks;
    // RUSAGE_CHILDREN would give the largest over both. Linux counts ru_maxrss in KiB.
    result.peakKiB = usage.ru_maxrss;
    return result;
}

// Runs a program with arguments in a folder.
ChildRun run(const std::vector<std::string>& arguments, const fs::path& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The folder is changed in the child alone, so the bench's own working directory stays as
        // it was. Exit code 127 marks a program that could not be started, as in the shell.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        // The pointers refer to the strings in arguments, which stay alive until execvp replaces
        // the process image.
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return waitFor(pid);
}

long peakKiB()
{
    // RUSAGE_SELF leaves out children, so neither the folder maker nor the Info-ZIP processes
    // raise this figure. It is a high-water mark and does not fall when memory is freed.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Compares names and sizes, not contents, and goes from a to b: a file missing from b or of
// another length gives false, while extra files in b go unnoticed.
bool sameTree(const fs::path& a, const fs::path& b)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(a)) {
        const fs::path other = b / entry.path().filename();
        if (!fs::exists(other) || fs::file_size(other) != entry.file_size())
            return false;
    }
    return true;
}

} // namespace

int main()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string, and root must be
    // built from pattern after the call.
    std::string pattern = (fs::temp_directory_path() / "tarvonel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path root(pattern);
    const fs::path source = root / "source";
    // The folder is made by a child, so that this process's peak memory is the component's.
    const pid_t maker = ::fork();
    // The child reports through its exit code, as its memory is not shared. _exit skips the exit
    // handlers and stream buffers inherited from the parent.
    if (maker == 0)
        ::_exit(makeFolder(source) > 0 ? 0 : 1);
    if (waitFor(maker).status != 0)
        return 1;
    // The total computed in the child is lost with it, so the sizes are added up again from the
    // folder.
    std::uint64_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        total += entry.file_size();
    // Read before the component is first used, so the growth up to oursPeak can be put down to
    // archiving and extracting.
    const long baseline = peakKiB();
    std::printf("folder: %zu files, %.1f MiB (Tarvonel archive component vs Info-ZIP, normal level)\n",
                static_cast<std::size_t>(std::distance(fs::directory_iterator(source), fs::directory_iterator())),
                double(total) / double(kMiB));

    tarvonel::TZipForge zip;
    zip.SetCompressionLevel(tarvonel::clNormal);
    const fs::path ours = root / "ours.zip";
    // Opening and closing are timed with the adding, as the runs of zip and unzip also include
    // them.
    auto start = Clock::now();
    zip.SetFileName(ours.string());
    zip.OpenArchive(tarvonel::fmCreate);
    zip.SetBaseDir(source.string());
    zip.AddFiles("*.*", 63, "");
    zip.CloseArchive();
    const double oursCreate = seconds(start);

    start = Clock::now();
    // The same object is opened again on the finished archive. The base folder, which was the
    // source while adding, is now the place to extract to.
    zip.SetFileName(ours.string());
    zip.OpenArchive(tarvonel::fmOpenRead);
    zip.SetBaseDir((root / "ours-out").string());
    const bool oursAll = zip.ExtractFiles("*.*", 63, "").AllExtracted();
    zip.CloseArchive();
    const double oursExtract = seconds(start);
    // The mark covers both creating and extracting, as it is taken after the two.
    const long oursPeak = peakKiB();

    const fs::path theirs = root / "infozip.zip";
    start = Clock::now();
    // Running in the source folder with "." stores names relative to it, so unzip puts the files
    // straight into infozip-out, where sameTree looks for them. The time includes starting the
    // process.
    const ChildRun zipRun = run({"zip", "-6", "-r", "-q", theirs.string(), "."}, source);
    const double zipCreate = seconds(start);
    // Made outside the timed part, so that unzip is charged for extraction alone.
    fs::create_directories(root / "infozip-out");
    start = Clock::now();
    // -o overwrites without asking; a prompt would stall the bench.
    const ChildRun unzipRun = run({"unzip", "-q", "-o", theirs.string(), "-d", (root / "infozip-out").string()}, root);
    const double unzipExtract = seconds(start);
    const int zipStatus = zipRun.status;
    const int unzipStatus = unzipRun.status;

    const auto oursSize = fs::file_size(ours);
    // file_size throws on a missing file, so it is asked only after zip succeeded. The 0 otherwise
    // also turns off the comparison line below.
    const auto theirSize = zipStatus == 0 ? fs::file_size(theirs) : 0;
    std::printf("%-26s %10s %10s %14s\n", "", "create s", "extract s", "archive bytes");
    std::printf("%-26s %10.2f %10.2f %14llu\n", "TZipForge clNormal (6)", oursCreate, oursExtract,
                static_cast<unsigned long long>(oursSize));
    if (zipStatus == 0 && unzipStatus == 0)
        std::printf("%-26s %10.2f %10.2f %14llu\n", "zip -6 -r / unzip", zipCreate, unzipExtract,
                    static_cast<unsigned long long>(theirSize));
    else
        std::printf("Info-ZIP zip/unzip not available (exit %d/%d)\n", zipStatus, unzipStatus);
    // 101 bytes against 100 print as +1.000%, and 2 s against 4 s as 0.50x, so smaller is better
    // for the component in each figure.
    if (theirSize > 0)
        std::printf("size vs zip: %+.3f%%   create time vs zip: %.2fx   extract time vs unzip: %.2fx\n",
                    (double(oursSize) / double(theirSize) - 1.0) * 100.0, oursCreate / zipCreate,
                    oursExtract / unzipExtract);
    std::printf("peak memory: component process %ld KiB (%ld KiB before archiving), zip %ld KiB, unzip %ld KiB\n",
                oursPeak, baseline, zipRun.peakKiB, unzipRun.peakKiB);
    // The component must both report success for each file and pass the name and size comparison.
    std::printf("extracted trees complete: component %s, unzip %s\n",
                oursAll && sameTree(source, root / "ours-out") ? "yes" : "NO",
                sameTree(source, root / "infozip-out") ? "yes" : "NO");

    // With an error code the removal does not throw, so a failed clean-up does not spoil a
    // finished run.
    std::error_code error;
    fs::remove_all(root, error);
    return 0;
}
