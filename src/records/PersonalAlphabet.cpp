/*
 * Maps the 62 plain characters A-Z, a-z and 0-9 to substitutes, held either as cells, where
 * position gives the plain character, or as text lines of plain character plus substitute. Random
 * generation fills the cells, and conversion to lines serves storage, preview and text
 * substitution. The cell order ties it together: conversion, completeness check and report
 * sections all rely on it.
 */
#include "PersonalAlphabet.h"

#include "platform/RandomSource.h"
#include "appdata/LanguageTable.h"

namespace tarvonel {

namespace {

constexpr int kFirstLower = kAlphabetLetters;
constexpr int kFirstDigit = 2 * kAlphabetLetters;

// The empty entry takes index 0, so 0x21 sits at 1, 0x7E at 94, 0xA1 at 95 and 0xFE at 188: 189
// entries. The gap between the ranges leaves out control characters and the no-break space.
QStringList makePool()
{
    QStringList pool{QString()};
    for (char16_t code = 0x21; code <= 0x7E; ++code)
        pool.append(QString(QChar(code)));
    for (char16_t code = 0xA1; code <= 0xFE; ++code)
        pool.append(QString(QChar(code)));
    return pool;
}

QString drawFromPool(RandomSource& random)
{
    const auto column = static_cast<int>(random.uniform(kPoolColumns));
    const auto row = static_cast<int>(random.uniform(kPoolRows));
    // Column 0 with row 0 yields the empty entry, which generateAlphabet later replaces.
    return substitutePool().at(kPoolRows * column + row);
}

} // namespace

// Expects 0 to 61 and does not check it: 27 gives 'b', 61 gives '9'.
QChar alphabetPlainCharacter(int cell)
{
    if (cell < kFirstLower)
        return QChar(u'A' + cell);
    if (cell < kFirstDigit)
        return QChar(u'a' + (cell - kFirstLower));
    return QChar(u'0' + (cell - kFirstDigit));
}

const QStringList& substitutePool()
{
    static const QStringList pool = makePool();
    return pool;
}

// For display only; the cells keep the real soft hyphen, which is normally invisible.
QString shownSubstitutes(QString text)
{
    text.replace(QChar(kSoftHyphen), QChar(kSoftHyphenMark));
    return text;
}

AlphabetCells cellsOfAlphabet(const QStringList& lines)
{
    AlphabetCells cells;
    // Position alone picks the cell; surplus lines are ignored and missing ones leave their cells
    // empty.
    for (int i = 0; i < kAlphabetCells && i < lines.size(); ++i)
        cells[static_cast<std::size_t>(i)] = lines.at(i).right(1);
    return cells;
}

QStringList alphabetOfCells(const AlphabetCells& cells)
{
    QStringList lines;
    lines.reserve(kAlphabetCells);
    for (int i = 0; i < kAlphabetCells; ++i)
        lines.append(alphabetPlainCharacter(i) + cells[static_cast<std::size_t>(i)]);
    return lines;
}

QStringList previewListOf(const AlphabetCells& cells)
{
    QStringList list = alphabetOfCells(cells);
    // Maps a space to itself, because previewText drops characters that have no line.
    list.append(QStringLiteral("  "));
    return list;
}

QString previewText(const QString& test, const QStringList& previewList)
{
    QString preview;
    for (const QChar ch : test) {
        for (const QString& line : previewList) {
            if (!line.isEmpty() && line.at(0) == ch)
                preview += line.mid(1, 1);
        }
    }
    return preview;
}

AlphabetCells generateAlphabet(RandomSource& random)
{
    AlphabetCells cells;
    QStringList drawn;
    drawn.reserve(kAlphabetCells);
    for (int letter = 0; letter < kAlphabetLetters; ++letter) {
        for (const int cell : {letter, kFirstLower + letter}) {
            cells[static_cast<std::size_t>(cell)] = drawFromPool(random);
            drawn.append(cells[static_cast<std::size_t>(cell)]);
        }
    }
    for (int cell = kFirstDigit; cell < kAlphabetCells; ++cell) {
        cells[static_cast<std::size_t>(cell)] = drawFromPool(random);
        drawn.append(cells[static_cast<std::size_t>(cell)]);
    }

    // A value drawn twice goes from every cell that holds it, the first as well.
    for (QString& cell : cells) {
        // Counting in the drawn list, not in the cells, keeps the result right while cells are
        // being cleared.
        if (drawn.count(cell) > 1)
            cell.clear();
    }
    QStringList remaining;
    for (const QString& entry : substitutePool()) {
        if (!drawn.contains(entry))
            remaining.append(entry);
    }
    // At least 189 - 62 = 127 entries remain, and the highest position used is 62 + 62.
    int counter = kAlphabetCells;
    for (QString& cell : cells) {
        // Advances for filled cells too, so each cell has its own position, 63 for the first and
        // 124 for the last, and no replacement repeats. Index 0, where an undrawn empty entry
        // would stand, is never reached.
        ++counter;
        if (cell.isEmpty())
            cell = remaining.at(counter);
    }
    return cells;
}

// A line without a substitute has length 1 and fails, as does a line out of order.
bool isCompleteAlphabet(const QStringList& lines)
{
    if (lines.size() != kAlphabetCells)
        return false;
    for (int i = 0; i < kAlphabetCells; ++i) {
        const QString& line = lines.at(i);
        if (line.size() != 2 || line.at(0) != alphabetPlainCharacter(i))
            return false;
    }
    return true;
}

// An empty first cell means nothing to write, and listalfa stays untouched. Since listalfa is
// assigned before the comparison, stored must be a separate list, or changed would always be
// false.
AlphabetWriteBack writeBackAlphabet(const AlphabetCells& cells, QStringList& listalfa, const QStringList& stored)
{
    AlphabetWriteBack result;
    if (cells.front().isEmpty())
        return result;
    listalfa = alphabetOfCells(cells);
    result.written = true;
    result.changed = listalfa.join(QLatin1Char('\n')) != stored.join(QLatin1Char('\n'));
    return result;
}

QString substituteWithAlphabet(const QString& text, const QStringList& alphabet, SubstitutionRule rule)
{
    QString result;
    for (const QChar ch : text) {
        if (rule == SubstitutionRule::Keeping)
            result += ch;
        for (const QString& line : alphabet) {
            if (line.isEmpty() || line.at(0) != ch)
                continue;
            // Takes back the character added above, so a match replaces it. With the line "ax",
            // "a-" becomes "x-" under Keeping and "x" otherwise.
            if (rule == SubstitutionRule::Keeping)
                result.chop(1);
            result += line.mid(1, 2);
        }
    }
    return result;
}

AlphabetReport buildAlphabetReport(const AlphabetCells& cells, const LanguageTable& language,
                                   const QDateTime& printedAt)
{
    AlphabetReport report;
    report.title = language.text(653, QStringLiteral("Anteprima sostituzione caratteri"));
    report.heading = language.text(647, QStringLiteral("MATRICE ALFABETO PERSONALE"));
    const QString when = printedAt.toString(QStringLiteral("dd/MM/yyyy hh.mm"));
    report.printed = language.isItalian() ? QStringLiteral("STAMPATO IL ") + when
                                          : language.text(648, QString()) + QLatin1Char(' ') + when;
    report.sections[0].caption = language.text(649, QStringLiteral("Lettere maiuscole"));
    report.sections[1].caption = language.text(650, QStringLiteral("Lettere minuscole"));
    report.sections[2].caption = language.text(273, QStringLiteral("Numeri"));
    for (int i = 0; i < kAlphabetCells; ++i) {
        // Cells 0-25 go to section 0, 26-51 to section 1 and 52-61 to section 2.
        const int section = i < kFirstLower ? 0 : i < kFirstDigit ? 1 : 2;
        report.sections[static_cast<std::size_t>(section)].rows.push_back(
            {QString(alphabetPlainCharacter(i)), shownSubstitutes(cells[static_cast<std::size_t>(i)])});
    }
    return report;
}

} // namespace tarvonel
