// Reads arbitrary bytes as the options file. Besides crashes and sanitizer reports it stops when the
// lines held are not the file's lines filled up to line 117 from the template, when they cannot be
// written back, when the written bytes are not the file with CR LF after every line or read back to
// other lines, when a line of the file is refused as its own replacement, or when a value read by key
// keeps a line break or the blanks around it.
#include "FuzzCheck.h"

#include "appdata/OptionsFile.h"
#include "platform/Cp1252.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace tarvonel;
using fuzz::require;

namespace {

// The file's lines as a Windows string list loads them: CR LF, a lone CR or a lone LF ends a line, and
// text after the last end is one more line.
QList<QByteArray> fileLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray current;
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(current);
    return lines;
}

QString decoded(const QByteArray& line)
{
    return cp1252::toUnicode(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

QByteArray encoded(const QString& line)
{
    const std::string bytes = cp1252::fromUnicode(line).value_or(std::string());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\v' || ch == u'\f';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Content is set from bytes; the folder is never read.
    OptionsFile options{QString()};
    options.setContent(bytes);

    const QList<QByteArray> file = fileLines(bytes);
    const QStringList& fill = OptionsFile::templateLines();
    require(fill.size() == OptionsFile::kTemplateLineCount, "the template has its 118 lines");
    require(options.lineCount() == std::max(file.size(), fill.size()), "the file's lines, then the template's");
    QByteArray written;
    for (qsizetype n = 0; n < options.lineCount(); ++n) {
        const QString expected = n < file.size() ? decoded(file[n]) : fill[n];
        require(options.line(static_cast<int>(n)) == expected, "each line is the file's, else the template's");
        written += n < file.size() ? file[n] : encoded(fill[n]);
        written += "\r\n";
    }

    const std::optional<QByteArray> content = options.content();
    require(content.has_value(), "the lines read can be written back");
    require(*content == written, "the written file is the lines read with CR LF after each");
    OptionsFile reread{QString()};
    reread.setContent(*content);
    require(reread.lines() == options.lines(), "the written file reads back to the same lines");

    for (int n = 0; n < options.lineCount(); ++n)
        require(options.replaceLine(n, options.line(n)), "a line read is a line that can be stored");
    require(!options.removeLine(OptionsFile::kLastFixedLine), "a fixed line is never removed");

    // Keys the file itself holds, and keys the program reads.
    QStringList keys{QStringLiteral("Lingua"), QStringLiteral("TipIndex"), QString()};
    for (qsizetype n = 0; n < file.size() && keys.size() < 16; ++n) {
        const QString line = decoded(file[n]);
        if (const qsizetype equals = line.indexOf(u'='); equals >= 0)
            keys << line.left(equals);
    }
    for (const QString& key : keys) {
        const std::optional<QString> value = options.value(key);
        if (!value)
            continue;
        require(!value->contains(u'\r') && !value->contains(u'\n'), "a value holds no line break");
        require(value->isEmpty() || (!isBlank(value->front()) && !isBlank(value->back())),
                "a value comes without the blanks around it");
        (void)options.readInt(key, 0);
        (void)options.readBool(key, false);
    }
    return 0;
}
