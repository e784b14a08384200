#pragma once

#include "card/CardData.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvonel::test {

// The tree Root(0) > A(1) > A1(2), Root > B(3), with icons 97, 10, 11, 12 and one record in each
// group, in that order; the records are told apart by their DATA "r-Root", "r-A", "r-A1", "r-B".
inline CardData groupFixture()
{
    CardData card;
    card.Tw2 = {
        {0, QStringLiteral("Root")}, {1, QStringLiteral("A")}, {2, QStringLiteral("A1")}, {1, QStringLiteral("B")}};
    card.ListBox11 = {97, 10, 11, 12};
    for (int group = 0; group < card.GroupCount(); ++group) {
        TPasswordRecord record;
        const QString name = card.Tw2[static_cast<std::size_t>(group)].text;
        record.IDENTIFICATIVO = QStringLiteral("id ") + name;
        record.URL = QStringLiteral("------");
        record.USER_NAME = QStringLiteral("user-") + name;
        record.PASSWORD = "cipher-" + name.toStdString();
        record.PAROLA = QStringLiteral("word");
        record.ABX = group;
        record.GRUPPI = name;
        record.DATA = QStringLiteral("r-") + name;
        card.AppendRecord(record);
    }
    card.selectedGroup = 0;
    return card;
}

inline const QStringList& fixtureRecords()
{
    static const QStringList keys = {QStringLiteral("r-Root"), QStringLiteral("r-A"), QStringLiteral("r-A1"),
                                     QStringLiteral("r-B")};
    return keys;
}

// The tree as "depth:name" lines in pre-order.
inline QStringList treeLines(const CardData& card)
{
    QStringList lines;
    for (const GroupNode& node : card.Tw2)
        lines << QString::number(node.depth) + QLatin1Char(':') + node.text;
    return lines;
}

inline QList<int> iconList(const CardData& card)
{
    return QList<int>(card.ListBox11.begin(), card.ListBox11.end());
}

inline QList<int> listIndex(const CardData& card)
{
    return QList<int>(card.ListIndex.begin(), card.ListIndex.end());
}

// The ABX of each fixture record by its key, -1 for a record no longer in the card.
inline QList<int> fixtureAbx(const CardData& card)
{
    QList<int> abx;
    for (const QString& key : fixtureRecords()) {
        int value = -1;
        for (const TPasswordRecord& record : card.Lv_pas1) {
            if (record.DATA == key)
                value = record.ABX;
        }
        abx << value;
    }
    return abx;
}

inline QList<int> recordAbx(const CardData& card)
{
    QList<int> abx;
    for (const TPasswordRecord& record : card.Lv_pas1)
        abx << record.ABX;
    return abx;
}

// Everything a group operation may touch, one line a thing, for whole-card comparisons.
inline QStringList snapshot(const CardData& card)
{
    QStringList lines = treeLines(card);
    for (int icon : card.ListBox11)
        lines << QStringLiteral("icon ") + QString::number(icon);
    for (const TPasswordRecord& record : card.Lv_pas1) {
        QStringList columns;
        for (int c = 0; c < kColumnCount; ++c)
            columns << record.Value(static_cast<Column>(c));
        lines << QStringLiteral("record ") + columns.join(QLatin1Char('|'));
    }
    for (int abx : card.ListIndex)
        lines << QStringLiteral("index ") + QString::number(abx);
    for (int row : card.Lv_pas)
        lines << QStringLiteral("row ") + QString::number(row);
    lines << QStringLiteral("selected ") + QString::number(card.selectedGroup);
    lines << QStringLiteral("search ") + (card.searchResultNode ? card.searchResultNode->text : QStringLiteral("-"));
    return lines;
}

} // namespace tarvonel::test
