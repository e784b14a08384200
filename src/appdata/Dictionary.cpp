/*
 * Finds, reads, sorts and rewrites the word files of the dictionaries, one file for each first
 * letter. The path functions turn a dictionary number and a letter into a file, and loadWords and
 * saveWords convert between its encoded lines and Unicode. DictionaryLookup keeps the typed word
 * and its sorted list together: setWord fills the list, search tests it, and add repeats both
 * before it writes. wordFileReader serves the same files as raw byte strings.
 */
#include "Dictionary.h"

#include "crypto/EncodedStream.h"
#include "platform/ByteIo.h"
#include "platform/Cp1252.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace tarvonel::dictionary {

namespace {

struct DictionaryNames
{
    const char* folder;
    const char* prefix;
};

constexpr std::array<DictionaryNames, kDictionaryCount> kNames{{
    {"Italiano", "It"},
    {"Inglese", "Uk"},
    {"Latino", "Lt"},
}};

bool validDictionary(int dictionary)
{
    return dictionary >= 0 && dictionary < kDictionaryCount;
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString folderPath(const QString& programDir, int dictionary)
{
    if (!validDictionary(dictionary))
        return {};
    return QDir(programDir).filePath(QStringLiteral("Dizionari/") + QLatin1String(kNames[dictionary].folder));
}

QString filePrefix(int dictionary)
{
    return validDictionary(dictionary) ? QLatin1String(kNames[dictionary].prefix) : QString();
}

std::optional<QString> wordFileName(int dictionary, QChar first)
{
    if (!validDictionary(dictionary) || !first.isLetter() || !cp1252::canEncode(first))
        return std::nullopt;
    // The capital can be longer than the letter: "ß" becomes "SS", which fails the size test, so
    // the name uses "ß" itself. An "a" in dictionary 0 gives "ItA.lxd".
    const QString letter = QString(first).toUpper();
    // A letter whose capital is not one character or not in Windows-1252 ("ß", "ÿ") keeps its own form.
    const QString name = (letter.size() == 1 && cp1252::canEncode(letter.at(0))) ? letter : QString(first);
    return filePrefix(dictionary) + name + QStringLiteral(".lxd");
}

std::optional<QString> wordFilePath(const QString& programDir, int dictionary, QChar first)
{
    const std::optional<QString> name = wordFileName(dictionary, first);
    if (!name)
        return std::nullopt;
    return findFileIgnoringCase(folderPath(programDir, dictionary), *name);
}

std::optional<QStringList> loadWords(const QString& path)
{
    const QFileInfo info(path);
    // A missing file counts as an empty list, not as a failure, which lets add() go on to write
    // the first word of a letter that has no file yet.
    if (!info.exists())
        return QStringList();
    if (!info.isFile() || info.size() > kMaximumWordFileBytes)
        return std::nullopt;
    try {
        QStringList words;
        for (const std::string& line : lines::loadEncoded(localPath(path)))
            words.append(cp1252::toUnicode(line));
        return words;
    } catch (const IoError&) {
        return std::nullopt;
    }
}

bool saveWords(const QString& path, const QStringList& words)
{
    std::vector<std::string> encoded;
    encoded.reserve(static_cast<std::size_t>(words.size()));
    for (const QString& word : words) {
        // Every word is checked and converted before the file is touched, so one unsuitable word
        // refuses the whole save. A line break inside a word would come back as two words on the
        // next read.
        std::optional<std::string> bytes = cp1252::fromUnicode(word);
        if (!bytes || bytes->find_first_of("\r\n") != std::string::npos)
            return false;
        encoded.push_back(std::move(*bytes));
    }
    try {
        lines::saveEncoded(localPath(path), encoded);
        return true;
    } catch (const IoError&) {
        return false;
    }
}

bool wordLess(const QString& a, const QString& b)
{
    const int folded = cp1252::compareWithoutCase(a, b);
    // The tie-break gives words that differ only in case a fixed order: "Casa" comes before
    // "casa", because "C" has the lower code. Only identical strings are left as equals.
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void sortWords(QStringList& words)
{
    std::stable_sort(words.begin(), words.end(), wordLess);
}

void insertSorted(QStringList& words, const QString& word)
{
    // The binary search needs a list already in wordLess order, so sortWords has to come first for
    // words in file order. An equal word goes after those already there.
    words.insert(std::upper_bound(words.begin(), words.end(), word, wordLess), word);
}

WordFileReader wordFileReader(const QString& programDir)
{
    // The folder is captured by copy, so the reader stays usable after the caller's string is
    // gone. An unreadable, oversized or missing file gives an empty list, and the caller cannot
    // tell these cases apart.
    return [programDir](int dictionary, int letter) -> std::vector<std::string> {
        if (letter < 0 || letter >= 26)
            return {};
        // Letters count from 0, so 2 stands for "C" and leads to "ItC.lxd" in dictionary 0.
        const std::optional<QString> path =
            wordFilePath(programDir, dictionary, QChar(static_cast<char16_t>(u'A' + letter)));
        if (!path || !QFileInfo(*path).isFile() || QFileInfo(*path).size() > kMaximumWordFileBytes)
            return {};
        try {
            return lines::loadEncoded(localPath(*path));
        } catch (const IoError&) {
            return {};
        }
    };
}

void DictionaryLookup::setWord(int dictionary, const QString& word)
{
    m_dictionary = dictionary;
    m_word = word;
    // The old list goes first, so that an early return cannot leave the words of another letter
    // beside the new word. m_listRead becomes true only after loadWords succeeds, which includes a
    // missing file.
    ListBox1.clear();
    m_listRead = false;
    if (word.isEmpty() || !validDictionary(dictionary))
        return;
    const std::optional<QString> path = wordFilePath(m_programDir, dictionary, word.at(0));
    if (!path)
        return;
    if (std::optional<QStringList> words = loadWords(*path)) {
        ListBox1 = std::move(*words);
        sortWords(ListBox1);
        m_listRead = true;
    }
}

bool DictionaryLookup::search()
{
    // The match is exact, so "Casa" is not found in a list that holds only "casa", and add() can
    // then store both.
    Lab_diz = !m_word.isEmpty() && ListBox1.contains(m_word);
    return Lab_diz;
}

DictionaryLookup::AddResult DictionaryLookup::add()
{
    if (m_word.isEmpty() || !validDictionary(m_dictionary))
        return AddResult::Refused;
    const std::optional<QString> path = wordFilePath(m_programDir, m_dictionary, m_word.at(0));
    if (!path)
        return AddResult::Refused;
    // The word as typed now is looked up, never the result of an earlier search.
    setWord(m_dictionary, m_word);
    if (search())
        return AddResult::AlreadyPresent;
    // A file that could not be read is never replaced by a list that lacks its words.
    if (!m_listRead)
        return AddResult::Failed;
    // The insertion works on a copy, so a failed save leaves ListBox1 without the new word, as the
    // file is. Since ListBox1 is sorted, the save also puts a file that was read in another order
    // into sorted order.
    QStringList words = ListBox1;
    insertSorted(words, m_word);
    if (!saveWords(*path, words))
        return AddResult::Failed;
    ListBox1 = std::move(words);
    Lab_diz = false;
    return AddResult::Added;
}

} // namespace tarvonel::dictionary
