#include "Search.h"

#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "platform/SecureString.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"

#include <exception>

namespace tarvonel {

namespace {

// The search's own case rule: A to Z only, not the card-wide rule of cp1252::foldCase.
char16_t foldAToZ(char16_t ch)
{
    // "Q" becomes "q", but an accented capital stays as it is and so does not match its small
    // letter.
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

// Compares the text at each possible start in turn. Characters are read through fieldAt, so one
// loop serves both UTF-16 fields and single-byte ones.
template <typename CharAt> bool findRun(qsizetype fieldSize, CharAt fieldAt, QStringView text, FindCase mode)
{
    const qsizetype length = text.size();
    // Without the zero test an empty text would match at start 0, since k equals length at once.
    if (length == 0 || fieldSize < length)
        return false;
    // A field of 5 characters and a text of 3 give the starts 0, 1 and 2; the bound keeps start +
    // k inside the field.
    for (qsizetype start = 0; start + length <= fieldSize; ++start) {
        qsizetype k = 0;
        for (; k < length; ++k) {
            char16_t a = fieldAt(start + k);
            char16_t b = text[k].unicode();
            if (mode == FindCase::Ignore) {
                a = foldAToZ(a);
                b = foldAToZ(b);
            }
            if (a != b)
                break;
        }
        if (k == length)
            return true;
    }
    return false;
}

bool recordMatches(const TPasswordRecord& record, const KeyStore& keys, const SearchQuery& query)
{
    const SearchFields& f = query.fields;
    const auto test = [&query](const QString& field) { return FindInField(field, query.text, query.mode); };
    // The plain fields are tested first, so a hit here spares the decryption of the password.
    if ((f.IDENTIFICATIVO && test(record.IDENTIFICATIVO)) || (f.URL && test(record.URL)) ||
        (f.USER_NAME && test(record.USER_NAME)))
        return true;
    if (f.PASSWORD) {
        // The decrypted password stays in the SecureString, gone at the end of this block, and is
        // searched through a view without making a QString of it.
        const SecureString plain = keys.DecryptWithRecordKey(record.PASSWORD);
        if (FindInField(plain.view(), query.text, query.mode))
            return true;
    }
    if (f.DATA && test(record.DATA))
        return true;
    // The group name counts only for the whole card. Within one group the records share that name,
    // so it would match all of them or none.
    return f.GRUPPI && query.scope == SearchScope::WholeCard && test(record.GRUPPI);
}

} // namespace

bool FindInField(QStringView field, QStringView text, FindCase mode)
{
    return findRun(
        field.size(), [field](qsizetype i) { return field[i].unicode(); }, text, mode);
}

bool FindInField(std::string_view field, QStringView text, FindCase mode)
{
    return findRun(
        static_cast<qsizetype>(field.size()),
        [field](qsizetype i) {
            // Each byte is turned into its Unicode character before comparing, so byte 0x80
            // matches a typed euro sign. The cast to unsigned char keeps bytes above 0x7F from
            // turning negative where char is signed.
            return cp1252::toUnicode(static_cast<unsigned char>(field[static_cast<std::size_t>(i)])).unicode();
        },
        text, mode);
}

SearchQuery SearchQuery::quick(const QString& text)
{
    SearchQuery query;
    query.text = text;
    query.mode = FindCase::Ignore;
    query.scope = SearchScope::WholeCard;
    query.fields.IDENTIFICATIVO = query.fields.URL = query.fields.USER_NAME = true;
    query.fields.PASSWORD = query.fields.DATA = true;
    return query;
}

int SearchedGroup(const CardData& card)
{
    // With 4 groups, a selectedGroup of 2 is used as it is, while -1 or 4 falls back to Lab_start.
    // That value is not checked here; FindRecords checks the range.
    return card.selectedGroup >= 0 && card.selectedGroup < card.GroupCount() ? card.selectedGroup : card.Lab_start;
}

// Returns the positions of the matching records in ascending order. An empty vector means no match
// or nothing to search for; nullopt means that an exception stopped the search. The group is read
// only for ThisGroup, so the quick search can pass -1.
std::optional<std::vector<int>> FindRecords(const CardData& card, const KeyStore& keys, const SearchQuery& query,
                                            int group)
{
    std::vector<int> hits;
    if (query.text.isEmpty() || query.scope == SearchScope::None)
        return hits;
    QString groupName;
    if (query.scope == SearchScope::ThisGroup) {
        // A group that does not exist counts as no hit, not as a failure.
        if (group < 0 || group >= card.GroupCount())
            return hits;
        groupName = card.Tw2[static_cast<std::size_t>(group)].text;
    }
    try {
        for (std::size_t i = 0; i < card.Lv_pas1.size(); ++i) {
            const TPasswordRecord& record = card.Lv_pas1[i];
            // By the group's caption, as the scope says: an equally named group elsewhere counts too.
            if (query.scope == SearchScope::ThisGroup && record.GRUPPI != groupName)
                continue;
            if (recordMatches(record, keys, query))
                hits.push_back(static_cast<int>(i));
        }
    } catch (const std::exception&) {
        // One record that fails ends the search and drops the hits found so far, so a partial
        // result is not taken for a complete one.
        return std::nullopt;
    }
    return hits;
}

QString SearchResultCaption(int hits, const LanguageTable& language, SearchKind kind)
{
    // In Italian, 3 hits give "Risultato ricerca: 3 record". In other languages the table supplies
    // the head, and only the window search adds a blank after it.
    const QString count = QString::number(hits) + QStringLiteral(" record");
    if (language.isItalian())
        return QStringLiteral("Risultato ricerca: ") + count;
    QString head = language.text(196, QStringLiteral("Risultato ricerca: "));
    if (kind == SearchKind::Window)
        head += QLatin1Char(' ');
    return head + count;
}

SearchBalloon SearchFieldBalloon(const LanguageTable& language)
{
    return {language.text(122, QStringLiteral("Premere Esc per annullare la digitazione")),
            language.text(200, QStringLiteral("Digitare il valore da ricercare o parte della stringa"))};
}

RecordSearch::RecordSearch(CardData& card, Services services) : m_card(card), m_services(std::move(services)) {}

LanguageText RecordSearch::LanguageText() const
{
    const LanguageTable& language = m_services.language;
    return [&language](int index, const QString& italian) { return language.text(index, italian); };
}

void RecordSearch::RestoreGroup()
{
    m_card.RemoveSearchResultNode();
    m_card.Lab_tutti = false;
    if (m_card.Lab_start >= 0 && m_card.Lab_start < m_card.GroupCount())
        m_card.selectedGroup = m_card.Lab_start;
    m_card.FillRecordList(LanguageText(),
                          m_services.clipboardCountdownRunning && m_services.clipboardCountdownRunning());
}

void RecordSearch::EmptyVisibleList()
{
    m_card.Lv_pas.clear();
    m_card.selectedRow = -1;
    m_card.Lab_abx = -1;
    m_card.DisableRecordActions();
}

void RecordSearch::ShowHits(const std::vector<int>& hits, SearchKind kind)
{
    if (!m_card.AddSearchResultNode(hits, LanguageText()))
        return;
    m_card.searchResultNode->text = SearchResultCaption(static_cast<int>(hits.size()), m_services.language, kind);
    m_card.SelectFirstRecord(LanguageText());
}

RecordSearch::KeyReply RecordSearch::EdRicKeyPress(int key, const QString& boxText)
{
    KeyReply reply;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Any other key is the box's own, which reports an edit through EdRicEdited.
    if (!enter && key != Qt::Key_Escape)
        return reply;
    // Escape in an empty box changes nothing.
    if (enter || !boxText.isEmpty())
        EdRicEdited();
    if (enter) {
        reply.consumed = true;
        reply.showCard = true;
        m_card.RemoveSearchResultNode();
        const std::optional<std::vector<int>> hits =
            FindRecords(m_card, m_services.keys, SearchQuery::quick(boxText), -1);
        if (!hits) {
            m_services.messages.ShowMsgOperationFailed();
            RestoreGroup();
        } else if (hits->empty()) {
            EmptyVisibleList();
            // Emptying a box that held text brings the group back through EdRicChange.
            reply.clearBox = true;
            reply.focusBox = true;
        } else {
            ShowHits(*hits, SearchKind::Quick);
        }
    } else {
        reply.consumed = true;
        reply.clearBox = true;
    }
    return reply;
}

void RecordSearch::EdRicEdited()
{
    m_card.actions.Tb15 = false;
    m_card.Lab_tutti = false;
}

bool RecordSearch::EdRicChange(const QString& boxText)
{
    if (!boxText.isEmpty())
        return false;
    RestoreGroup();
    return true;
}

RecordSearch::Outcome RecordSearch::WindowSearch(const SearchQuery& query)
{
    m_card.actions.Tb15 = false;
    // Taken before the node goes: with the node selected, the group last chosen is searched.
    const int group = SearchedGroup(m_card);
    m_card.RemoveSearchResultNode();
    if (query.text.isEmpty()) {
        m_services.messages.ShowMsgValueRequired();
        return Outcome::NoText;
    }

    Outcome outcome = Outcome::Found;
    const std::optional<std::vector<int>> hits = FindRecords(m_card, m_services.keys, query, group);
    if (!hits) {
        m_services.messages.ShowMsgOperationFailed();
        RestoreGroup();
        outcome = Outcome::Failed;
    } else if (hits->empty()) {
        EmptyVisibleList();
        m_services.messages.ShowMsgNoMatch();
        outcome = Outcome::NoHit;
    } else {
        ShowHits(*hits, SearchKind::Window);
    }
    m_card.Lab_tutti = false;
    return outcome;
}

} // namespace tarvonel
