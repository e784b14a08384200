// Unpacks an arbitrary decrypted pre-compression archive into a sandbox. Besides crashes and
// sanitizer reports it stops when anything lands outside the target folder, when the target gets
// more than one file or anything but a regular file, and when a refusal wrote into the target.
#include "../archive/FuzzSandbox.h"
#include "files/FileCipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void stop(const char* what, const fs::path& path)
{
    std::fprintf(stderr, "%s: %s\n", what, path.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSandbox sandbox("fuzz-unpack");
    const fs::path archive = sandbox.root / "archive.hkj";
    const fs::path target = sandbox.root / "target";
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directory(target);

    tarvonel::FileCipherEngine engine((sandbox.root / "Temp").string());
    const tarvonel::FileCryptResult result =
        engine.UnpackPreCompressionArchive(archive.string(), (target / "nota.txt").string());

    const std::set<std::string> allowed{"archive.hkj", "target"};
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.root))
        if (allowed.count(entry.path().filename().string()) == 0)
            stop("written outside the target", entry.path());
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
        if (!entry.is_regular_file() || entry.is_symlink() || entry.path().filename() != "nota.txt")
            stop("not the one regular file of its row in the target", entry.path());
        ++files;
    }
    if (files != (result ? 1u : 0u))
        stop(result ? "unpacked without its one file" : "refused but wrote into the target", target);
    return 0;
}
