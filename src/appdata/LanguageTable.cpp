/*
 * Loads a language pack into the table and hands out its lines, with the built-in Italian text as
 * the fallback. load() works on the name set beforehand, checks it before building a path, and
 * changes both name and table when it has to fall back. Its outcome tells the caller whether to
 * relabel, show an error or do nothing.
 */
#include "LanguageTable.h"

#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace tarvonel {

QString LanguageTable::text(int index, const QString& italianText) const
{
    if (isItalian() || index < 0 || index >= size())
        return italianText;
    return m_lines.at(index);
}

bool LanguageTable::isSafePackName(const QString& name)
{
    // Qt reads a path that begins with ":" as one of its resources, never as a file of the folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char(':')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    }
    return cp1252::fromUnicode(name).has_value();
}

QString LanguageTable::packErrorText(const QString& name)
{
    return QStringLiteral("Attenzione: Tarvonel ha trovato errori nel file ") + packFileName(name);
}

LanguageTable::LoadResult LanguageTable::load(const QString& programDir)
{
    if (m_name == QStringLiteral("italiano"))
        m_name = italian();

    // Italian skips the disk but still meets the line count below. A table kept from an earlier
    // pack then gives Relabel, and text() returns the Italian literals.
    if (!isItalian()) {
        if (!isSafePackName(m_name)) {
            m_name = italian();
            m_lines.clear();
            return {Outcome::Unchanged, {}};
        }
        const QFileInfo pack(findFileIgnoringCase(programDir, packFileName(m_name)));
        if (pack.isFile()) {
            try {
                // Throwing here sends an oversized pack down the same path as an unreadable one.
                if (pack.size() > kMaximumPackBytes)
                    throw IoError("Language pack too large");
                const std::vector<std::string> stored =
                    lines::loadEncoded(QFile::encodeName(pack.filePath()).toStdString());
                QStringList decoded;
                decoded.reserve(static_cast<qsizetype>(stored.size()));
                for (const std::string& line : stored)
                    decoded.append(cp1252::toUnicode(line));
                m_lines = std::move(decoded);
            } catch (const std::exception&) {
                // The message has to be built before the name is reset, or it would name
                // "Italiano.pkg" instead of the pack that failed.
                LoadResult failed{Outcome::Failed, packErrorText(m_name)};
                m_name = italian();
                m_lines.clear();
                return failed;
            }
        }
    }

    // A missing pack arrives here with the earlier table, so an empty one falls back to Italian.
    // 670 lines pass and 669 do not.
    if (size() < kMinimumLines) {
        m_name = italian();
        m_lines.clear();
        return {Outcome::Unchanged, {}};
    }
    return {Outcome::Relabel, {}};
}

} // namespace tarvonel
