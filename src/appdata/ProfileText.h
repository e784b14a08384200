#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tarvonel::profile {

// Windows profile (INI) text handled as bytes, so that a change leaves every other byte of the file as
// it was: "[section]" lines, "key=value" lines, section and key names compared without regard to case.

struct Line
{
    QByteArray text;
    QByteArray end; // "\r\n", "\n", "\r", or nothing for a last line without an end
};

QList<Line> splitLines(const QByteArray& bytes);
QByteArray joinLines(const QList<Line>& lines);

// The name of a "[name]" line, without the blanks around it.
std::optional<QByteArray> sectionName(const QByteArray& text);
// The key of a "key=value" line, without the blanks around it; nothing for other lines and for
// comments (";").
std::optional<QByteArray> keyName(const QByteArray& text);
// The value of a "key=value" line, without the blanks around it.
QByteArray valueOf(const QByteArray& text);

// The text with key set to value in the first section of that name: the first line of the key gets the
// new value (its key keeps its spelling), or a line is added after the section's last line that is not
// blank, or the section is added at the end. New lines end like the section's line, else with CR LF.
QByteArray setValue(const QByteArray& bytes, const QByteArray& section, const QByteArray& key, const QByteArray& value);

} // namespace tarvonel::profile
