// Opens an arbitrary archive and extracts it into a sandbox. Besides crashes and sanitizer reports
// it stops on any file that lands outside the target folder and on the component's temporary files
// left behind (entries that merely carry such a name are not).
#include "FuzzSandbox.h"
#include "archive/PathSafety.h"
#include "archive/ZipForge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

void expectOnly(const fs::path& folder, const std::set<std::string>& names)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (names.count(entry.path().filename().string()) == 0) {
            std::fprintf(stderr, "unexpected file outside the target: %s\n", entry.path().c_str());
            std::abort();
        }
    }
}

// The component's temporary files are named ".tarvonel-" and twelve of a-z and 0-9.
bool isTemporaryName(const std::string& name)
{
    constexpr std::string_view prefix = ".tarvonel-";
    if (name.size() != prefix.size() + 12 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The path below the target that an extracted entry was written to.
std::string extractedPath(const std::string& entryName)
{
    std::string path;
    for (const std::string& step : tarvonel::safeEntryPath(entryName).value_or(std::vector<std::string>{}))
        path += (path.empty() ? "" : "/") + step;
    return path;
}

// A file with a temporary name is left behind unless it is an entry that was extracted under that
// name.
void expectNoTemporaryFiles(const fs::path& target, const std::set<std::string>& extracted)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
        if (!fs::is_regular_file(entry.symlink_status()) || !isTemporaryName(entry.path().filename().string()))
            continue;
        if (extracted.count(entry.path().lexically_relative(target).generic_string()) == 0) {
            std::fprintf(stderr, "temporary file left behind: %s\n", entry.path().c_str());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // root/in.zip and the target root/a/b/out: an entry escaping by up to three steps shows in a
    // folder above the target.
    static FuzzSandbox sandbox("tarvonel-fuzz");
    const fs::path archive = sandbox.root / "in.zip";
    const fs::path target = sandbox.root / "a" / "b" / "out";
    fs::remove_all(sandbox.root / "a");
    fs::create_directories(target);
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    tarvonel::TZipForge zip;
    zip.SetPassword("fuzz");
    // Own-format entries wait before their first password test; here each call moves the clock
    // past that delay.
    auto now = std::chrono::steady_clock::time_point{};
    zip.SetClock([&] { return now += tarvonel::kPasswordTestDelay; });
    int asked = 0;
    zip.SetOnPassword([&](const std::string&, tarvonel::SecureString& password, bool& skip) {
        if (asked++ == 0)
            password = tarvonel::SecureString("right");
        else
            skip = true;
    });
    std::set<std::string> extracted;
    zip.SetOnFileProgress([&](const std::string& name, double, tarvonel::TZFProcessOperation operation,
                              tarvonel::TZFProgressPhase phase, bool&) {
        if (operation == tarvonel::poExtract && phase == tarvonel::ppEnd)
            extracted.insert(extractedPath(name));
    });
    try {
        zip.SetFileName(archive.string());
        zip.OpenArchive(tarvonel::fmOpenRead);
        zip.SetBaseDir(target.string());
        zip.ExtractFiles("*.*", 63, "");
        zip.CloseArchive();
    } catch (const std::exception&) {
        // Damaged archives are refused with an exception; that is the expected outcome.
    }

    expectOnly(sandbox.root, {"in.zip", "a"});
    expectOnly(sandbox.root / "a", {"b"});
    expectOnly(sandbox.root / "a" / "b", {"out"});
    expectNoTemporaryFiles(target, extracted);
    return 0;
}
