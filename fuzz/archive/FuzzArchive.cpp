// Opens an arbitrary archive and extracts it into a sandbox. Besides crashes and sanitizer reports
// it stops on any file that lands outside the target folder and on temporary files left behind.
#include "FuzzSandbox.h"
#include "archive/ZipForge.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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

void expectNoTemporaryFiles(const fs::path& target)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
        if (entry.path().filename().string().rfind(".tarvonel-", 0) == 0) {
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
    expectNoTemporaryFiles(target);
    return 0;
}
