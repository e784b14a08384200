// Encrypts and decrypts one large file with each cipher through the file engine (full reads,
// temporary file, sync, publish, delete), beside `openssl enc -aes-256-cbc` encrypting and decrypting
// the same file with its output synced too. Each run's peak memory is its own: the engine's is this
// process's resident peak started again before the run, openssl's is read from its process at its
// exit. Every decrypted file is compared with the sample; a mismatch or a failed run is a broken
// measurement and the exit code is 1. Arguments: size in MiB (default 1024) and the folder to work in
// (default the temporary folder).
#include "files/FileCipher.h"

#include "../common/PeakMemory.h"
#include "../common/RunProcess.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using tarvonel::bench::residentPeakKiB;

constexpr std::size_t kMiB = 1024 * 1024;

// The run is called exactly once and its result is dropped, so a lambda passed here has to store
// its outcome through a captured reference.
template <typename Run> double seconds(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sample's bytes, 1 MiB at a time: the same stream for writing the file and checking it.
class Sample
{
public:
    // Returns a reference to the one internal block, which the next call overwrites. The stream
    // has no rewind: a reader checks a file by starting a new Sample and taking one block per MiB
    // in the same order.
    const std::vector<std::uint64_t>& next()
    {
        for (auto& word : m_block) {
            // The order and sizes of the shifts define the stream. Each step can be undone, so a
            // non-zero state never becomes zero; a zero state would give zeros forever.
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            word = m_state;
        }
        return m_block;
    }

private:
    std::vector<std::uint64_t> m_block = std::vector<std::uint64_t>(kMiB / 8);
    // The fixed non-zero seed gives every new Sample the same stream, so the written file need not
    // be kept in memory to be compared later.
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

// Works in whole blocks, so bytes has to be a multiple of kMiB, as main's mib * kMiB is. A short
// write counts as a failure and ends the loop.
bool writeSample(const std::string& path, std::size_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    Sample sample;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes; done += kMiB)
        ok = ::write(fd, sample.next().data(), kMiB) == static_cast<ssize_t>(kMiB);
    // The calls stand before "&& ok" so that the sync and the close run even after a failed write.
    // Syncing here also keeps the sample's own write-back out of the first timed run.
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// True when the file holds exactly the sample's bytes.
bool matchesSample(const std::string& path, std::size_t bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Sample sample;
    std::vector<char> read(kMiB);
    bool same = true;
    for (std::size_t done = 0; same && done < bytes; done += kMiB) {
        std::size_t filled = 0;
        // One read may return less than was asked for, so the block is filled piece by piece. End
        // of file or an error leaves filled below kMiB, which the comparison below treats as a
        // difference.
        while (filled < kMiB) {
            const ssize_t got = ::read(fd, read.data() + filled, kMiB - filled);
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        same = filled == kMiB && std::memcmp(read.data(), sample.next().data(), kMiB) == 0;
    }
    // The loop proves only the first bytes of the file. One more read has to report the end, so a
    // file of 2 MiB and 1 byte fails against a 2 MiB sample.
    char extra = 0;
    same = same && ::read(fd, &extra, 1) == 0;
    ::close(fd);
    return same;
}

// fsync acts on the file, not on the descriptor that wrote it, so a read-only open is enough to
// flush what the ended openssl process left in the page cache.
bool syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

struct OpensslRun
{
    tarvonel::bench::ChildRun process;
    double seconds = 0; // the command and the sync of its output
};

OpensslRun runOpenssl(bool decrypt, const std::string& in, const std::string& out)
{
    // -K and -iv take hexadecimal: 64 digits are the 32 bytes of an AES-256 key and 32 digits the
    // 16 bytes of the IV. Given directly, they involve no password derivation in the timing, and
    // both directions use the same pair.
    std::vector<std::string> args{"openssl",           "enc", "-aes-256-cbc", "-K", std::string(64, 'a'), "-iv",
                                  std::string(32, 'b')};
    if (decrypt)
        args.emplace_back("-d");
    args.insert(args.end(), {"-in", in, "-out", out});
    OpensslRun run;
    // The sync sits inside the timed lambda, and a failed one is recorded in the exit code of the
    // otherwise successful process.
    run.seconds = seconds([&] {
        run.process = tarvonel::bench::runMeasured(args);
        if (run.process.succeeded() && !syncFile(out))
            run.process.exitCode = -1;
    });
    return run;
}

std::string peakText(long kib)
{
    return kib < 0 ? std::string("n/a") : std::to_string(kib) + " KiB";
}

// openssl over the same sample, its decrypted file checked; 1 when the reference run is broken.
int compareWithOpenssl(const std::string& folder, const std::string& plain, std::size_t bytes, double aesEncrypt,
                       double aesDecrypt)
{
    const std::string encrypted = folder + "/openssl.bin";
    const std::string decrypted = folder + "/openssl-plain.bin";
    const OpensslRun encrypt = runOpenssl(false, plain, encrypted);
    if (!encrypt.process.started) {
        std::printf("openssl: not installed\n");
        return 0;
    }
    // After a failed encryption there is nothing to decrypt. The default OpensslRun only fills the
    // place, since the first case below already names the failure.
    const OpensslRun decrypt = encrypt.process.succeeded() ? runOpenssl(true, encrypted, decrypted) : OpensslRun{};
    // The order matters: the decrypted file is read only once both commands have succeeded, and
    // outside their measured times.
    const char* failure = !encrypt.process.succeeded()       ? "enc failed"
                          : !decrypt.process.succeeded()     ? "enc -d failed"
                          : !matchesSample(decrypted, bytes) ? "its decrypted file differs from the sample"
                                                             : nullptr;
    if (failure != nullptr) {
        std::printf("openssl: BROKEN: %s\n", failure);
        return 1;
    }
    const double mib = double(bytes) / double(kMiB);
    std::printf("%-9s encrypt %7.3f s (%7.1f MiB/s) peak %10s   decrypt %7.3f s (%7.1f MiB/s) peak %10s\n", "openssl",
                encrypt.seconds, mib / encrypt.seconds, peakText(encrypt.process.peakKiB).c_str(), decrypt.seconds,
                mib / decrypt.seconds, peakText(decrypt.process.peakKiB).c_str());
    std::printf("(openssl enc -aes-256-cbc with its output synced; its peak is its own process's, read at its exit)\n");
    // Engine time over openssl time: 2 s against 4 s prints 0.50, the engine taking half as long.
    std::printf("ratio Rijndael / openssl: encrypt %.2f, decrypt %.2f (below 1: the file engine is faster)\n",
                aesEncrypt / encrypt.seconds, aesDecrypt / decrypt.seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::filesystem::path base =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    // strtoul gives 0 for text that is not a number, so such an argument ends here too. Exit code
    // 2 means the benchmark could not be set up, 1 that a measurement broke.
    if (mib == 0)
        return 2;
    // mkdtemp replaces the six X characters in place, so the string has to be modifiable and every
    // path below is built after the call.
    std::string folder = (base / "tarvonel-files-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        return 2;
    const std::string plain = folder + "/sample.bin";
    const std::size_t bytes = mib * kMiB;
    if (!writeSample(plain, bytes)) {
        std::printf("file: the sample could not be written in %s\n", folder.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    const bool ownPeaks = tarvonel::bench::resetResidentPeak();
    std::printf("file: %zu MiB in %s; resident before the runs: %ld KiB\n", mib, folder.c_str(), residentPeakKiB());
    if (!ownPeaks)
        std::printf("the kernel refuses to start the peak again: each peak below includes the earlier runs\n");

    int broken = 0;
    // The engine's folder lies inside the benchmark's own, so remove_all at the end takes whatever
    // is left in it.
    tarvonel::FileCipherEngine engine(folder + "/Temp");
    // The position in this list is the cipher index passed to EncryptListedFile. Rijndael has to
    // stay first, because the times of index 0 are the ones compared with openssl's AES.
    const char* names[] = {"Rijndael", "Twofish", "Blowfish"};
    double aesEncrypt = 0;
    double aesDecrypt = 0;
    for (int index = 0; index < 3; ++index) {
        tarvonel::bench::resetResidentPeak();
        tarvonel::FileCryptResult encrypted;
        const double encryptTime = seconds([&] {
            encrypted = engine.EncryptListedFile({"sample.bin", plain, false}, "abcde", index);
        });
        // Read before the peak is started again for the decryption, so that each direction keeps
        // its own figure.
        const long encryptPeak = residentPeakKiB();
        tarvonel::bench::resetResidentPeak();
        tarvonel::FileCryptResult decrypted;
        const double decryptTime = seconds([&] {
            // No cipher index is passed here. The result is expected at the sample's own path,
            // where it is checked and then serves as input to the next cipher and finally to
            // openssl.
            decrypted = engine.DecryptListedFile({"sample.bin.Criptato", plain + ".Criptato", false}, "abcde");
        });
        // Taken before matchesSample, whose two 1 MiB buffers could otherwise raise the
        // decryption's peak.
        const long decryptPeak = residentPeakKiB();
        if (!encrypted || !decrypted || !matchesSample(plain, bytes)) {
            std::printf("%s: BROKEN: %s\n", names[index],
                        !encrypted   ? "the encryption failed"
                        : !decrypted ? "the decryption failed"
                                     : "the decrypted file differs from the sample");
            broken = 1;
            break;
        }
        if (index == 0) {
            aesEncrypt = encryptTime;
            aesDecrypt = decryptTime;
        }
        std::printf("%-9s encrypt %7.3f s (%7.1f MiB/s) peak %10s   decrypt %7.3f s (%7.1f MiB/s) peak %10s\n",
                    names[index], encryptTime, double(mib) / encryptTime, peakText(encryptPeak).c_str(), decryptTime,
                    double(mib) / decryptTime, peakText(decryptPeak).c_str());
    }

    // Skipped after a broken cipher: the plain file may no longer hold the sample, and the
    // Rijndael times may still be 0.
    if (!broken)
        broken = compareWithOpenssl(folder, plain, bytes, aesEncrypt, aesDecrypt);
    std::filesystem::remove_all(folder);
    return broken;
}
