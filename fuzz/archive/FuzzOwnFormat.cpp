// Extracts one own-format entry made of arbitrary bytes: the input's first 8 bytes are the central
// CRC-32 and uncompressed size (little-endian), the rest is the entry data, wrapped here in a ZIP
// archive of one entry. Besides crashes and sanitizer reports it stops on an extracted file larger
// than the entry's stated size and on temporary files left behind.
#include "FuzzSandbox.h"
#include "archive/ZipForge.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::uint32_t get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A ZIP archive holding the data as its one entry "entry.bin" of method 0xFFFF.
std::vector<std::uint8_t> wrap(std::uint32_t crc, std::uint32_t size, const std::uint8_t* data, std::size_t length)
{
    static const std::string name = "entry.bin";
    const auto compressed = static_cast<std::uint32_t>(length);
    std::vector<std::uint8_t> zip;
    const auto header = [&](bool central) {
        put32(zip, central ? 0x02014b50 : 0x04034b50);
        if (central)
            put16(zip, 20);
        put16(zip, 20);
        put16(zip, 0);
        put16(zip, 0xFFFF);
        put16(zip, 0);
        put16(zip, 0x5021);
        put32(zip, crc);
        put32(zip, compressed);
        put32(zip, size);
        put16(zip, static_cast<std::uint32_t>(name.size()));
        put16(zip, 0);
        if (central) {
            put16(zip, 0);
            put16(zip, 0);
            put16(zip, 0);
            put32(zip, 0x20);
            put32(zip, 0);
        }
        zip.insert(zip.end(), name.begin(), name.end());
    };
    header(false);
    zip.insert(zip.end(), data, data + length);
    const auto centralOffset = static_cast<std::uint32_t>(zip.size());
    header(true);
    const auto centralSize = static_cast<std::uint32_t>(zip.size()) - centralOffset;
    put32(zip, 0x06054b50);
    put32(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, centralOffset);
    put16(zip, 0);
    return zip;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || size > 0x100000)
        return 0;
    static FuzzSandbox sandbox("tarvonel-fuzz-own");
    const fs::path archive = sandbox.root / "in.zip";
    const fs::path target = sandbox.root / "out";
    fs::remove_all(target);
    fs::create_directories(target);
    const std::uint32_t statedSize = get32(data + 4);
    {
        const std::vector<std::uint8_t> zip = wrap(get32(data), statedSize, data + 8, size - 8);
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    }

    tarvonel::TZipForge zip;
    zip.SetPassword("wrong");
    // Each call moves the clock past the delay, so that the delay costs one decryption.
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
        // Damaged entries are refused with an exception; that is the expected outcome.
    }

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
        const std::string name = entry.path().filename().string();
        if (name != "entry.bin") {
            std::fprintf(stderr, "unexpected file: %s\n", entry.path().c_str());
            std::abort();
        }
        if (entry.file_size() > statedSize) {
            std::fprintf(stderr, "extracted beyond the stated size\n");
            std::abort();
        }
    }
    return 0;
}
