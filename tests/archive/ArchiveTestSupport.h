#pragma once

#include "platform/RandomSource.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Helpers shared by the archive tests: files, deterministic data, the outside oracles (Python's
// zipfile and Info-ZIP's unzip) and a raw reader of local headers.
namespace archivetest {

inline QString fixture(const char* name)
{
    return QStringLiteral(TARVONEL_TEST_DATA "/archive/") + QLatin1String(name);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline std::string str(const QString& path)
{
    return path.toStdString();
}

// Bytes that deflate well (words) or not at all (a xorshift stream); the same for the same seed.
inline QByteArray patternBytes(qsizetype size, std::uint32_t seed, bool compressible)
{
    static const char* const words[] = {"card ", "record ", "key ", "archive ", "entry\n", "folder ", "zip "};
    QByteArray out;
    out.reserve(size);
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if (compressible)
            out.append(words[x % 7]);
        else
            out.append(static_cast<char>(x & 0xFF));
    }
    out.truncate(size);
    return out;
}

// Draws that count up: bytes 1, 2, 3 ... from fill(), so encryption headers are pinned.
class CountingRandom final : public tarvonel::RandomSource
{
public:
    void fill(void* buffer, std::size_t size) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(++m_next);
    }

private:
    unsigned m_next = 0;
};

struct ToolRun
{
    bool ok = false;
    QString output;
};

inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {false, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAll())};
}

inline QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline QString unzip()
{
    return QStandardPaths::findExecutable(QStringLiteral("unzip"));
}

// Runs a Python snippet with arguments; the password travels as hex so every byte arrives.
inline ToolRun runPython(const char* code, const QStringList& arguments)
{
    return runTool(python(), QStringList{QStringLiteral("-c"), QString::fromLatin1(code)} + arguments);
}

// zipfile's testzip with the password set: every entry read back and its CRC checked.
inline ToolRun pythonTestZip(const QString& archive, const QByteArray& password)
{
    static const char* const code = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    if sys.argv[2]:
        z.setpassword(bytes.fromhex(sys.argv[2]))
    bad = z.testzip()
    print('bad entry', bad) if bad else print('ok')
    sys.exit(1 if bad else 0)
)";
    return runPython(code, {archive, QString::fromLatin1(password.toHex())});
}

// unzip -t with -P. A password that is not ASCII cannot pass through QProcess's arguments (they
// are UTF-8), so Python hands it over as bytes.
inline ToolRun unzipTest(const QString& archive, const QByteArray& password)
{
    const bool ascii = std::all_of(password.begin(), password.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        static const char* const code = R"(
import subprocess, sys
sys.exit(subprocess.call([sys.argv[1], '-t', '-P', bytes.fromhex(sys.argv[2]), sys.argv[3]]))
)";
        return runPython(code, {unzip(), QString::fromLatin1(password.toHex()), archive});
    }
    QStringList arguments{QStringLiteral("-t")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-P") << QString::fromLatin1(password);
    return runTool(unzip(), arguments << archive);
}

// What the outside readers say against an archive the tests wrote: zipfile's testzip and unzip -t,
// both with the password; empty when both accept it (unzip only warns about an empty archive).
inline QString oracleProblems(const QString& archive, const QByteArray& password)
{
    QString problems;
    if (!python().isEmpty()) {
        const ToolRun check = pythonTestZip(archive, password);
        if (!check.ok)
            problems += QStringLiteral("zipfile: ") + check.output;
    }
    if (!unzip().isEmpty() && !python().isEmpty()) {
        const ToolRun check = unzipTest(archive, password);
        if (!check.ok && !check.output.contains(QStringLiteral("zipfile is empty")))
            problems += QStringLiteral("unzip: ") + check.output;
    }
    return problems;
}

struct RawEntry
{
    QByteArray name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    QByteArray data; // the entry data as stored
};

inline std::uint32_t le(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// The entries of an archive read from its local headers one after the other.
inline QList<RawEntry> localEntries(const QByteArray& zip)
{
    QList<RawEntry> entries;
    qsizetype at = 0;
    while (at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50) {
        RawEntry e;
        e.flags = static_cast<std::uint16_t>(le(zip, at + 6, 2));
        e.method = static_cast<std::uint16_t>(le(zip, at + 8, 2));
        e.crc32 = le(zip, at + 14, 4);
        e.compressedSize = le(zip, at + 18, 4);
        e.uncompressedSize = le(zip, at + 22, 4);
        const auto nameLength = le(zip, at + 26, 2);
        const auto extraLength = le(zip, at + 28, 2);
        e.name = zip.mid(at + 30, nameLength);
        e.data = zip.mid(at + 30 + nameLength + extraLength, e.compressedSize);
        at += 30 + nameLength + extraLength + e.compressedSize;
        entries.append(e);
    }
    return entries;
}

// Every file, folder and symlink below root (not followed), with what it holds.
inline QMap<QString, QString> treeListing(const QString& root)
{
    QMap<QString, QString> listing;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString what;
        if (info.isSymLink())
            what = QStringLiteral("link -> ") + info.symLinkTarget();
        else if (info.isDir())
            what = QStringLiteral("folder");
        else
            what = QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex());
        listing.insert(QDir(root).relativeFilePath(path), what);
    }
    return listing;
}

} // namespace archivetest
