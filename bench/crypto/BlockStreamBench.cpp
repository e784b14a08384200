// Throughput of the block-cipher stream for each card cipher over one large random buffer, beside the
// library's own CBC mode and the openssl command over the same bytes, key and initial vector.
#include "../common/RunProcess.h"
#include "crypto/BlockCipher.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/BlockKey.h"
#include "platform/ByteIo.h"
#include "platform/RandomSource.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The C library's environment, passed on to the openssl child by posix_spawnp.
extern char** environ;

namespace tarvonel {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kDefaultMiB = 256;
// The fastest of these runs counts, so a single disturbed run does not change the result.
constexpr int kRepetitions = 3;
// The openssl command is checked against the library over this prefix before it is timed.
constexpr std::size_t kCheckBytes = 4096;

using Bytes = std::vector<std::uint8_t>;

// Writes into a buffer allocated (and touched) up front; the stream writes straight into it.
class BufferSink final : public ByteSink
{
public:
    // The sink borrows the memory: the buffer must outlive it and must not be resized meanwhile.
    BufferSink(std::uint8_t* data, std::size_t capacity) : m_data(data), m_capacity(capacity) {}

    void write(const std::uint8_t* data, std::size_t size) override
    {
        // m_size never exceeds m_capacity, so the subtraction cannot wrap, while m_size + size
        // could. With 90 of 100 bytes used, 10 more fit and 11 throw.
        if (size > m_capacity - m_size)
            throw IoError("Bench buffer full");
        std::memcpy(m_data + m_size, data, size);
        m_size += size;
    }

    // Hands out the next part of the buffer and counts it as written at once; the caller fills it
    // afterwards. This saves the copy that write makes.
    std::uint8_t* writeInPlace(std::size_t size) override
    {
        if (size > m_capacity - m_size)
            throw IoError("Bench buffer full");
        std::uint8_t* at = m_data + m_size;
        m_size += size;
        return at;
    }

    // Includes parts handed out by writeInPlace, so the callers can compare it with the expected
    // length.
    std::size_t size() const { return m_size; }

private:
    std::uint8_t* m_data;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

// A file in the temporary folder, removed when dropped.
class TempFile
{
public:
    explicit TempFile(const std::uint8_t* data, std::size_t size)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvonel-bench-XXXXXX").string();
        // mkstemp creates the file under a unique name and writes that name into pattern. The
        // descriptor is closed because the content goes through a stream opened by name.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw IoError("Cannot create a temporary file");
        ::close(fd);
        m_path = pattern;
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // The flush brings out write errors such as a full disk here, before another process reads
        // the file.
        if (!out.flush())
            throw IoError("Cannot write " + m_path);
    }
    ~TempFile() { ::unlink(m_path.c_str()); }
    // A copy would remove the same path a second time, and the first one dropped would take the
    // file from the other.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Throughput in MiB/s of the fastest of the repetitions.
double bestRate(std::size_t bytes, const std::function<void()>& run)
{
    // The shortest time gives the highest rate: 256 MiB in 0.5 s is 512.0 MiB/s.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kRepetitions; ++i)
        best = std::min(best, secondsOf(run));
    return static_cast<double>(bytes) / static_cast<double>(kMiB) / best;
}

std::string hex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high half first, as openssl expects for -K and -iv: 0xA3 becomes "a3".
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

using tarvonel::bench::runProcess;

// -nopad keeps the output as long as the input. Without it openssl would add a padding block, and
// the comparison with the raw cipher text would fail. The input must then be whole 16-byte blocks.
std::vector<std::string> opensslCommand(const std::string& keyHex, const std::string& ivHex, bool decrypt,
                                        const std::string& in, const std::string& out)
{
    std::vector<std::string> args{"openssl", "enc", "-aes-256-cbc", "-K", keyHex, "-iv", ivHex, "-nopad"};
    if (decrypt)
        args.emplace_back("-d");
    args.insert(args.end(), {"-in", in, "-out", out});
    return args;
}

// True when openssl, given the same key and initial vector, writes the library's cipher text.
bool opensslAgrees(const std::string& keyHex, const std::string& ivHex, const std::uint8_t* plain,
                   const std::uint8_t* expected)
{
    // The prefix is enough because a CBC block depends on the blocks before it and not on later
    // ones: the first 4096 cipher bytes are the same whether 4096 bytes or the whole buffer is
    // encrypted.
    const TempFile in(plain, kCheckBytes);
    // Created empty to reserve a name, which openssl then writes to.
    const TempFile out(plain, 0);
    if (!runProcess(opensslCommand(keyHex, ivHex, false, in.path(), out.path())))
        return false;
    std::ifstream file(out.path(), std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length is compared first, so memcmp does not read past a short result.
    return got.size() == kCheckBytes && std::memcmp(got.data(), expected, kCheckBytes) == 0;
}

// An empty rate means that no valid measurement exists and is printed as "n/a".
struct Row
{
    std::string name;
    std::optional<double> encrypt;
    std::optional<double> decrypt;
};

void printRate(const std::optional<double>& rate)
{
    if (rate)
        std::printf(" %14.1f", *rate);
    else
        std::printf(" %14s", "n/a");
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_block_stream: %s\n", what.c_str());
    std::exit(1);
}

int run(std::size_t mib)
{
    const std::size_t size = mib * kMiB;
    // The vectors are zero-filled on creation, so their pages are already in memory and the first
    // timed run does not pay for page faults.
    Bytes plain(size);
    Bytes coded(blockstream::kHeaderSize + size);
    Bytes back(size);
    systemRandom().fill(plain.data(), plain.size());
    BlockKey key;
    systemRandom().fill(key.bytes.data(), key.bytes.size());
    // The views point into the vectors, which keep their size from here on.
    const std::string_view plainView(reinterpret_cast<const char*>(plain.data()), size);
    const std::string_view codedView(reinterpret_cast<const char*>(coded.data()), coded.size());
    // The cipher text alone, past the stream's header, as the raw mode and openssl produce no
    // header.
    const std::uint8_t* codedData = coded.data() + blockstream::kHeaderSize;

    std::vector<Row> rows;
    // Rijndael must stay first: the ratio at the end takes rows 0 and 1 as its stream and raw
    // results.
    const std::pair<CardCipher, const char*> ciphers[] = {
        {CardCipher::Rijndael, "stream Rijndael (AES-256)"},
        {CardCipher::Twofish, "stream Twofish"},
        {CardCipher::Blowfish, "stream Blowfish"},
    };
    for (const auto& entry : ciphers) {
        const CardCipher code = entry.first;
        const std::string name = entry.second;
        const auto cipher = makeBlockCipher(code);
        Row row{name, {}, {}};
        // Source and sink are made anew in each repetition, so that each starts at the beginning
        // of the buffers.
        row.encrypt = bestRate(size, [&] {
            MemorySource in(plainView);
            BufferSink out(coded.data(), coded.size());
            blockstream::encrypt(*cipher, key, in, out);
            if (out.size() != coded.size())
                fail(name + ": encryption wrote the wrong size");
        });
        row.decrypt = bestRate(size, [&] {
            MemorySource in(codedView);
            BufferSink out(back.data(), back.size());
            if (!blockstream::decrypt(*cipher, key, in, out) || out.size() != size)
                fail(name + ": decryption refused its own output");
        });
        // Compared outside the timing. The size check alone would not notice wrong bytes.
        if (back != plain)
            fail(name + ": decryption does not give the data back");
        rows.push_back(row);
        // The raw mode and openssl comparisons are for AES, so the other ciphers end here with a
        // single row.
        if (code != CardCipher::Rijndael)
            continue;

        // The stream's AES is plain CBC from the key's initial vector: the raw mode over the same
        // key and vector must give the stream's bytes, which are still in the buffer.
        TDCP_rijndael keyed;
        // The key is set up once just to obtain the initial vector, which is copied out before
        // Wipe.
        keyed.Init(key.data(), 256);
        std::array<std::uint8_t, 16> iv{};
        std::memcpy(iv.data(), keyed.InitialVector(), iv.size());
        keyed.Wipe();
        Row raw{"Crypto++ CBC_Mode<AES> (raw)", {}, {}};
        raw.encrypt = bestRate(size, [&] {
            // Built inside the timed run: the key setup counts, as it does for the stream, and
            // chaining starts from the vector again. A reused object would go on from its last
            // block.
            CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption mode(key.data(), key.bytes.size(), iv.data());
            mode.ProcessData(back.data(), plain.data(), size);
        });
        // back holds cipher text at this point. Its earlier content was already checked, so it can
        // serve as the output and no fourth buffer raises the peak memory.
        if (std::memcmp(back.data(), codedData, size) != 0)
            fail("raw CBC and the AES stream disagree");
        raw.decrypt = bestRate(size, [&] {
            CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption mode(key.data(), key.bytes.size(), iv.data());
            mode.ProcessData(back.data(), codedData, size);
        });
        // Also shows that back was overwritten with plain data again after holding the cipher
        // text.
        if (back != plain)
            fail("raw CBC decryption does not give the data back");
        rows.push_back(raw);

        const std::string keyHex = hex(key.data(), key.bytes.size());
        const std::string ivHex = hex(iv.data(), iv.size());
        Row openssl{"openssl enc -aes-256-cbc -nopad", {}, {}};
        // When the command is missing or gives other bytes, both rates stay empty and the row
        // prints "n/a".
        if (opensslAgrees(keyHex, ivHex, plain.data(), codedData)) {
            const TempFile file(plain.data(), size);
            bool ok = true;
            // Decryption is timed on the plain file too: with -nopad, whole blocks of any content
            // decrypt without an error, and the output goes to /dev/null.
            const auto timed = [&](bool decrypt) {
                return bestRate(size, [&] {
                    // After a failure ok stays false and further runs are skipped. These return at
                    // once and give a meaningless rate, which is why the rates are cleared below.
                    ok = ok && runProcess(opensslCommand(keyHex, ivHex, decrypt, file.path(), "/dev/null"));
                });
            };
            openssl.encrypt = timed(false);
            openssl.decrypt = timed(true);
            if (!ok)
                openssl.encrypt = openssl.decrypt = std::nullopt;
        }
        rows.push_back(openssl);
    }

    std::printf("bench_block_stream: %zu MiB of random data, %zu-byte chunks, best of %d\n", mib,
                blockstream::kChunkSize, kRepetitions);
    std::printf("%-34s %14s %14s\n", "MiB/s", "encrypt", "decrypt");
    for (const auto& row : rows) {
        std::printf("%-34s", row.name.c_str());
        printRate(row.encrypt);
        printRate(row.decrypt);
        std::printf("\n");
    }
    // Both rows have their rates by now, as a failed check ends the process, so the optionals can
    // be read without a test.
    const Row& stream = rows[0];
    const Row& raw = rows[1];
    // A stream at 900 MiB/s beside raw CBC at 1000 gives 0.900. The target is printed for the
    // reader and does not change the exit code.
    std::printf("%-34s %14.3f %14.3f   (target 0.900 or better)\n", "ratio AES stream / raw CBC",
                *stream.encrypt / *raw.encrypt, *stream.decrypt / *raw.decrypt);
    std::printf("(openssl: whole process with start-up, reading the file from the page cache, output to /dev/null)\n");

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Printed beside the peak because the three buffers make up most of it: 768 MiB and one header
    // at the default size.
    const double buffers = static_cast<double>(plain.size() + coded.size() + back.size()) / static_cast<double>(kMiB);
    std::printf("%-34s %11.1f MiB  (data buffers %.1f MiB)\n", "peak memory (ru_maxrss)",
                static_cast<double>(usage.ru_maxrss) / 1024.0, buffers);
    return 0;
}

} // namespace
} // namespace tarvonel

// Usage: bench_block_stream [MiB], the buffer size (default 256).
int main(int argc, char** argv)
{
    std::size_t mib = tarvonel::kDefaultMiB;
    if (argc > 1) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[1], &end, 10);
        // Refuses missing digits, trailing characters and zero, so "64M" gives the usage line.
        if (end == argv[1] || *end != '\0' || value == 0) {
            std::fprintf(stderr, "usage: %s [MiB]\n", argv[0]);
            return 2;
        }
        mib = static_cast<std::size_t>(value);
    }
    try {
        return tarvonel::run(mib);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_block_stream: %s\n", e.what());
        return 1;
    }
}
