// Encrypts and decrypts one large file with each cipher through the file engine (full reads,
// temporary file, sync, publish, delete), beside `openssl enc -aes-256-cbc` over the same file with
// its output synced too, and prints the peak memory of both. Arguments: size in MiB (default 1024)
// and the folder to work in (default the temporary folder).
#include "files/FileCipher.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The C library's environment, handed to the openssl child.
extern char** environ;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// With RUSAGE_SELF this is the engine's peak, as it works in this process. RUSAGE_CHILDREN gives
// the largest child already waited for, so openssl must have been reaped first.
long peakKiB(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

template <typename Run> double seconds(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes whole 1 MiB blocks, so bytes has to be a multiple of kMiB. The sync at the end keeps the
// sample's own write-back out of the timed runs.
void writeSample(const std::string& path, std::size_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        std::exit(2);
    std::vector<std::uint64_t> block(kMiB / 8);
    // The state runs on from block to block, so the blocks differ. It must not be zero, which the
    // shifts would leave at zero.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::size_t done = 0; done < bytes; done += kMiB) {
        for (auto& word : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            word = x;
        }
        // A short write counts as a failure too, since the sample would otherwise have the wrong
        // size.
        if (::write(fd, block.data(), kMiB) != static_cast<ssize_t>(kMiB))
            std::exit(2);
    }
    ::fsync(fd);
    ::close(fd);
}

bool runOpenssl(const std::string& in, const std::string& out)
{
    // 64 hex digits make the 32-byte key and 32 make the 16-byte vector. Fixed values will do, as
    // the output is not compared.
    std::vector<std::string> args{
        "openssl", "enc", "-aes-256-cbc", "-K", std::string(64, 'a'), "-iv", std::string(32, 'b'),
        "-in",     in,    "-out",         out};
    // The pointers lead into args, which stays unchanged until the child has been started.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    // The child has written its output but not synced it. Syncing here, inside the timed call,
    // puts openssl on equal terms with the engine.
    const int fd = ::open(out.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    const std::filesystem::path base =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    std::string folder = (base / "tarvonel-files-bench-XXXXXX").string();
    // mkdtemp writes the final name into folder, so the paths below must be built after it.
    if (::mkdtemp(folder.data()) == nullptr)
        return 2;
    const std::string plain = folder + "/sample.bin";
    writeSample(plain, mib * kMiB);
    const long baseline = peakKiB(RUSAGE_SELF);
    std::printf("file: %zu MiB in %s; peak memory before the runs: %ld KiB\n", mib, folder.c_str(), baseline);

    // The engine's temporary folder lies inside the work folder and is removed with it at the end.
    tarvonel::FileCipherEngine engine(folder + "/Temp");
    // The order must match the cipher index passed to EncryptListedFile, or the rates appear under
    // the wrong names.
    const char* names[] = {"Rijndael", "Twofish", "Blowfish"};
    double aesEncrypt = 0;
    // Encryption leaves sample.bin.Criptato, which decryption takes as its input. The round has to
    // end with sample.bin in place, because the next round and openssl read it.
    for (int index = 0; index < 3; ++index) {
        tarvonel::FileCryptResult encrypted;
        const double encryptTime = seconds([&] {
            encrypted = engine.EncryptListedFile({"sample.bin", plain, false}, "abcde", index);
        });
        tarvonel::FileCryptResult decrypted;
        const double decryptTime = seconds([&] {
            decrypted = engine.DecryptListedFile({"sample.bin.Criptato", plain + ".Criptato", false}, "abcde");
        });
        // Checked before printing, so that a failed run does not appear as a very fast one.
        if (!encrypted || !decrypted) {
            std::printf("%s: the run failed\n", names[index]);
            return 1;
        }
        if (index == 0)
            aesEncrypt = encryptTime;
        // The peak is a high-water mark, so a later line also covers the ciphers before it.
        std::printf("%-9s encrypt %7.3f s (%7.1f MiB/s)  decrypt %7.3f s (%7.1f MiB/s)  peak %ld KiB\n", names[index],
                    encryptTime, double(mib) / encryptTime, decryptTime, double(mib) / decryptTime,
                    peakKiB(RUSAGE_SELF));
    }

    const std::string out = folder + "/openssl.bin";
    bool ran = false;
    const double opensslTime = seconds([&] { ran = runOpenssl(plain, out); });
    // The ratio compares times: 3 s for the engine against 2 s for openssl gives 1.50, and a value
    // below 1 means the engine was faster.
    if (ran)
        std::printf("openssl   enc -aes-256-cbc %7.3f s (%7.1f MiB/s)  peak %ld KiB; Rijndael / openssl = %.2f\n",
                    opensslTime, double(mib) / opensslTime, peakKiB(RUSAGE_CHILDREN), aesEncrypt / opensslTime);
    else
        std::printf("openssl: not available\n");
    std::filesystem::remove_all(folder);
    return 0;
}
