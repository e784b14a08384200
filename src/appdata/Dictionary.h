#pragma once

#include "card/KeyFile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvonel::dictionary {

// The three word lists of the program: dictionary 0 Italian, 1 English, 2 Latin.
constexpr int kDictionaryCount = 3;

// "Dizionari/Italiano", "Dizionari/Inglese", "Dizionari/Latino" below the program folder.
QString folderPath(const QString& programDir, int dictionary);
// "It", "Uk", "Lt".
QString filePrefix(int dictionary);

// The word file that holds the words beginning with `first`: the prefix, the letter in upper case and
// ".lxd". Only letters that Windows-1252 can hold have a file; anything else, which could also lead
// outside the folder, has none.
std::optional<QString> wordFileName(int dictionary, QChar first);
// The file to read: an existing file of that name in the dictionary's folder, matched by exact name
// first and then without regard to case; when there is none, the canonical name.
std::optional<QString> wordFilePath(const QString& programDir, int dictionary, QChar first);

// A word file is a few hundred kilobytes; anything beyond this is not one and is not read.
constexpr qint64 kMaximumWordFileBytes = 16 * 1024 * 1024;

// The words of a word file, one a line through the encoded stream, in file order; a missing file holds
// none. Nothing when the file cannot be read.
std::optional<QStringList> loadWords(const QString& path);
// Writes the words, CR LF after each, through the encoded stream and a save file: on failure the old file
// is left as it was and the result is false.
[[nodiscard]] bool saveWords(const QString& path, const QStringList& words);

// The list order of the dictionary tab: without regard to case, ties by code.
bool wordLess(const QString& a, const QString& b);
void sortWords(QStringList& words);
void insertSorted(QStringList& words, const QString& word);

// The word files of "A" to "Z" as the key file draws its chaff words from them.
WordFileReader wordFileReader(const QString& programDir);

// The dictionaries tab: the list of the word file of the typed word's first character (`ListBox1`)
// and the result of the last search (`Lab_diz`).
class DictionaryLookup
{
public:
    explicit DictionaryLookup(QString programDir) : m_programDir(std::move(programDir)) {}

    enum class AddResult {
        Added,
        AlreadyPresent, // the word is in the list: nothing is stored
        Refused,        // empty, or its first character is not a letter
        Failed,         // the word file could not be written
    };

    // `EdRicChange`: keeps the word and reads the word file of its first character.
    void setWord(int dictionary, const QString& word);
    // `SbRicClick`: whether the word is in the list, exactly.
    bool search();
    // `SbAgClick`: looks the word up again and, when it is missing, adds it in its sorted place and
    // writes the word file.
    AddResult add();

    const QString& word() const { return m_word; }
    int dictionary() const { return m_dictionary; }
    const QStringList& words() const { return ListBox1; }
    bool found() const { return Lab_diz; }

private:
    QString m_programDir;
    int m_dictionary = -1;
    QString m_word;
    QStringList ListBox1;
    bool m_listRead = false;
    bool Lab_diz = false;
};

} // namespace tarvonel::dictionary
