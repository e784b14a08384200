#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarvonel {

class LanguageTable;
class RandomSource;

// The personal alphabet gives each of A..Z, a..z and 0..9 a substitute. Its lines (CardData::Listalfa)
// are in that order, each the plain character followed by its substitute, or the plain character alone
// while the substitute is empty. The 62 cells below hold the substitutes in the same order; a cell holds
// one character or nothing.
inline constexpr int kAlphabetCells = 62;
inline constexpr int kAlphabetLetters = 26;
inline constexpr int kAlphabetDigits = 10;
using AlphabetCells = std::array<QString, kAlphabetCells>;

// The plain character of a cell: "A".."Z" for 0..25, "a".."z" for 26..51, "0".."9" for 52..61.
QChar alphabetPlainCharacter(int cell);

// The substitute pool: one empty entry, the characters 0x21..0x7E, then 0xA1..0xFE (Windows-1252 and
// Latin-1 agree there); 189 entries, all different. The pool grid shows entry 9 * column + row.
inline constexpr int kPoolColumns = 21;
inline constexpr int kPoolRows = 9;
const QStringList& substitutePool();

// The soft hyphen (0xAD) is a pool character like any other, but a font draws it as nothing. Grids,
// preview and report show it as this mark instead, which is no pool character.
inline constexpr char16_t kSoftHyphen = 0x00AD;
inline constexpr char16_t kSoftHyphenMark = 0x229F; // SQUARED MINUS
// A text as a grid, preview or report shows it.
QString shownSubstitutes(QString text);

// The cells of alphabet lines: each cell takes the last character of its line, so a line holding only its
// plain character shows that character; a missing line leaves the cell empty.
AlphabetCells cellsOfAlphabet(const QStringList& lines);
// The 62 lines of the cells: the plain character followed by its cell.
QStringList alphabetOfCells(const AlphabetCells& cells);
// The test preview's list: the lines of the cells and then a line of two blanks, so that a blank of
// the test text shows as a blank.
QStringList previewListOf(const AlphabetCells& cells);
// The preview of a test text: for each character, every preview line beginning with it (case-sensitive)
// adds its second character; a character without a line adds nothing.
QString previewText(const QString& test, const QStringList& previewList);

// A new alphabet by random draws from the pool: 62 non-empty substitutes, all different. Each cell draws
// a pool column and a row (upper-case then lower-case cell of each letter, then the digits); a value drawn
// more than once is dropped from every cell that holds it and each emptied cell takes the entry of the
// pool without the drawn values at its fixed position (63 + cell). The source's failure goes on.
AlphabetCells generateAlphabet(RandomSource& random);

// Whether lines are a whole alphabet: 62 lines in order, each its plain character and a substitute.
bool isCompleteAlphabet(const QStringList& lines);

// What closing the window does with the cells. Nothing when A's cell is empty; otherwise the lines of the
// cells replace `listalfa`, and `changed` tells whether they differ from `stored`, the alphabet as last
// loaded or saved with the card (texts compared whole).
struct AlphabetWriteBack
{
    bool written = false;
    bool changed = false;
};
AlphabetWriteBack writeBackAlphabet(const AlphabetCells& cells, QStringList& listalfa, const QStringList& stored);

// The two rules of protected printing, each comparing a character with the first character of every
// alphabet line in turn (case-sensitive); a substitute is never looked up again.
enum class SubstitutionRule {
    // Each character that begins lines becomes what those lines hold after it; any other character goes.
    Dropping,
    // Each character stays unless it begins lines, when it becomes what those lines hold after it.
    Keeping,
};
// A line holding only its plain character removes that character under both rules.
QString substituteWithAlphabet(const QString& text, const QStringList& alphabet, SubstitutionRule rule);

// The content of the alphabet's matrix report, in the current language.
struct AlphabetReport
{
    struct Row
    {
        QString plain;
        QString substitute; // as shown: see shownSubstitutes
    };
    struct Section
    {
        QString caption;
        std::vector<Row> rows;
    };
    QString title;                   // the preview's title
    QString heading;                 // "MATRICE ALFABETO PERSONALE"
    QString printed;                 // "STAMPATO IL " and the time of the print
    std::array<Section, 3> sections; // upper-case letters, lower-case letters, digits
};
AlphabetReport buildAlphabetReport(const AlphabetCells& cells, const LanguageTable& language,
                                   const QDateTime& printedAt);

} // namespace tarvonel
