/*
 * Edits INI text by cutting it into lines that keep their own line ends, changing or adding a
 * line, and gluing the list together again. splitLines drops no byte, so joinLines gives its input
 * back exactly, and setValue relies on this to leave the rest of the text alone. While setValue
 * walks down the list, sectionName and keyName tell it whether a line is a header, an entry or
 * neither.
 */
#include "ProfileText.h"
#include "platform/Cp1252.h"

namespace tarvonel::profile {

QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        // CR LF counts as one end: in "a\r\nb" the CR at index 1 gives length 2, so the LF is
        // skipped and the next line starts at index 3.
        const qsizetype endLength = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        lines.append({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append({bytes.mid(start), QByteArray()});
    return lines;
}

QByteArray joinLines(const QList<Line>& lines)
{
    QByteArray bytes;
    for (const Line& line : lines)
        bytes += line.text + line.end;
    return bytes;
}

std::optional<QByteArray> sectionName(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype close = trimmed.indexOf(']');
    // Text behind the first ']' is ignored: "[ Tips ] x" gives "Tips".
    if (!trimmed.startsWith('[') || close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<QByteArray> keyName(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype eq = trimmed.indexOf('=');
    // A line such as "=x" passes and gives an empty key, which is not the same as no key.
    if (eq < 0 || trimmed.startsWith(';') || trimmed.startsWith('['))
        return std::nullopt;
    return trimmed.left(eq).trimmed();
}

QByteArray valueOf(const QByteArray& text)
{
    const qsizetype eq = text.indexOf('=');
    return eq < 0 ? QByteArray() : text.mid(eq + 1).trimmed();
}

QByteArray setValue(const QByteArray& bytes, const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    QList<Line> lines = splitLines(bytes);
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size() && header < 0; ++i) {
        const auto name = sectionName(lines[i].text);
        if (name && cp1252::equalWithoutCase(*name, section))
            header = i;
    }

    if (header < 0) {
        // Without an end here the new header would be glued to the last line's text.
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = "\r\n";
        lines.append({'[' + section + ']', "\r\n"});
        lines.append({key + '=' + value, "\r\n"});
        return joinLines(lines);
    }

    const QByteArray newline = lines[header].end.isEmpty() ? QByteArray("\r\n") : lines[header].end;
    // Starts at the header, so that a section without entries gets the new line directly below it.
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < lines.size() && !sectionName(lines[i].text); ++i) {
        const auto name = keyName(lines[i].text);
        if (name && cp1252::equalWithoutCase(*name, key)) {
            // keyName accepted this line, so it has an '='; whatever follows it is replaced,
            // blanks included.
            lines[i].text = lines[i].text.left(lines[i].text.indexOf('=') + 1) + value;
            return joinLines(lines);
        }
        if (!lines[i].text.trimmed().isEmpty())
            lastContent = i;
    }
    if (lines[lastContent].end.isEmpty())
        lines[lastContent].end = newline;
    lines.insert(lastContent + 1, {key + '=' + value, newline});
    return joinLines(lines);
}

} // namespace tarvonel::profile
