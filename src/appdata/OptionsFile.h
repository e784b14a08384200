#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvonel {

// The options file "Tarvonel.ini" of the program folder and the options lines `ListConf` that hold
// it in memory. The file is written by line number: a window replaces whole lines and saves them
// all. It is read by key, as a Windows profile file of one section "[Tarvonel]" is read.
//
// On disk the file is Windows-1252 text with CR LF after every line; in memory each line is
// Unicode text that converts back to the same bytes.
class OptionsFile
{
public:
    // Lines 0 to 117 are the fixed lines of the template; later lines are backup archive paths.
    static constexpr int kTemplateLineCount = 118;
    static constexpr int kLastFixedLine = kTemplateLineCount - 1;
    // An options file is a few kilobytes; anything beyond this is not one and is not read.
    static constexpr qint64 kMaximumFileBytes = 16 * 1024 * 1024;

    static QString fileName() { return QStringLiteral("Tarvonel.ini"); }

    // The built-in template `ListBox9`: its 118 lines, and the file as it is written on a first run.
    static const QStringList& templateLines();
    static QByteArray templateBytes();
    // The built-in anti-brute-force string (the value of template line 89, its leading blank included).
    static QString builtInAntiBruteForceString();

    // The options file of programDir, with no lines held yet: every reader gets its default.
    explicit OptionsFile(QString programDir);

    const QString& programDir() const { return m_programDir; }
    // The file to read: an existing file named "Tarvonel.ini" in the program folder, matched by exact
    // name first and then without regard to case; when there is none, the canonical name.
    QString existingPath() const;
    // The file every save writes: always the canonical spelling.
    QString savePath() const;

    // `TFrmMain.EnsureOptionsFile`: when no options file exists (in any case of its name), writes the
    // template as the file. An existing file is left untouched. False when the file could not be
    // written; errorString() then says why.
    [[nodiscard]] bool ensureExists();

    // Loads the options lines from the file, filling the lines missing up to line 117 from the
    // template. A missing, unreadable or oversized file returns false and leaves the lines as they were.
    [[nodiscard]] bool load();

    // Saves every line held over the file, CR LF after each, through a save file: on failure the
    // old file stays byte-identical, the result is false and errorString() says why. Refuses to
    // write when no lines are held, since an empty file would lose every setting.
    [[nodiscard]] bool save();

    QString errorString() const { return m_error; }

    // The file's bytes as lines (CR LF, CR or LF ends a line; a last line without an end counts),
    // with the lines missing up to line 117 filled from the template.
    void setContent(const QByteArray& bytes);
    // The bytes save() writes, or nothing when a line cannot be held in Windows-1252.
    std::optional<QByteArray> content() const;

    // `ListConf`: no lines until the first load, then every line up to 117 at least.
    const QStringList& lines() const { return m_lines; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    QString line(int n) const { return m_lines.value(n); }

    // Puts text at line n, which must exist. Refused (false, nothing changed) when the text holds CR
    // or LF, which would shift every later line, or a character Windows-1252 cannot hold.
    [[nodiscard]] bool replaceLine(int n, const QString& text);
    // Adds a line after the last one (a backup archive path), under the rule of replaceLine().
    [[nodiscard]] bool appendLine(const QString& text);
    // Removes line n, which must lie after the fixed lines (a backup archive path).
    [[nodiscard]] bool removeLine(int n);

    // Profile reading over the lines held. Only lines of the section "[Tarvonel]" (any case) count; a
    // line is a setting when it holds "=": the key is the text before the first "=", the value the
    // text after it, both without the blanks around them. Keys match without regard to case and
    // without blanks around the key asked for; the first line with the key wins.
    std::optional<QString> value(const QString& key) const;
    // The value as it stands (an empty value stays empty), or def when no line holds the key.
    QString readString(const QString& key, const QString& def) const;
    // True only when the value is "True" exactly ("true" and the empty value are false); def when no
    // line holds the key.
    bool readBool(const QString& key, bool def) const;
    // A decimal integer with an optional minus sign, or hexadecimal after "0x" or "$" (32 bits, so
    // "$FF000016" is -16777194); any other value, the empty value included, gives def.
    int readInt(const QString& key, int def) const;

    // The integer rule of readInt() on a bare text.
    static std::optional<int> parseInt(const QString& text);

private:
    QString m_programDir;
    QStringList m_lines;
    QString m_error;
};

} // namespace tarvonel
