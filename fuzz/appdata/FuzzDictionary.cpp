// Reads arbitrary bytes as a dictionary word file of the program folder, through the word list, the
// key file's reader of chaff words and the dictionaries tab. Besides crashes and sanitizer reports it
// stops when a file that can be read is refused, when the words are not the lines of the encoded
// stream, when the words written to a file read back to other words, when the tab's list is not the
// file's words in list order, or when a word added is not in the file afterwards, in order.
#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "appdata/Dictionary.h"
#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvonel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = fuzz::scratchFolder();
    const QString path = fuzz::writeScratchFile(QStringLiteral("Dizionari/Italiano/ItA.lxd"), data, size);
    const std::vector<std::string> stored =
        lines::split(TEncodedStream::Decode(std::string_view(reinterpret_cast<const char*>(data), size)));
    QStringList expected;
    for (const std::string& line : stored)
        expected << cp1252::toUnicode(line);

    require(dictionary::wordFilePath(folder, 0, u'a') == path, "the word file of A is the file written");
    const std::optional<QStringList> words = dictionary::loadWords(path);
    require(words.has_value(), "a word file that can be read is read");
    require(*words == expected, "the words are the lines of the encoded stream, in file order");
    require(dictionary::wordFileReader(folder)(0, 0) == stored, "the key file draws from the same lines");

    const QString copy = QDir(folder).filePath(QStringLiteral("Dizionari/Italiano/ItB.lxd"));
    require(dictionary::saveWords(copy, *words), "words read can be written");
    require(dictionary::loadWords(copy) == words, "words written read back the same");

    // A word of the file and a word that may not be in it, both filed under A.
    const QString word = QStringLiteral("A") + (expected.isEmpty() ? QString() : expected.front());
    dictionary::DictionaryLookup lookup(folder);
    lookup.setWord(0, word);
    require(lookup.words().size() == expected.size(), "the list holds every word of the file");
    require(std::is_sorted(lookup.words().begin(), lookup.words().end(), dictionary::wordLess),
            "the list is in list order");
    const bool present = expected.contains(word);
    require(lookup.search() == present, "a search finds exactly the words of the file");
    const dictionary::DictionaryLookup::AddResult added = lookup.add();
    if (present) {
        require(added == dictionary::DictionaryLookup::AddResult::AlreadyPresent, "a word present is not added");
        return 0;
    }
    require(added == dictionary::DictionaryLookup::AddResult::Added, "a missing word is added");
    const std::optional<QStringList> after = dictionary::loadWords(path);
    require(after && after->size() == expected.size() + 1 && after->contains(word), "the file holds the word added");
    require(std::is_sorted(after->begin(), after->end(), dictionary::wordLess), "the file is written in list order");
    return 0;
}
