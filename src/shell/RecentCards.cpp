#include "RecentCards.h"

#include "platform/Cp1252.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace tarvonel {

namespace {

// The path of a slot or last-card line begins at its 4th character.
QString pathOf(const QString& line)
{
    return line.mid(3);
}

bool isReserved(const QString& line)
{
    return line == RecentCards::Reserved();
}

// The use count of a slot: the number its first two characters form.
std::optional<int> useCount(const QString& line)
{
    const auto digit = [](QChar ch) { return ch >= u'0' && ch <= u'9'; };
    if (line.size() < 2 || !digit(line[0]) || !digit(line[1]))
        return std::nullopt;
    return (line[0].unicode() - u'0') * 10 + (line[1].unicode() - u'0');
}

// The counter of line 117: its leading number, which has more than two digits from 100 on.
std::optional<int> counterOf(const QString& line)
{
    int value = 0;
    qsizetype digits = 0;
    for (QChar ch : line) {
        if (ch < u'0' || ch > u'9')
            break;
        if (++digits > 9)
            return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

QString slotText(int count, const QString& path)
{
    return QStringLiteral("%1 %2").arg(count, 2, 10, QLatin1Char('0')).arg(path);
}

// A path the options file can hold on one line.
bool isStorable(const QString& path)
{
    return std::all_of(path.begin(), path.end(),
                       [](QChar ch) { return ch != u'\r' && ch != u'\n' && cp1252::canEncode(ch); });
}

// Highest count first, equal counts in their order; false when a count is not a number.
bool sortByCount(QStringList& entries)
{
    for (const QString& entry : entries) {
        if (!useCount(entry))
            return false;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return *useCount(a) > *useCount(b); });
    return true;
}

// The counter after one more open or first save; one that cannot be read starts again.
QString nextCounter(const QString& line)
{
    const std::optional<int> count = isReserved(line) ? std::nullopt : counterOf(line);
    return RecentCards::CounterLine(count ? *count + 1 : 1);
}

} // namespace

QString RecentCards::CounterLine(int count)
{
    return QStringLiteral("%1 TarvonelRecentListCount").arg(count, 2, 10, QLatin1Char('0'));
}

const std::array<const char*, RecentCards::kSlotCount>& RecentCards::ActionNames()
{
    static const std::array<const char*, kSlotCount> names{"Uno",    "Due",    "Tre",     "Quattro",     "Cinque",
                                                           "Sei",    "Sette",  "Otto",    "Nove",        "Dieci",
                                                           "Undici", "Dodici", "Tredici", "Quattordici", "Quindici"};
    return names;
}

// A relative path (the "erved" of a "Reserved" line among them) never names a card.
bool RecentCards::CardFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile();
}

RecentCards::RecentCards(OptionsFile& options, FileCheck exists) : m_options(options), m_exists(std::move(exists)) {}

QStringList RecentCards::VisiblePaths() const
{
    QStringList paths;
    for (const Item& item : m_items) {
        if (item.visible)
            paths.append(item.path);
    }
    return paths;
}

bool RecentCards::BuildRecentMenu()
{
    m_recent.clear();
    m_primo.clear();
    // Until items are shown again, an added or opened card hides none of those shown before.
    m_shown = 0;
    if (!HasLines())
        return false;
    QStringList compare;
    for (const QString& line : SlotLines()) {
        const QString path = pathOf(line);
        if (!isReserved(line) && m_exists(path) &&
            std::none_of(compare.begin(), compare.end(),
                         [&](const QString& seen) { return cp1252::equalWithoutCase(seen, path); })) {
            compare.append(path);
            m_recent.append(line);
        }
    }
    if (m_recent.isEmpty())
        return true;

    for (Item& item : m_items)
        item.visible = false;
    QString first;
    const QString last = m_options.line(kLastCardLine);
    if (!isReserved(last) && m_exists(pathOf(last))) {
        first = pathOf(last);
        m_primo.append(last);
        m_primoPath = first;
    }
    if (!sortByCount(m_recent))
        return Fail(QStringLiteral("A recent-card slot holds a use count that is not a number"));
    for (const QString& entry : std::as_const(m_recent)) {
        if (first.isNull() || pathOf(entry) != first)
            m_primo.append(entry);
    }
    // The last card may be one that ageing dropped from the slots: then the menu has one more card.
    m_shown = std::min(static_cast<int>(m_primo.size()), kSlotCount);
    for (int k = 0; k < m_shown; ++k)
        m_items[k] = {pathOf(m_primo[k]), true};
    return true;
}

bool RecentCards::AgeRecentList()
{
    if (!HasLines())
        return false;
    m_recent.clear();
    for (const QString& line : SlotLines()) {
        if (!isReserved(line) && m_exists(pathOf(line)))
            m_recent.append(line);
    }

    if (m_recent.isEmpty()) {
        WriteLines(kFirstSlotLine, QStringList(kCounterLine - kFirstSlotLine + 1, Reserved()));
        return Save();
    }
    if (!sortByCount(m_recent))
        return Fail(QStringLiteral("A recent-card slot holds a use count that is not a number"));
    const QString counter = m_options.line(kCounterLine);
    if (isReserved(counter))
        return Save();
    const std::optional<int> count = counterOf(counter);
    if (!count)
        return Fail(QStringLiteral("The recent-card counter is not a number"));

    QStringList lines;
    if (*count < kAgeingCount) {
        lines = m_recent;
        while (lines.size() < kSlotCount)
            lines.append(Reserved());
        const QString last = m_options.line(kLastCardLine);
        const bool lastListed = std::any_of(m_recent.begin(), m_recent.end(),
                                            [&](const QString& entry) { return pathOf(entry) == pathOf(last); });
        lines.append(lastListed ? last : m_recent.first());
        lines.append(counter);
    } else {
        for (const QString& entry : m_recent.mid(0, kKeptByAgeing))
            lines.append(slotText(1, pathOf(entry)));
        while (lines.size() < kSlotCount)
            lines.append(Reserved());
        lines.append(m_options.line(kLastCardLine));
        lines.append(CounterLine(1));
    }
    WriteLines(kFirstSlotLine, lines);
    return Save();
}

bool RecentCards::AddRecentCard(const QString& path)
{
    if (path.isEmpty())
        return true;
    if (!HasLines())
        return false;
    if (!isStorable(path))
        return Fail(QStringLiteral("The options file cannot hold the card path ") + path);

    QStringList lines = SlotLines();
    PlaceNewCard(lines, path);
    lines.append(QStringLiteral("00 ") + path);
    lines.append(nextCounter(m_options.line(kCounterLine)));
    WriteLines(kFirstSlotLine, lines);
    const bool saved = Save();
    const QString error = m_error;
    BuildRecentMenu();
    HideItem(path);
    m_error = error;
    return saved;
}

bool RecentCards::CountRecentCardOpen(const QString& path)
{
    if (path.isEmpty())
        return true;
    if (!HasLines())
        return false;
    if (!isStorable(path))
        return Fail(QStringLiteral("The options file cannot hold the card path ") + path);

    QStringList lines = SlotLines();
    bool listed = false;
    for (QString& line : lines) {
        if (isReserved(line) || pathOf(line) != path)
            continue;
        listed = true;
        // A count that is not a number (a hand-edited file) starts again.
        const int count = useCount(line).value_or(0) + 1;
        if (count <= kMaximumUseCount)
            line = slotText(count, path);
    }
    if (!listed)
        PlaceNewCard(lines, path);
    WriteLines(kFirstSlotLine, lines);

    // The menu is built while line 116 still names the card opened before, which comes first. A
    // build that stops at a damaged slot leaves the menu empty, and the open is still recorded.
    BuildRecentMenu();
    m_error.clear();
    WriteLines(kLastCardLine, {QStringLiteral("00 ") + path, nextCounter(m_options.line(kCounterLine))});
    const bool saved = Save();
    HideItem(path);
    return saved;
}

bool RecentCards::HasLines()
{
    m_error.clear();
    if (m_options.lineCount() <= kCounterLine)
        return Fail(QStringLiteral("The options lines of the recent cards are not loaded"));
    return true;
}

QStringList RecentCards::SlotLines() const
{
    return m_options.lines().mid(kFirstSlotLine, kSlotCount);
}

void RecentCards::PlaceNewCard(QStringList& lines, const QString& path) const
{
    for (const QString& line : std::as_const(lines)) {
        if (!isReserved(line) && cp1252::equalWithoutCase(pathOf(line), path))
            return;
    }
    const QString entry = slotText(1, path);
    for (QString& line : lines) {
        if (isReserved(line) || !m_exists(pathOf(line))) {
            line = entry;
            return;
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (cp1252::equalWithoutCase(pathOf(lines[i]), pathOf(lines[j]))) {
                lines[i] = entry;
                return;
            }
        }
    }
    // Every slot holds a different live card: the least used gives way, among equals the one the
    // count order puts last. A count that is not a number counts as none.
    qsizetype least = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (useCount(lines[i]).value_or(0) <= useCount(lines[least]).value_or(0))
            least = i;
    }
    lines[least] = entry;
}

// Lines read from the file, and paths checked by isStorable(), always fit.
void RecentCards::WriteLines(int first, const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool replaced = m_options.replaceLine(first + static_cast<int>(i), lines[i]);
        Q_ASSERT(replaced);
        Q_UNUSED(replaced);
    }
}

bool RecentCards::Save()
{
    if (!m_options.save())
        return Fail(m_options.errorString());
    return true;
}

void RecentCards::HideItem(const QString& path)
{
    for (int k = 0; k < m_shown; ++k)
        m_items[k].visible = m_items[k].path != path;
}

bool RecentCards::Fail(const QString& error)
{
    m_error = error;
    return false;
}

void fillRecentMenu(const RecentCards& recent, const QList<QAction*>& actions)
{
    const auto& names = RecentCards::ActionNames();
    for (QAction* action : actions) {
        if (!action)
            continue;
        const auto found = std::find_if(names.begin(), names.end(), [action](const char* name) {
            return action->objectName() == QLatin1String(name);
        });
        if (found == names.end())
            continue;
        const RecentCards::Item& item = recent.Items()[static_cast<std::size_t>(found - names.begin())];
        QString caption = item.path;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        action->setText(caption);
        action->setData(item.path);
        action->setVisible(item.visible);
    }
}

} // namespace tarvonel
