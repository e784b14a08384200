#pragma once

#include <QString>
#include <QStringList>

namespace tarvonel {

// The current language and the texts of its pack: the main window's `Lab_lang` and `List_lingua`.
// Every window shows its built-in Italian literal while the language is "Italiano" and line n of
// the table otherwise; text() applies that rule.
class LanguageTable
{
public:
    // A pack with fewer lines is never used.
    static constexpr int kMinimumLines = 670;
    // Packs are a few hundred short lines; anything beyond this is not a pack.
    static constexpr qint64 kMaximumPackBytes = 8 * 1024 * 1024;

    static QString italian() { return QStringLiteral("Italiano"); }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Exact, case-sensitive comparison with "Italiano".
    bool isItalian() const { return m_name == italian(); }

    const QStringList& lines() const { return m_lines; }
    int size() const { return static_cast<int>(m_lines.size()); }
    void clear() { m_lines.clear(); }

    // The Italian literal while the language is Italian, else line index of the table; an index
    // outside the table (lines 670 and 671 of a 670-line pack) also gives the Italian literal.
    QString text(int index, const QString& italianText) const;

    // A pack name is a bare file name of the program folder: not empty, not beginning with ":" (a Qt
    // resource), no folder separator, no "..", no control character, and representable in the options
    // file (Windows-1252).
    static bool isSafePackName(const QString& name);
    static QString packFileName(const QString& name) { return name + QStringLiteral(".pkg"); }
    static QString packErrorText(const QString& name);

    enum class Outcome {
        Unchanged, // fewer than 670 lines: Italian with an empty table, nothing is relabelled
        Relabel,   // the table holds a pack: relabel with the current language
        Failed,    // the pack could not be read: Italian with an empty table, error() to show
    };
    struct LoadResult
    {
        Outcome outcome;
        QString error;
    };

    // The loading half of ApplyLanguage: normalises "italiano", re-reads the pack of a language
    // other than Italian from programDir when the file exists (a missing file keeps the table as it
    // is), and falls back to Italian with an empty table when fewer than 670 lines are held. An
    // unsafe name falls back to Italian without touching the disk.
    LoadResult load(const QString& programDir);

private:
    QString m_name = italian();
    QStringList m_lines;
};

} // namespace tarvonel
