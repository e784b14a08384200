/*
 * Builds the cards, password records and file bodies that the card tests start from, and turns
 * cards and key stores into lists of text lines that can be compared. sampleCard fills a card
 * through makeRecord and personalAlphabet, so its passwords are encrypted under the record key of
 * the store passed in, and that store must already have one. storedContent lists what should
 * survive writing and reading, and programState adds state that is held in memory beside it.
 */
#pragma once

#include "card/CardCodec.h"
#include "card/CardData.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tarvonel::test {

// A record as the record editor makes it; the password is encrypted under the store's record key.
inline TPasswordRecord makeRecord(const KeyStore& keys, int group, const QString& identifier,
                                  const QString& plainPassword, int serial = 0)
{
    // The serial keeps records apart: 2 gives an address ending in /2, user2, the time 10.20.02
    // and icon 2. For serials from 0 up, the remainders keep the seconds within 0 to 59 and the
    // icon within 0 to 97.
    TPasswordRecord record;
    record.IDENTIFICATIVO = identifier;
    record.URL = QStringLiteral("https://example.org/") + QString::number(serial);
    record.USER_NAME = QStringLiteral("user") + QString::number(serial);
    // value() demands a result, so plainPassword has to be text that Windows-1252 can encode.
    record.PASSWORD = keys.EncryptWithRecordKey(cp1252::fromUnicode(plainPassword).value());
    record.PAROLA = QStringLiteral("parola");
    record.ABX = group;
    record.GRUPPI = QStringLiteral("Gruppo ") + QString::number(group);
    record.DATA = QStringLiteral("01/02/24 10.20.%1").arg(serial % 60, 2, 10, QLatin1Char('0'));
    record.VALUT = QStringLiteral("87");
    record.IMG = serial % 98;
    record.MEMOR = QStringLiteral("MEDIA");
    record.DIZIO = QStringLiteral("Tutti i dizionari");
    record.CHR = QStringLiteral("12");
    record.N_DIZIO = QStringLiteral("4");
    return record;
}

// Pairs each of the 62 characters with its mirror from the other end: the first line is "a9", the
// last "9a".
inline QStringList personalAlphabet()
{
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QStringList lines;
    for (qsizetype i = 0; i < letters.size(); ++i)
        lines.append(QString(letters.at(i)) + letters.at(letters.size() - 1 - i));
    return lines;
}

// The default groups with a few records and a personal alphabet.
inline CardData sampleCard(const KeyStore& keys)
{
    CardData card;
    card.SetDefaultGroups();
    card.AppendRecord(makeRecord(keys, 1, QStringLiteral("Posta"), QStringLiteral("pw one"), 1));
    card.AppendRecord(makeRecord(keys, 10, QStringLiteral("Conto"), QStringLiteral("pw two"), 2));
    card.AppendRecord(makeRecord(keys, 10, QStringLiteral("Carta"), QStringLiteral("pw three"), 3));
    card.Listalfa = personalAlphabet();
    return card;
}

// Everything of a card that its file holds, one line per item, so that a comparison shows the
// first difference by name.
inline QStringList storedContent(const CardData& card)
{
    // Where a line holds free text, that text is put in last, since a %1 inside it would otherwise
    // be taken as a place marker by the next arg call. The brackets make blanks at either end
    // visible.
    QStringList out;
    for (std::size_t i = 0; i < card.Tw2.size(); ++i)
        out << QStringLiteral("node %1 depth %2 [%3]").arg(i).arg(card.Tw2[i].depth).arg(card.Tw2[i].text);
    for (std::size_t i = 0; i < card.ListBox11.size(); ++i)
        out << QStringLiteral("icon %1 = %2").arg(i).arg(card.ListBox11[i]);
    for (std::size_t i = 0; i < card.Lv_pas1.size(); ++i) {
        for (int column = 0; column < kColumnCount; ++column)
            out << QStringLiteral("record %1 column %2 [%3]")
                       .arg(i)
                       .arg(column)
                       .arg(card.Lv_pas1[i].Value(static_cast<Column>(column)));
    }
    for (std::size_t i = 0; i < card.ListIndex.size(); ++i)
        out << QStringLiteral("ListIndex %1 = %2").arg(i).arg(card.ListIndex[i]);
    for (qsizetype i = 0; i < card.Listalfa.size(); ++i)
        out << QStringLiteral("alphabet %1 [%2]").arg(i).arg(card.Listalfa.at(i));
    return out;
}

// The program's state that opening a card may change: the card, the temporary password list and
// the keys.
inline QStringList programState(const CardData& card, const KeyStore& keys)
{
    QStringList out = storedContent(card);
    // Both texts go in with one arg call, so a %2 inside a path is left alone.
    for (const TemporaryPassword& row : card.Lv_list)
        out << QStringLiteral("temporary %1 %2").arg(row.path, QString::fromStdString(row.password));
    out << QStringLiteral("record key %1").arg(QString::fromStdString(keys.RecordKey()));
    out << QStringLiteral("master key %1").arg(QString::fromStdString(keys.MasterKey()));
    out << QStringLiteral("selected group %1").arg(card.selectedGroup);
    return out;
}

// Ends each line with CR LF, the last one too, because ParseCardBody refuses a body without it.
inline std::string bodyText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace tarvonel::test
