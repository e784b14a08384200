/*
 * Converts a release manifest between its bytes and the Manifest struct, and decides which paths a
 * manifest may name. parseManifest checks the outer lines, reads the header and file lines by
 * position, and then has keepsRules judge the values, their order and clashes between paths.
 * Finally it writes the struct again through writeManifest and compares, so a change to the
 * writer's output also changes what the reader accepts. The path helpers in detail work on text
 * alone and never look at the disk.
 */
#include "updater/core/Detail.h"
#include "updater/core/UpdateCore.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace tarvonel::update {

namespace {

constexpr char kHeaderLine[] = "TARVONEL-MANIFEST 1";
constexpr char kProduct[] = "Tarvonel";
constexpr int kMaximumPathLength = 1024;

// At most 19 digits keeps the sum below 2^64, so it cannot overflow. A lone 0 passes but 007 does
// not, which leaves each number one spelling. On false, value may already hold a part: 12x leaves
// 12.
bool parseDecimal(QByteArrayView text, quint64& value)
{
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == '0'))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<quint64>(c - '0');
    }
    return true;
}

// fromHex skips characters that are not hex digits, so the digits are checked first. Upper case is
// refused because toHex in writeManifest writes lower case.
bool parseHash(QByteArrayView text, QByteArray& hash)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    hash = QByteArray::fromHex(text.toByteArray());
    return hash.size() == 32;
}

bool parseMode(QByteArrayView text, quint32& mode)
{
    if (text == "0644")
        mode = 0644;
    else if (text == "0755")
        mode = 0755;
    else
        return false;
    return true;
}

// The octal inverse of parseMode: 0644 is 420 in decimal, number() gives 644, and the padding puts
// the leading 0 back.
QByteArray modeText(quint32 mode)
{
    return QByteArray::number(mode, 8).rightJustified(4, '0');
}

bool fail(QString* reason, const char* text)
{
    if (reason)
        *reason = QString::fromLatin1(text);
    return false;
}

// The rules a parsed manifest keeps beyond its syntax.
bool keepsRules(const Manifest& manifest, QString* reason)
{
    if (manifest.product != QLatin1String(kProduct))
        return fail(reason, "the product is not Tarvonel");
    if (manifest.releaseNumber == 0)
        return fail(reason, "the release number is 0");
    if (!manifest.releaseDate.isValid())
        return fail(reason, "the release date is no date");
    if (manifest.archiveSize == 0 || manifest.archiveSize > quint64(kMaximumArchiveBytes))
        return fail(reason, "the archive size is out of range");
    if (manifest.archiveSha256.size() != 32)
        return fail(reason, "the archive hash is not 32 bytes");
    if (manifest.files.empty())
        return fail(reason, "no file is listed");

    QSet<QString> lowerPaths;
    QSet<QString> lowerFolders;
    bool hasMainProgram = false;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const ManifestFile& file = manifest.files[i];
        // Comes first in the loop: it proves the path ASCII, so the toLatin1 calls below lose
        // nothing.
        if (!detail::isPlainRelativePath(file.path) || file.path.size() > kMaximumPathLength)
            return fail(reason, "a path is not a plain relative path");
        // The release record is the install's own: a release never ships it.
        if (!detail::isUpdatablePath(file.path) || file.path == QLatin1String(kReleaseRecordName))
            return fail(reason, "a path names user data or the installer's own files");
        // Strictly smaller, so an exact duplicate fails here too. The order is by bytes, which
        // puts Updater before lib.
        if (i > 0 && !(manifest.files[i - 1].path.toLatin1() < file.path.toLatin1()))
            return fail(reason, "the paths are not sorted");
        if (file.sha256.size() != 32 || (file.mode != 0644 && file.mode != 0755))
            return fail(reason, "a file has no valid hash or mode");
        // Sorting cannot catch names that differ in case: Lib/a and lib/a are in order yet lower
        // to the same text.
        const QString lower = detail::lower(file.path);
        if (lowerPaths.contains(lower))
            return fail(reason, "two paths differ only in case");
        lowerPaths.insert(lower);
        // Collects each parent folder: a/b/c adds a and a/b, but not the full path.
        for (qsizetype slash = lower.indexOf(QLatin1Char('/')); slash >= 0;
             slash = lower.indexOf(QLatin1Char('/'), slash + 1))
            lowerFolders.insert(lower.left(slash));
        const bool program =
            file.path == QLatin1String(kMainProgramName) || file.path == QLatin1String(kUpdaterProgramName);
        if (program && file.mode != 0755)
            return fail(reason, "a program is not listed with mode 0755");
        hasMainProgram = hasMainProgram || file.path == QLatin1String(kMainProgramName);
    }
    // Waits until all paths are known, as a clash can come in either order: a sorts before a/b,
    // but B/x sorts before a file named b.
    for (const QString& folder : std::as_const(lowerFolders)) {
        if (lowerPaths.contains(folder))
            return fail(reason, "a path is both a file and a folder");
    }
    if (!hasMainProgram)
        return fail(reason, "the main program is not listed");
    return true;
}

} // namespace

// Checks nothing itself; the single blanks, the field order and the LF ends here are the canonical
// form that parseManifest compares against.
QByteArray writeManifest(const Manifest& manifest)
{
    QByteArray out;
    out += kHeaderLine;
    out += '\n';
    out += "product " + manifest.product.toLatin1() + '\n';
    out += "release " + QByteArray::number(manifest.releaseNumber) + '\n';
    out += "date " + manifest.releaseDate.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '\n';
    out += "archive " + QByteArray::number(manifest.archiveSize) + ' ' + manifest.archiveSha256.toHex() + '\n';
    for (const ManifestFile& file : manifest.files) {
        out += "file " + modeText(file.mode) + ' ' + QByteArray::number(file.size) + ' ' + file.sha256.toHex() + ' ' +
               file.path.toLatin1() + '\n';
    }
    out += "end\n";
    return out;
}

std::optional<Manifest> parseManifest(const QByteArray& bytes, QString* reason)
{
    if (bytes.size() > kMaximumManifestBytes) {
        fail(reason, "the manifest is too large");
        return std::nullopt;
    }
    if (!bytes.endsWith('\n')) {
        fail(reason, "the manifest does not end with a line end");
        return std::nullopt;
    }
    // The last LF is cut off so that split yields no empty piece at the end. Seven lines are the
    // least: the first line, four header fields, one file and end. The size test also makes the
    // fixed indexes 1 to 4 valid.
    QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    if (lines.size() < 7 || lines.front() != kHeaderLine || lines.back() != "end") {
        fail(reason, "the manifest lacks its first or last line");
        return std::nullopt;
    }

    Manifest manifest;
    // Gives the text after the key and one blank, or nothing when the line starts otherwise. An
    // empty value is still a value; the later parsing has to refuse it.
    const auto field = [](const QByteArray& line, const char* key) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(key) + ' ';
        if (!line.startsWith(prefix))
            return std::nullopt;
        return line.mid(prefix.size());
    };
    const std::optional<QByteArray> product = field(lines[1], "product");
    const std::optional<QByteArray> release = field(lines[2], "release");
    const std::optional<QByteArray> date = field(lines[3], "date");
    const std::optional<QByteArray> archive = field(lines[4], "archive");
    if (!product || !release || !date || !archive) {
        fail(reason, "a header line is missing");
        return std::nullopt;
    }
    manifest.product = QString::fromLatin1(*product);
    if (!parseDecimal(*release, manifest.releaseNumber)) {
        fail(reason, "the release number is no number");
        return std::nullopt;
    }
    // A text that is no date gives an invalid QDate, which keepsRules refuses later.
    manifest.releaseDate = QDate::fromString(QString::fromLatin1(*date), QStringLiteral("yyyy-MM-dd"));
    const QList<QByteArray> archiveFields = archive->split(' ');
    if (archiveFields.size() != 2 || !parseDecimal(archiveFields[0], manifest.archiveSize) ||
        !parseHash(archiveFields[1], manifest.archiveSha256)) {
        fail(reason, "the archive line is damaged");
        return std::nullopt;
    }
    for (qsizetype i = 5; i + 1 < lines.size(); ++i) {
        const std::optional<QByteArray> rest = field(lines[i], "file");
        // mode, size, hash, then the path as the rest of the line
        const qsizetype first = rest ? rest->indexOf(' ') : -1;
        // A missing blank gives -1, which passes down the chain, so testing third covers all three
        // and also a line without the file key. With mode 0644 and size 12 the blanks are at 4, 7
        // and 72, and the path starts at 73.
        const qsizetype second = first >= 0 ? rest->indexOf(' ', first + 1) : -1;
        const qsizetype third = second >= 0 ? rest->indexOf(' ', second + 1) : -1;
        ManifestFile file;
        if (third < 0 || !parseMode(QByteArrayView(*rest).first(first), file.mode) ||
            !parseDecimal(QByteArrayView(*rest).sliced(first + 1, second - first - 1), file.size) ||
            !parseHash(QByteArrayView(*rest).sliced(second + 1, third - second - 1), file.sha256)) {
            fail(reason, "a file line is damaged");
            return std::nullopt;
        }
        const QByteArray path = rest->mid(third + 1);
        // Where char is signed, bytes from 0x80 up are negative and the first comparison catches
        // them; where it is unsigned, the second does.
        if (std::any_of(path.begin(), path.end(), [](char c) { return c < 0x20 || c > 0x7E; })) {
            fail(reason, "a path holds a byte outside printable ASCII");
            return std::nullopt;
        }
        file.path = QString::fromLatin1(path);
        manifest.files.push_back(std::move(file));
    }
    if (!keepsRules(manifest, reason))
        return std::nullopt;
    // Only the canonical spelling of the fields is a manifest.
    if (writeManifest(manifest) != bytes) {
        fail(reason, "the manifest is not in its canonical form");
        return std::nullopt;
    }
    return manifest;
}

namespace detail {

// Changes only A to Z, by adding 32 (A is 65, a is 97), so the result does not depend on the
// locale.
QString lower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

bool isPlainRelativePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('\\'))
            return false;
    }
    // An empty step covers a leading, trailing or doubled slash: /lib splits into an empty step
    // and lib.
    for (const QString& step : path.split(QLatin1Char('/'))) {
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    return true;
}

bool isUpdatablePath(const QString& path)
{
    // Must stay in lower case, as they are compared with the lowered path.
    static const QStringList reservedFirstSteps{
        QStringLiteral("tarvonel.ini"),     QStringLiteral("schede"),
        QStringLiteral("contatti"),         QStringLiteral("temp"),
        QStringLiteral("downloads"),        QStringLiteral("tarvonel.release"),
        QStringLiteral(".updater-staging"), QStringLiteral(".updater-backup"),
        QStringLiteral(".updater-journal"),
    };
    static const QStringList userSuffixes{QStringLiteral(".ovn"), QStringLiteral(".qkf"), QStringLiteral(".criptato"),
                                          QStringLiteral(".hkj")};
    if (!isPlainRelativePath(path))
        return false;
    // Exact spelling only, and before the reserved list, which holds the same name in lower case.
    // keepsRules therefore has to refuse the record separately.
    if (path == QLatin1String(kReleaseRecordName))
        return true;
    const QString lower = detail::lower(path);
    // Only the first step counts: Temp/x is refused, lib/temp/x is not.
    if (reservedFirstSteps.contains(lower.section(QLatin1Char('/'), 0, 0)))
        return false;
    // Every step: the folders an install makes are named in its journal by the same rule.
    for (const QString& step : lower.split(QLatin1Char('/'))) {
        if (std::any_of(userSuffixes.begin(), userSuffixes.end(), [&](const QString& s) { return step.endsWith(s); }))
            return false;
    }
    return true;
}

} // namespace detail

} // namespace tarvonel::update
