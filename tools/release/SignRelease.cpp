// The maker's release tool: makes an Ed25519 key pair file, and signs a release folder into the files
// the update server publishes (the archive, the manifest, its signature and the release descriptor).
//
//   tarvonel-sign-release keygen PRIVATE_KEY_FILE
//   tarvonel-sign-release sign PRIVATE_KEY_FILE RELEASE_FOLDER RELEASE_NUMBER YYYY-MM-DD OUTPUT_FOLDER [NOTES_FILE]
//
// The private key file is created 0600 and never replaced; keep it outside the repository. The public
// key it prints is the build setting TARVONEL_RELEASE_PUBLIC_KEY.

#include "archive/ZipForge.h"
#include "platform/AtomicFile.h"
#include "updater/core/UpdateCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

using namespace tarvonel;
using namespace tarvonel::update;

namespace {

// KeyGen writes this as the first line of a key pair file and ReadPrivateKey compares the whole
// line, so changing it makes existing key files unusable for signing.
constexpr char kKeyHeader[] = "TARVONEL-ED25519-PRIVATE-KEY";

// Gives back exit code 1, so a caller can report and leave in one return statement.
int Fail(const QString& text)
{
    std::fprintf(stderr, "tarvonel-sign-release: %s\n", qPrintable(text));
    return 1;
}

// The result is the raw 32-byte digest, not hex text.
QByteArray Sha256Of(const QByteArray& bytes)
{
    QByteArray digest(CryptoPP::SHA256::DIGESTSIZE, '\0');
    CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                                       reinterpret_cast<const CryptoPP::byte*>(bytes.constData()),
                                       static_cast<std::size_t>(bytes.size()));
    return digest;
}

bool ReadAll(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll cannot report a failure and returns what it got so far; only the error state tells
    // an empty file from a broken read. After false, the buffer may hold part of the file.
    return file.error() == QFile::NoError;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    // The view carries an explicit length, so zero bytes inside a signature do not cut the content
    // short.
    return tryWriteFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The public key is printed only after the file has been written, synced and closed, so a printed
// key has its private half on disk.
int KeyGen(const QString& keyPath)
{
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::ed25519::Signer signer(random);
    const auto& key = dynamic_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    const QByteArray seed(reinterpret_cast<const char*>(key.GetPrivateKeyBytePtr()), 32);
    const QByteArray publicKey(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), 32);
    // Three lines, each ended by a newline: 28 + 1 + 64 + 1 + 64 + 1 = 159 bytes. ReadPrivateKey
    // depends on this exact layout.
    const QByteArray text = QByteArray(kKeyHeader) + '\n' + seed.toHex() + '\n' + publicKey.toHex() + '\n';

    // O_EXCL makes the call fail if the path exists, so an earlier key is not overwritten. Passing
    // the mode here means the file has no moment with wider permissions.
    const int fd = ::open(QFile::encodeName(keyPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(QStringLiteral("cannot create %1 (it must not exist)").arg(keyPath));
    // A short write counts as a failure, and fsync runs only after a full write.
    const bool written =
        ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == text.size() && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when the write
    // failed. A partial file left behind would make the next attempt fail on O_EXCL.
    if (::close(fd) != 0 || !written) {
        ::unlink(QFile::encodeName(keyPath).constData());
        return Fail(QStringLiteral("cannot write %1").arg(keyPath));
    }
    std::printf("%s\n", publicKey.toHex().constData());
    return 0;
}

// The seed of a key pair file, checked against the public key it names.
bool ReadPrivateKey(const QString& path, QByteArray& seed)
{
    QByteArray text;
    if (!ReadAll(path, text))
        return false;
    // The final newline yields a fourth, empty part. A file without it splits into three parts and
    // is refused, as is one with further lines.
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() != 4 || lines[0] != kKeyHeader || lines[1].size() != 64 || lines[2].size() != 64 ||
        !lines[3].isEmpty())
        return false;
    // fromHex skips characters that are not hex digits: two stray ones leave 62 digits, thus 31
    // bytes, and the size check refuses them. A single one still gives 32 bytes and is left to the
    // public key comparison below.
    seed = QByteArray::fromHex(lines[1]);
    if (seed.size() != 32)
        return false;
    CryptoPP::ed25519::Signer signer(reinterpret_cast<const CryptoPP::byte*>(seed.constData()));
    const auto& key = dynamic_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    // toHex writes lower-case digits, so a public key line in upper case does not match.
    return QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), 32).toHex() == lines[2];
}

// The files of the release folder, sorted by their bytes; false (with the reason) for anything that
// is no regular file, an empty folder, or a path the manifest cannot hold.
bool ListRelease(const QString& root, std::vector<ManifestFile>& files, QString& reason)
{
    // Hidden and system entries are included so that they are listed or refused, not silently left
    // out. Links to folders are not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        // The link test is needed because isFile and isDir describe the target of a link.
        if (info.isSymLink() || (!info.isFile() && !info.isDir())) {
            reason = QStringLiteral("%1 is neither a file nor a folder").arg(relative);
            return false;
        }
        if (info.isDir()) {
            // The manifest lists only files, so an empty folder would leave no trace in it.
            if (QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                reason = QStringLiteral("%1 is an empty folder").arg(relative);
                return false;
            }
            continue;
        }
        QByteArray bytes;
        if (!ReadAll(info.filePath(), bytes)) {
            reason = QStringLiteral("cannot read %1").arg(relative);
            return false;
        }
        ManifestFile file;
        file.path = relative;
        // Size and hash come from the same bytes in memory, so they agree with each other.
        file.size = static_cast<quint64>(bytes.size());
        file.sha256 = Sha256Of(bytes);
        const bool program =
            relative == QLatin1String(kMainProgramName) || relative == QLatin1String(kUpdaterProgramName);
        // Modes are reduced to two values: a 0700 script becomes 0755 and a 0600 text becomes
        // 0644. The two named programs get 0755 whatever their bits on disk.
        file.mode = program || (info.permissions() & QFile::ExeOwner) ? 0755 : 0644;
        files.push_back(std::move(file));
    }
    // The iterator promises no order. By bytes, "Z.txt" comes before "a.txt".
    std::sort(files.begin(), files.end(),
              [](const ManifestFile& a, const ManifestFile& b) { return a.path.toLatin1() < b.path.toLatin1(); });
    return true;
}

// Expects five or six arguments, without the word "sign". The order matters: the archive must
// exist before the manifest can hold its size and hash, and the manifest must be final before it
// is signed.
int Sign(const QStringList& args)
{
    const QString keyPath = args[0];
    const QString releaseDir = QDir(args[1]).absolutePath();
    const QString outputDir = QDir(args[4]).absolutePath();
    QByteArray seed;
    if (!ReadPrivateKey(keyPath, seed))
        return Fail(QStringLiteral("%1 is not a key pair file of this tool").arg(keyPath));

    Manifest manifest;
    manifest.product = QStringLiteral("Tarvonel");
    bool numberOk = false;
    manifest.releaseNumber = args[2].toULongLong(&numberOk);
    manifest.releaseDate = QDate::fromString(args[3], QStringLiteral("yyyy-MM-dd"));
    // numberOk is false for text, negative numbers and values beyond 64 bits; a day such as 30
    // February gives an invalid date.
    if (!numberOk || manifest.releaseNumber == 0 || !manifest.releaseDate.isValid())
        return Fail(QStringLiteral("the release number must be 1 or more and the date yyyy-MM-dd"));
    QString reason;
    // The reason stays empty when the path is no folder, because ListRelease is then not called;
    // the message is chosen by that.
    if (!QFileInfo(releaseDir).isDir() || !ListRelease(releaseDir, manifest.files, reason))
        return Fail(reason.isEmpty() ? QStringLiteral("%1 is no folder").arg(releaseDir) : reason);
    QByteArray notes;
    if (args.size() > 5 && !ReadAll(args[5], notes))
        return Fail(QStringLiteral("cannot read %1").arg(args[5]));
    // The added slash keeps siblings apart: for /a/rel, /a/rel/out is refused but /a/rel-out is
    // accepted.
    if (outputDir == releaseDir || outputDir.startsWith(releaseDir + QLatin1Char('/')))
        return Fail(QStringLiteral("the output folder must lie outside the release folder"));
    if (!QDir().mkpath(outputDir))
        return Fail(QStringLiteral("cannot create %1").arg(outputDir));

    // The folder's files must keep the manifest's rules before anything is written.
    Manifest draft = manifest;
    // The archive does not exist yet, so the draft carries filler for its size and hash, while the
    // real manifest stays untouched.
    draft.archiveSize = 1;
    draft.archiveSha256 = QByteArray(32, '\0');
    if (!parseManifest(writeManifest(draft), &reason))
        return Fail(QStringLiteral("the release cannot be signed: %1").arg(reason));

    const QString archivePath = outputDir + QStringLiteral("/Tarvonel.rar");
    try {
        TZipForge zip;
        zip.SetFileName(QFile::encodeName(archivePath).toStdString());
        zip.SetPassword({});
        zip.SetBaseDir(QFile::encodeName(releaseDir).toStdString());
        zip.SetCompressionLevel(clMax);
        zip.OpenArchive(fmCreate);
        // A mask reaches the items of one folder: each folder of the release is added by its own mask
        // (folder entries come only for folders that hold files, as empty ones are refused).
        QStringList folders{QString()};
        // A file "a/b/c.txt" adds the folder "a/b"; a top-level file gives "." and is covered by
        // the empty first entry.
        for (const ManifestFile& file : manifest.files) {
            const QString folder = QFileInfo(file.path).path();
            if (folder != QLatin1String(".") && !folders.contains(folder))
                folders << folder;
        }
        zip.BeginUpdate();
        for (const QString& folder : std::as_const(folders))
            zip.AddFiles(QFile::encodeName(folder.isEmpty() ? QStringLiteral("*.*") : folder + QStringLiteral("/*.*"))
                             .toStdString(),
                         63, "");
        if (!zip.EndUpdate())
            return Fail(QStringLiteral("the archive was not written"));
        // Closed before the read-back below, so that the hash covers the finished file.
        zip.CloseArchive();
    } catch (const std::exception& error) {
        return Fail(QStringLiteral("cannot write the archive: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    QByteArray archive;
    if (!ReadAll(archivePath, archive))
        return Fail(QStringLiteral("cannot read back %1").arg(archivePath));
    manifest.archiveSize = static_cast<quint64>(archive.size());
    manifest.archiveSha256 = Sha256Of(archive);

    // These same bytes are checked, signed and written. Serializing again for one of the steps
    // could part the signature from the published manifest.
    const QByteArray manifestBytes = writeManifest(manifest);
    if (!parseManifest(manifestBytes, &reason))
        return Fail(QStringLiteral("the release cannot be signed: %1").arg(reason));

    CryptoPP::ed25519::Signer signer(reinterpret_cast<const CryptoPP::byte*>(seed.constData()));
    CryptoPP::AutoSeededRandomPool random;
    QByteArray signature(static_cast<qsizetype>(signer.MaxSignatureLength()), '\0');
    const std::size_t length = signer.SignMessage(
        random, reinterpret_cast<const CryptoPP::byte*>(manifestBytes.constData()),
        static_cast<std::size_t>(manifestBytes.size()), reinterpret_cast<CryptoPP::byte*>(signature.data()));
    // The buffer was sized for the longest signature; only the bytes really produced are kept.
    signature.resize(static_cast<qsizetype>(length));

    // The date as typed, a CRLF, then the notes byte for byte; without notes only the date line
    // remains.
    const QByteArray descriptor = args[3].toLatin1() + "\r\n" + notes;
    // Stops at the first failed write; files written before it, and the archive, stay in the
    // output folder.
    if (!Write(outputDir + QStringLiteral("/Tarvonel.manifest"), manifestBytes) ||
        !Write(outputDir + QStringLiteral("/Tarvonel.sig"), signature) ||
        !Write(outputDir + QStringLiteral("/Data.txt"), descriptor))
        return Fail(QStringLiteral("cannot write into %1").arg(outputDir));
    std::printf("release %llu of %s: %zu files, archive %llu bytes\n",
                static_cast<unsigned long long>(manifest.releaseNumber), qPrintable(args[3]), manifest.files.size(),
                static_cast<unsigned long long>(manifest.archiveSize));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("keygen"))
        return KeyGen(args[1]);
    // Six arguments without a notes file, seven with one, counting the command word that is
    // dropped here.
    if ((args.size() == 6 || args.size() == 7) && args[0] == QLatin1String("sign"))
        return Sign(args.mid(1));
    std::fprintf(stderr, "usage: tarvonel-sign-release keygen PRIVATE_KEY_FILE\n"
                         "       tarvonel-sign-release sign PRIVATE_KEY_FILE RELEASE_FOLDER RELEASE_NUMBER YYYY-MM-DD "
                         "OUTPUT_FOLDER [NOTES_FILE]\n");
    // Exit code 2 sets wrong usage apart from a failed command, which gives 1.
    return 2;
}
