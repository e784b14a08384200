#pragma once

#include "appdata/OptionsFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;

namespace tarvonel {

// The recent cards: options lines 101 to 117 and the fifteen items of the "recent files" submenu
// they fill, without any window. Lines 101 to 115 are slots, each "Reserved" or a two-digit use
// count, a blank and a card file's full path; line 116 is "00 " and the path of the card opened or
// first saved last; line 117 counts opens and first saves since the last ageing ("01
// TarvonelRecentListCount").
//
// The menu lists the cards whose files exist, each once: the last card first, then the others by
// use count, highest first. Every routine saves the options file where its steps say so and
// returns false, with ErrorString() set, when it could not do its work or the save failed.
class RecentCards
{
public:
    static constexpr int kSlotCount = 15;
    static constexpr int kFirstSlotLine = 101;
    static constexpr int kLastSlotLine = kFirstSlotLine + kSlotCount - 1;
    static constexpr int kLastCardLine = 116;
    static constexpr int kCounterLine = 117;
    // A use count rises no further than this.
    static constexpr int kMaximumUseCount = 10;
    // Once the counter reaches this, the next ageing keeps only the most used cards.
    static constexpr int kAgeingCount = 15;
    static constexpr int kKeptByAgeing = 5;

    static QString Reserved() { return QStringLiteral("Reserved"); }
    static QString CounterLine(int count);
    // The objectNames of the recent-card actions `Uno` to `Quindici`, item 0 to item 14.
    static const std::array<const char*, kSlotCount>& ActionNames();

    // Whether a card file exists at path: an absolute path of a regular file.
    using FileCheck = std::function<bool(const QString& path)>;
    static bool CardFileExists(const QString& path);

    struct Item
    {
        QString path; // the caption: the card's full path
        bool visible = false;
    };

    explicit RecentCards(OptionsFile& options, FileCheck exists = &RecentCards::CardFileExists);

    // Rebuilds the items from the slots. With no listed file left, the items stay as they were.
    bool BuildRecentMenu();
    // Drops the slots of missing files, sorts the others by use count and, once the counter has
    // reached 15, keeps the five most used with count 01; saves the options file.
    bool AgeRecentList();
    // After the card at path was written to a new file: lists it once, makes it the last card,
    // counts up, saves, rebuilds and hides its item. An empty path changes nothing.
    bool AddRecentCard(const QString& path);
    // After the card at path was opened: raises its use count or lists it, rebuilds (the card
    // opened before still first), makes it the last card, counts up, saves and hides its item.
    bool CountRecentCardOpen(const QString& path);

    const std::array<Item, kSlotCount>& Items() const { return m_items; }
    // The paths of the visible items, in menu order.
    QStringList VisiblePaths() const;

    // The working lists of the last build or ageing.
    const QStringList& List_recent() const { return m_recent; }
    const QStringList& List_primo() const { return m_primo; }
    const QString& Lab_primo() const { return m_primoPath; }

    QString ErrorString() const { return m_error; }

private:
    bool HasLines();
    QStringList SlotLines() const;
    // Puts the path into the slots: not when a slot lists it already (in any letter case), else
    // in the first "Reserved" slot or slot of a missing file, else over a slot that repeats an
    // earlier one, else over the least used slot.
    void PlaceNewCard(QStringList& lines, const QString& path) const;
    void WriteLines(int first, const QStringList& lines);
    bool Save();
    void HideItem(const QString& path);
    bool Fail(const QString& error);

    OptionsFile& m_options;
    FileCheck m_exists;
    std::array<Item, kSlotCount> m_items;
    int m_shown = 0;
    QStringList m_recent;
    QStringList m_primo;
    QString m_primoPath;
    QString m_error;
};

// Shows the items on the recent-card actions found by objectName among actions: each caption with
// its "&" doubled, so that it shows as it stands, and the full path as the action's data.
void fillRecentMenu(const RecentCards& recent, const QList<QAction*>& actions);

} // namespace tarvonel
