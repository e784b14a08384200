#include "CardCodec.h"

#include "card/CardBodyLines.h"
#include "card/CardBodyRules.h"
#include "card/KeyStore.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"
#include "platform/MemoryFill.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvonel {

namespace cardbody {

bool validRecordKeyLine(std::string_view line, std::string_view programKey)
{
    // A scratch store checks the line exactly as the program's own store will take it, and the
    // program's key stays as it is.
    KeyStore scratch(systemRandom(), programKey);
    try {
        scratch.SetRecordKey(std::string(line));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace cardbody

using namespace cardbody;

namespace {

constexpr std::array<CardCipher, 3> kCiphers = {CardCipher::Rijndael, CardCipher::Twofish, CardCipher::Blowfish};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A line of decimal digits only, at most limit.
std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t limit)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<int> parseIndex(std::string_view text)
{
    const auto value = parseDecimal(text, INT_MAX);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

#if defined(__SSE2__)
// The set bits of a 16-bit mask by table: the processors this builds for need not count them in one
// instruction.
std::size_t bitCount(unsigned mask)
{
    static constexpr auto bits = [] {
        std::array<std::uint8_t, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::uint8_t>(std::popcount(i));
        return table;
    }();
    return std::size_t(bits[mask & 0xFFu]) + bits[(mask >> 8) & 0xFFu];
}
#endif

// The caption lines among the next `count` lines, fewer when the text ends first: one per record
// that the record reader will start. A caption line is one that starts with neither TAB nor "@".
std::size_t captionLines(LineCursor lines, std::uint64_t count)
{
    std::size_t captions = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a line breaks after an LF, and after a CR that no LF follows (CR LF is
    // one break); each break starts a line at the next byte, as does the cursor's own position.
    const std::string_view text = lines.rest();
    const char* data = text.data();
    const std::size_t size = text.size();
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i ats = _mm_set1_epi8('@');
    std::uint64_t counted = 0;
    unsigned startsHere = 1;
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto mask = [&bytes](__m128i of) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, of)));
        };
        const unsigned cr = mask(crs);
        const unsigned lf = mask(lfs);
        const unsigned nextIsLf = at + 16 < size && data[at + 16] == '\n' ? 1u : 0u;
        const unsigned breaks = lf | (cr & ~((lf >> 1) | (nextIsLf << 15)));
        unsigned starts = ((breaks << 1) | startsHere) & 0xFFFFu;
        const unsigned captionStarts = ~(mask(tabs) | mask(ats));
        const auto found = static_cast<std::uint64_t>(bitCount(starts));
        if (counted + found >= count) {
            // Only the first of these starts are among the lines asked for.
            unsigned kept = 0;
            for (std::uint64_t i = counted; i < count; ++i) {
                kept |= starts & (~starts + 1);
                starts &= starts - 1;
            }
            return captions + bitCount(kept & captionStarts);
        }
        counted += found;
        captions += bitCount(starts & captionStarts);
        startsHere = breaks >> 15;
    }
    // The rest one line at a time, from the first line that starts at or after `at`: when no line
    // starts there, the one running over it was counted and its end is found first.
    LineCursor tail(text.substr(at));
    std::string_view running;
    if (!startsHere)
        tail.next(running);
    count -= counted;
    lines = tail;
#endif
    std::string_view line;
    for (std::uint64_t i = 0; i < count && lines.next(line); ++i) {
        if (line.empty() || (line.front() != '\t' && line.front() != '@'))
            ++captions;
    }
    return captions;
}

// Leading and trailing blanks and control characters go, as the value lines have always been read.
std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= 0x20)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(start, end - start);
}

const std::array<char16_t, 256>& cp1252Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t byte = 0; byte < t.size(); ++byte)
            t[byte] = cp1252::toUnicode(static_cast<unsigned char>(byte)).unicode();
        return t;
    }();
    return table;
}

QString fromCp1252(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    const auto& table = cp1252Table();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

std::uint64_t load64(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// True when every byte is one a stored text keeps as it is and Latin-1 reads as Windows-1252 does:
// no control character (below 0x20) and none of 0x80 to 0x9F. Exactly those bytes have bits 5 and 6
// both clear, so a word is tested eight bytes at a time with the zero-byte test on those bits.
bool isPlainLatin1(std::string_view bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    constexpr std::uint64_t bits = 0x6060606060606060u;
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        const std::uint64_t masked = load64(data + at) & bits;
        if (((masked - ones) & ~masked & highs) != 0)
            return false;
    }
    for (; at < size; ++at) {
        if ((static_cast<unsigned char>(data[at]) & 0x60) == 0)
            return false;
    }
    return true;
}

// A text of the body made storable by the card data's rules; every Windows-1252 character can be
// held, so only control characters (an inner TAB too) and a caption's leading "@" can go.
QString storableFromCp1252(std::string_view bytes, bool caption)
{
    const bool badStart = caption && !bytes.empty() && bytes.front() == '@';
    if (!badStart && isPlainLatin1(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    const auto& table = cp1252Table();
    bool controls = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(table[byte]);
        controls |= byte < 0x20;
    }
    if (!controls && !badStart)
        return text;
    return caption ? CardData::StorableCaption(text) : CardData::StorableText(text);
}

// Texts that many records share (the caption of one blank, group names, dates of records saved
// together, ratings, dictionaries) are held once: an equal text read before hands on its QString,
// which keeps an open card's memory near its file's size. The table lives beside the reader in
// fixed room of its own, never on the heap, and is looked up only for texts stored as they are read.
//
// A record's copy of a held text is made without touching the text's shared count: the copies are
// counted here and added to the count at once when the text is let go, which the reader does before
// any record can be changed or dropped (the reader goes before the records it fills, also when a
// failure unwinds). Each count taken one at a time would wait for every write before it.
class SharedTexts
{
public:
    struct Held
    {
        QString text;
        int copies = 0; // copies handed out, not yet in the text's shared count
    };

    SharedTexts() = default;
    ~SharedTexts()
    {
        for (std::size_t i = 0; i < m_count; ++i)
            release(m_texts[i]);
        for (Held& held : m_loose)
            release(held);
    }
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;

    // The text held for the bytes in a column; it stays until the next text asked for that column.
    Held& get(std::string_view bytes, Column column)
    {
        // Most often a column repeats the record before: that text needs no search.
        const auto c = static_cast<std::size_t>(column);
        if (m_last[c] != nullptr && bytes == m_lastBytes[c])
            return *m_last[c];
        m_lastBytes[c] = bytes;
        m_last[c] = &find(bytes, column);
        return *m_last[c];
    }

    // A copy of a held text for a record, counted as described above.
    static QString copyOf(Held& held)
    {
        QString::DataPointer& data = held.text.data_ptr();
        if (data.d_ptr() == nullptr)
            return held.text;
        ++held.copies;
        return QString(QString::DataPointer(data.d_ptr(), data.data(), data.size));
    }

    // The bytes last seen are about to end: the next text of every column is looked up.
    void forgetBytes()
    {
        m_lastBytes = {};
        m_last = {};
    }

private:
    // Lets a held text go: the table's own reference becomes the first copy's, and the count grows by
    // the others, so that a text copied once costs no count at all.
    static void release(Held& held)
    {
        if (held.copies != 0) {
            if (held.copies > 1)
                held.text.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(held.copies - 1);
            // Forgotten without giving up its reference, which the first copy holds now.
            std::construct_at(&held.text);
        }
        held.copies = 0;
    }

    Held& find(std::string_view bytes, Column column)
    {
        const auto c = static_cast<std::size_t>(column);
        if (!isPlainLatin1(bytes))
            return loose(c, storableFromCp1252(bytes, column == Column::GRUPPO));
        const std::uint32_t hash = hashOf(bytes, column);
        const auto tag = static_cast<std::uint16_t>(hash >> 16);
        std::size_t at = hash & kMask;
        for (; m_slots[at].text != 0; at = (at + 1) & kMask) {
            if (m_slots[at].tag != tag)
                continue;
            const std::size_t text = m_slots[at].text - 1u;
            if (m_columns[text] == static_cast<std::uint8_t>(column) && sameText(m_texts[text].text, bytes))
                return m_texts[text];
        }
        QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (m_count == kMaxTexts)
            return loose(c, std::move(text));
        m_slots[at] = {tag, static_cast<std::uint16_t>(m_count + 1)};
        m_texts[m_count].text = std::move(text);
        m_columns[m_count] = static_cast<std::uint8_t>(column);
        return m_texts[m_count++];
    }

    // A text the table does not keep: held for its column until the column's next such text.
    Held& loose(std::size_t column, QString text)
    {
        Held& held = m_loose[column];
        release(held);
        held.text = std::move(text);
        return held;
    }

    // Compares a held text with Latin-1 bytes, which are short here: inline beats a call.
    static bool sameText(const QString& held, std::string_view bytes)
    {
        if (held.size() != static_cast<qsizetype>(bytes.size()))
            return false;
        const auto* chars = reinterpret_cast<const char16_t*>(held.constData());
        // No early way out: the loop compares many characters at once.
        unsigned differ = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            differ |= static_cast<unsigned>(chars[i] ^ static_cast<unsigned char>(bytes[i]));
        return differ == 0;
    }

    static std::uint32_t hashOf(std::string_view bytes, Column column)
    {
        constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15u;
        const auto mix = [](std::uint64_t h, std::uint64_t word) {
            h = (h ^ word) * multiplier;
            return h ^ (h >> 29);
        };
        const char* data = bytes.data();
        const std::size_t size = bytes.size();
        std::uint64_t h = mix(size, static_cast<std::uint64_t>(column));
        if (size >= 8) {
            for (std::size_t at = 0; at + 8 < size; at += 8)
                h = mix(h, load64(data + at));
            h = mix(h, load64(data + size - 8));
        } else {
            for (std::size_t at = 0; at < size; ++at)
                h = mix(h, static_cast<unsigned char>(data[at]));
        }
        return static_cast<std::uint32_t>(h >> 32);
    }

    struct Slot
    {
        std::uint16_t tag = 0;  // the hash's upper half
        std::uint16_t text = 0; // index into m_texts + 1; 0 for a free slot
    };

    // Half the slots at most are taken, so that a search ends soon at a free slot.
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::size_t kMaxTexts = kSlots / 2;

    std::array<Slot, kSlots> m_slots{};
    std::array<Held, kMaxTexts> m_texts;
    std::array<std::uint8_t, kMaxTexts> m_columns{};
    std::size_t m_count = 0;
    std::array<Held, kColumnCount> m_loose;
    std::array<std::string_view, kColumnCount> m_lastBytes{};
    std::array<Held*, kColumnCount> m_last{};
};

// The texts that identify a record (name, address, user name), each the record's own but held in one
// block of the heap: each text is followed by its own NUL, and every text holds a reference to the
// block, which goes with the last of them. Texts that need making storable, and empty ones, are made
// on their own, as is a lone text.
void setOwnTexts(TPasswordRecord& record, const std::array<std::string_view, 3>& texts, unsigned given)
{
    static constexpr std::array<QString TPasswordRecord::*, 3> members = {
        &TPasswordRecord::IDENTIFICATIVO, &TPasswordRecord::URL, &TPasswordRecord::USER_NAME};
    qsizetype chars = 0;
    std::size_t filled = 0;
    bool plain = true;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if ((given & (1u << i)) == 0 || texts[i].empty())
            continue;
        ++filled;
        chars += static_cast<qsizetype>(texts[i].size()) + 1;
        plain = plain && isPlainLatin1(texts[i]);
    }
    if (filled < 2 || !plain) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if ((given & (1u << i)) != 0)
                record.*members[i] = storableFromCp1252(texts[i], false);
        }
        return;
    }
    // The last text's NUL is the block's own.
    const auto [block, data] = QTypedArrayData<char16_t>::allocate(chars - 1);
    if (block == nullptr)
        throw std::bad_alloc();
    // One reference for each text, set at once: nothing else knows the block yet.
    block->ref_.storeRelaxed(static_cast<int>(filled));
    char16_t* at = data;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if ((given & (1u << i)) == 0)
            continue;
        const std::string_view text = texts[i];
        if (text.empty()) {
            record.*members[i] = storableFromCp1252(text, false);
            continue;
        }
        for (const char c : text)
            *at++ = static_cast<unsigned char>(c);
        *at = u'\0';
        record.*members[i] =
            QString(QString::DataPointer(block, at - text.size(), static_cast<qsizetype>(text.size())));
        ++at;
    }
}

std::string passwordFromLine(std::string_view bytes)
{
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x20)
            out.push_back(c);
    }
    return out;
}

// Reads the record lines: a caption line starts a record, a TAB line adds its next value, an "@"
// line sets its icon from the digit after it.
class RecordReader
{
public:
    RecordReader(std::vector<TPasswordRecord>& records, SharedTexts& texts) : m_records(records), m_texts(texts) {}

    // The records are reserved for every caption line of the section.
    bool take(std::string_view line)
    {
        if (!line.empty() && line.front() == '\t') {
            if (!m_current || m_values == kValueCount)
                return false;
            if (m_values == kImgValue)
                m_imgGiven = true;
            return setValue(m_values++, trimmed(line.substr(1)));
        }
        if (!line.empty() && line.front() == '@') {
            if (!m_current)
                return false;
            m_iconLine = line.size() > 1 && isDigit(line[1]) ? line[1] - '0' : 0;
            return true;
        }
        if (!finish())
            return false;
        m_current = &m_records.emplace_back();
        // The records' memory is fresh: it is fetched ahead, so that the shared counts taken for a
        // record do not wait on its writes.
        if (m_records.size() + 2 < m_records.capacity()) {
            const auto* ahead = reinterpret_cast<const char*>(m_records.data() + m_records.size() + 2);
            for (std::size_t at = 0; at < sizeof(TPasswordRecord); at += 64)
                __builtin_prefetch(ahead + at, 1);
        }
        m_shared[static_cast<std::size_t>(Column::GRUPPO)] = &m_texts.get(line, Column::GRUPPO);
        return true;
    }

    // Closes the current record: it must have come as far as its group index.
    bool finish()
    {
        if (!m_current)
            return true;
        if (m_values <= kAbxValue)
            return false;
        // The icon value is what the record shows; an icon line counts only for a record without one.
        if (!m_imgGiven && m_iconLine)
            m_current->IMG = *m_iconLine;
        takePending();
        m_current = nullptr;
        m_values = 0;
        m_imgGiven = false;
        m_iconLine.reset();
        return true;
    }

    // The views of lines read so far are about to end: the current record takes the texts it has
    // been given, and the shared texts forget the bytes they last saw.
    void linesEnd()
    {
        if (m_current)
            takePending();
        m_texts.forgetBytes();
    }

private:
    // The current record takes its own texts and the shared ones given so far.
    void takePending()
    {
        if (m_ownGiven != 0) {
            setOwnTexts(*m_current, m_own, m_ownGiven);
            m_own = {};
            m_ownGiven = 0;
        }
        for (std::size_t c = 0; c < m_shared.size(); ++c) {
            if (m_shared[c]) {
                m_current->*textMember(static_cast<Column>(c)) = SharedTexts::copyOf(*m_shared[c]);
                m_shared[c] = nullptr;
            }
        }
    }

    // Sets one value of the current record from its trimmed text; false when the group index is not
    // decimal. The texts that identify a record are its own; the others are looked up among those
    // read before.
    bool setValue(std::size_t value, std::string_view text)
    {
        TPasswordRecord& record = *m_current;
        const auto column = static_cast<Column>(value + 1);
        switch (column) {
        case Column::IDENTIFICATIVO:
        case Column::URL:
        case Column::USER_NAME:
            m_own[value] = text;
            m_ownGiven |= 1u << value;
            return true;
        case Column::PASSWORD:
            record.PASSWORD = passwordFromLine(text);
            return true;
        case Column::ABX: {
            const auto index = parseIndex(text);
            if (!index)
                return false;
            record.ABX = *index;
            return true;
        }
        case Column::IMG:
            // The icon only picks a picture: one that is not a number shows the first.
            record.IMG = parseIndex(text).value_or(0);
            return true;
        case Column::PAROLA:
        case Column::GRUPPI:
        case Column::DATA:
        case Column::VALUT:
        case Column::MEMOR:
        case Column::DIZIO:
        case Column::CHR:
        case Column::N_DIZIO:
            m_shared[static_cast<std::size_t>(column)] = &m_texts.get(text, column);
            return true;
        case Column::GRUPPO:
            break;
        }
        return false;
    }

    std::vector<TPasswordRecord>& m_records;
    SharedTexts& m_texts;
    std::array<SharedTexts::Held*, kColumnCount> m_shared{}; // the current record's shared texts, not yet taken
    std::array<std::string_view, 3> m_own{};                 // its name, address and user name, not yet made
    unsigned m_ownGiven = 0;                                 // which of them are given
    TPasswordRecord* m_current = nullptr;
    std::size_t m_values = 0;
    bool m_imgGiven = false;
    std::optional<int> m_iconLine;
};

// Reads the record lines one after another on this thread.
template <typename Lines>
bool readRecordsInTurn(Lines& lines, std::uint64_t recordLines, std::vector<TPasswordRecord>& records)
{
    SharedTexts texts;
    RecordReader reader(records, texts);
    lines.beforeRefill([&reader] { reader.linesEnd(); });
    std::string_view line;
    for (std::uint64_t i = 0; i < recordLines; ++i) {
        if (!lines.next(line) || !reader.take(line))
            return false;
    }
    if (!reader.finish())
        return false;
    lines.beforeRefill(std::function<void()>());
    return true;
}

// Whole records' lines as they stand in the file, copied into wiping memory.
class RecordBatch
{
public:
    static constexpr std::size_t kBytes = 64 * 1024; // a batch is cut at the first record after this

    RecordBatch() : m_bytes(kBytes + 4096, '\0') {}

    std::size_t size() const { return m_used; }
    std::uint64_t lines() const { return m_lines; }
    std::string_view view() const { return std::string_view(m_bytes.data(), m_used); }
    // Empties the batch for new lines, its room kept (what it held is written over).
    void clear()
    {
        m_used = 0;
        m_lines = 0;
    }

    // Adds whole lines, their breaks included (the last line of the text may have none).
    void append(std::string_view lines)
    {
        if (m_used + lines.size() > m_bytes.size()) {
            SecureString larger(std::max(2 * m_bytes.size(), m_used + lines.size()), '\0');
            std::memcpy(larger.data(), m_bytes.data(), m_used);
            m_bytes = std::move(larger);
        }
        std::memcpy(m_bytes.data() + m_used, lines.data(), lines.size());
        m_used += lines.size();
        m_lines += countLineBreaks(lines.data(), lines.size());
    }

private:
    SecureString m_bytes;
    std::size_t m_used = 0;
    std::uint64_t m_lines = 0;
};

// Where the first caption line after the one `from` falls in starts in whole lines, or npos.
std::size_t captionLineFrom(std::string_view lines, std::size_t from)
{
    LineCursor cursor(lines.substr(from));
    std::string_view line;
    cursor.next(line);
    for (std::size_t start = lines.size() - cursor.rest().size(); cursor.next(line);
         start = lines.size() - cursor.rest().size()) {
        if (line.empty() || (line.front() != '\t' && line.front() != '@'))
            return start;
    }
    return std::string_view::npos;
}

// The record section made by workers: the reading thread cuts it into batches of whole records, and
// each batch's records are made on a worker thread, into a list of its own, which joins the card's
// records in the order of the file. A batch that fails fails the section.
//
// The records a worker makes hold copies of its shared texts that are counted only when the worker
// ends, so no record made here is changed or dropped before every worker has ended: the made lists
// wait in their slots until then, and the caller's list is only grown by moves.
class RecordBatches
{
public:
    RecordBatches(std::vector<TPasswordRecord>& records, unsigned workers)
        : m_records(records), m_slots(2 * static_cast<std::size_t>(workers) + 2)
    {
        m_spares.reserve(m_slots.size() + 1);
        try {
            for (unsigned i = 0; i < workers; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer workers, or none: the caller reads the records in turn then.
        }
    }
    ~RecordBatches()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
            m_jobs.clear();
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    RecordBatches(const RecordBatches&) = delete;
    RecordBatches& operator=(const RecordBatches&) = delete;

    bool started() const { return !m_threads.empty(); }

    // An empty batch: one a worker is done with where there is one, so that a read takes new memory
    // only for the batches on their way at once.
    RecordBatch emptyBatch()
    {
        const std::lock_guard lock(m_mutex);
        if (m_spares.empty())
            return RecordBatch();
        RecordBatch batch = std::move(m_spares.back());
        m_spares.pop_back();
        batch.clear();
        return batch;
    }

    // Hands on a batch, waiting while every slot is taken; false once a batch has failed.
    bool hand(RecordBatch batch)
    {
        std::unique_lock lock(m_mutex);
        while (m_handed - m_joined == m_slots.size()) {
            if (!joinNext(lock))
                return false;
        }
        m_jobs.push_back({m_handed++, std::move(batch)});
        m_work.notify_one();
        while (m_joined < m_handed && slot(m_joined).has_value()) {
            if (!joinNext(lock))
                return false;
        }
        return true;
    }

    // Waits for every batch handed on; false when one failed. A worker's exception is thrown here.
    bool finish()
    {
        std::unique_lock lock(m_mutex);
        while (m_joined < m_handed) {
            if (!joinNext(lock))
                return false;
        }
        return true;
    }

private:
    struct Job
    {
        std::size_t index;
        RecordBatch batch;
    };
    struct Made
    {
        bool ok = false;
        std::exception_ptr error;
        std::vector<TPasswordRecord> records;
    };

    std::optional<Made>& slot(std::size_t index) { return m_slots[index % m_slots.size()]; }

    // Waits for the next batch in the file's order and moves its records to the caller's list. A
    // failed batch stays in its slot.
    bool joinNext(std::unique_lock<std::mutex>& lock)
    {
        std::optional<Made>& made = slot(m_joined);
        m_done.wait(lock, [&made] { return made.has_value(); });
        if (made->error)
            std::rethrow_exception(made->error);
        if (!made->ok)
            return false;
        lock.unlock();
        m_records.insert(m_records.end(), std::make_move_iterator(made->records.begin()),
                         std::make_move_iterator(made->records.end()));
        lock.lock();
        made.reset(); // moved-from records only
        ++m_joined;
        return true;
    }

    void work()
    {
        SharedTexts texts;
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            Made made;
            try {
                made.records.reserve(static_cast<std::size_t>(job.batch.lines() / kColumnCount + 1));
                RecordReader reader(made.records, texts);
                LineCursor lines(job.batch.view());
                std::string_view line;
                made.ok = true;
                while (made.ok && lines.next(line))
                    made.ok = reader.take(line);
                made.ok = made.ok && reader.finish();
            } catch (...) {
                made.ok = false;
                made.error = std::current_exception();
            }
            texts.forgetBytes();
            lock.lock();
            slot(job.index) = std::move(made);
            if (m_spares.size() < m_spares.capacity())
                m_spares.push_back(std::move(job.batch));
            lock.unlock();
            m_done.notify_all();
        }
    }

    std::vector<TPasswordRecord>& m_records;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    std::vector<RecordBatch> m_spares;
    std::vector<std::optional<Made>> m_slots; // batch i's records, made and not yet joined, at i % size
    std::size_t m_handed = 0;
    std::size_t m_joined = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The workers for a record section of about `records` records: none for a small one, where starting
// them costs more than they save.
unsigned recordWorkers(std::size_t records)
{
    constexpr std::size_t kFewest = 4096;
    const unsigned cores = std::thread::hardware_concurrency();
    if (records < kFewest || cores < 2)
        return 0;
    return std::min(cores - 1, 3u);
}

// Reads the record lines of a file as it comes, the records made by workers where it pays.
bool readRecords(ChunkedLines& lines, std::uint64_t recordLines, std::vector<TPasswordRecord>& records)
{
    const unsigned workers = recordWorkers(records.capacity());
    if (workers == 0)
        return readRecordsInTurn(lines, recordLines, records);
    RecordBatches batches(records, workers);
    if (!batches.started())
        return readRecordsInTurn(lines, recordLines, records);
    // The lines come as runs of whole lines in the reader's buffer, each copied at once; a batch is cut
    // at a caption line once it is full.
    RecordBatch batch = batches.emptyBatch();
    for (std::uint64_t left = recordLines; left > 0;) {
        std::string_view run;
        std::uint64_t count = 0;
        if (!lines.nextRun(left, run, count))
            return false;
        left -= count;
        std::size_t from = 0;
        while (batch.size() + (run.size() - from) >= RecordBatch::kBytes) {
            const std::size_t cut =
                captionLineFrom(run, from + (RecordBatch::kBytes - std::min(batch.size(), RecordBatch::kBytes)));
            if (cut == std::string_view::npos)
                break;
            batch.append(run.substr(from, cut - from));
            if (!batches.hand(std::move(batch)))
                return false;
            batch = batches.emptyBatch();
            from = cut;
        }
        batch.append(run.substr(from));
    }
    return batches.hand(std::move(batch)) && batches.finish();
}

bool readRecords(LineCursor& lines, std::uint64_t recordLines, std::vector<TPasswordRecord>& records)
{
    return readRecordsInTurn(lines, recordLines, records);
}

// The records to reserve for the record section: one per caption line when the section lies in
// memory. When it is still to be read, one per fifteen lines its count line claims, but never more than
// the file could hold of the smallest record this program writes (fifteen lines, fourteen TABs, one
// digit for each number), so that a claim sizes nothing beyond the file's own size; smaller records,
// which no card of this program holds, grow the list as they come.
std::size_t recordsToReserve(const LineCursor& lines, std::uint64_t recordLines, std::uint64_t)
{
    return captionLines(lines, recordLines);
}

std::size_t recordsToReserve(const ChunkedLines&, std::uint64_t recordLines, std::uint64_t maxLines)
{
    constexpr std::uint64_t smallestWritten = kColumnCount * 2 + kValueCount + 2;
    return static_cast<std::size_t>(
        std::min((recordLines + kColumnCount - 1) / kColumnCount, maxLines / smallestWritten));
}

// The card of the body's lines, every check of ParseCardBody but the record key line's and the body's
// ending; maxLines bounds every count (every line takes at least one byte).
template <typename Lines> std::optional<OpenedCard> parseLines(Lines& lines, const std::uint64_t maxLines)
{
    std::string_view line;

    std::uint64_t counts[kCountLines] = {};
    for (std::uint64_t& count : counts) {
        const auto value = lines.next(line) ? parseDecimal(line, maxLines) : std::nullopt;
        if (!value)
            return std::nullopt;
        count = *value;
    }
    const std::uint64_t treeLines = counts[0];
    const std::uint64_t recordLines = counts[1];
    const std::uint64_t alphabetLines = counts[2];
    const std::uint64_t keyLines = counts[3];
    const std::uint64_t iconLines = counts[4];
    if (keyLines == 0 || kCountLines + treeLines + recordLines + alphabetLines + keyLines > maxLines)
        return std::nullopt;

    OpenedCard opened;
    CardData& card = opened.card;

    card.Tw2.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(treeLines, kReservedLines)));
    int previousDepth = -1;
    for (std::uint64_t i = 0; i < treeLines; ++i) {
        if (!lines.next(line))
            return std::nullopt;
        const std::size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
        if (tabs > static_cast<std::size_t>(previousDepth + 1))
            return std::nullopt;
        previousDepth = static_cast<int>(tabs);
        card.Tw2.push_back({previousDepth, storableFromCp1252(line.substr(tabs), false)});
    }

    // Reserved once, for the records the section holds, never for what its count claims.
    card.Lv_pas1.reserve(recordsToReserve(lines, recordLines, maxLines));
    const MemoryFill fill(card.Lv_pas1.data(), card.Lv_pas1.capacity() * sizeof(TPasswordRecord));
    if (!readRecords(lines, recordLines, card.Lv_pas1))
        return std::nullopt;
    card.RebuildListIndex();

    // Room for the alphabet the count line promises, up to a bound of its own: a list that grows
    // holds two copies at once.
    card.Listalfa.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(alphabetLines, kReservedLines)));
    for (std::uint64_t i = 0; i < alphabetLines; ++i) {
        if (!lines.next(line))
            return std::nullopt;
        card.Listalfa.append(fromCp1252(line));
    }

    for (std::uint64_t i = 0; i < keyLines; ++i) {
        if (!lines.next(line))
            return std::nullopt;
    }
    opened.recordKeyLine = std::string(line);

    // The first icon line is dropped when it does not begin with a digit; the rest must be numbers.
    card.ListBox11.reserve(std::min(iconLines, maxLines / 2));
    for (bool first = true; lines.next(line); first = false) {
        if (first && (line.empty() || !isDigit(line.front())))
            continue;
        const auto icon = parseIndex(line);
        if (!icon)
            return std::nullopt;
        card.ListBox11.push_back(*icon);
    }
    if (card.ListBox11.size() != iconLines)
        return std::nullopt;
    return opened;
}

// The card of a body text, every check of ParseCardBody but the record key line's, which needs none
// of the body and is left to the caller.
std::optional<OpenedCard> parseBody(std::string_view body)
{
    body = body.substr(0, body.find('\0'));
    if (!body.ends_with(kLineBreak))
        return std::nullopt;
    LineCursor lines(body);
    return parseLines(lines, body.size());
}

// Parses the body that `holder` keeps, a view into it, then wipes and releases the holder before the
// record key line is checked: from there on the card holds everything it needs of the body.
std::optional<OpenedCard> parseAndDrop(SecureString& holder, std::string_view body, std::string_view programKey)
{
    std::optional<OpenedCard> opened = parseBody(body);
    {
        const SecureString dropped = std::move(holder);
    }
    if (!opened || !validRecordKeyLine(opened->recordKeyLine, programKey))
        return std::nullopt;
    return opened;
}

} // namespace

CardCipher CardCipherOf(int labAlg)
{
    switch (labAlg) {
    case 1:
        return CardCipher::Twofish;
    case 2:
        return CardCipher::Blowfish;
    default:
        return CardCipher::Rijndael;
    }
}

std::optional<CardCipher> DetectCardCipher(std::string_view file, const BlockKey& key)
{
    if (file.size() < blockstream::kHeaderSize)
        return std::nullopt;
    for (const CardCipher cipher : kCiphers) {
        const auto blockCipher = makeBlockCipher(cipher);
        const blockstream::Header header = blockstream::keyCheckHeader(*blockCipher, key);
        if (std::memcmp(header.data(), file.data(), header.size()) == 0)
            return cipher;
    }
    return std::nullopt;
}

DecryptedCard DecryptCardFile(std::string_view file, std::string_view masterString)
{
    DecryptedCard result;
    if (file.size() < blockstream::kHeaderSize) {
        result.error = CardReadError::NotACard;
        return result;
    }
    const BlockKey key = DeriveBlockKey(masterString);
    const auto cipher = DetectCardCipher(file, key);
    if (!cipher) {
        result.error = CardReadError::PasswordMismatch;
        return result;
    }
    const auto blockCipher = makeBlockCipher(*cipher);
    auto plain = blockstream::decryptBuffer(*blockCipher, key, file);
    if (!plain) {
        result.error = CardReadError::PasswordMismatch;
        return result;
    }
    TEncodedStream::Decode(plain->bytes(), plain->size());
    result.cipher = *cipher;
    result.body = std::move(*plain);
    return result;
}

std::optional<OpenedCard> ParseCardBody(std::string_view body, std::string_view programKey)
{
    std::optional<OpenedCard> opened = parseBody(body);
    if (!opened || !validRecordKeyLine(opened->recordKeyLine, programKey))
        return std::nullopt;
    return opened;
}

CardReadResult ReadCard(std::string_view file, std::string_view masterString, std::string_view programKey)
{
    CardReadResult result;
    DecryptedCard decrypted = DecryptCardFile(file, masterString);
    if (!decrypted) {
        result.error = decrypted.error;
        return result;
    }
    const std::string_view body = decrypted.body.view();
    auto opened = parseAndDrop(decrypted.body, body, programKey);
    if (!opened) {
        result.error = CardReadError::NotACard;
        return result;
    }
    result.opened = std::move(*opened);
    result.opened.cipher = decrypted.cipher;
    return result;
}

CardReadResult ReadCardInPlace(SecureString file, std::string_view masterString, std::string_view programKey)
{
    CardReadResult result;
    if (file.size() < blockstream::kHeaderSize) {
        result.error = CardReadError::NotACard;
        return result;
    }
    const BlockKey key = DeriveBlockKey(masterString);
    const auto cipher = DetectCardCipher(file.view(), key);
    if (!cipher || !blockstream::decryptInPlace(*makeBlockCipher(*cipher), key, file.bytes(), file.size())) {
        result.error = CardReadError::PasswordMismatch;
        return result;
    }
    unsigned char* body = file.bytes() + blockstream::kHeaderSize;
    const std::size_t bodySize = file.size() - blockstream::kHeaderSize;
    TEncodedStream::Decode(body, bodySize);
    auto opened = parseAndDrop(file, std::string_view(reinterpret_cast<const char*>(body), bodySize), programKey);
    if (!opened) {
        result.error = CardReadError::NotACard;
        return result;
    }
    result.opened = std::move(*opened);
    result.opened.cipher = *cipher;
    return result;
}

CardReadResult ReadCardStream(ByteSource& file, std::uint64_t sizeBound, std::string_view masterString,
                              std::string_view programKey)
{
    CardReadResult result;
    const auto readToTheEnd = [&file] {
        std::array<std::uint8_t, 4096> rest{};
        while (file.read(rest.data(), rest.size()) != 0) {
        }
        secureWipe(rest.data(), rest.size());
    };
    std::array<std::uint8_t, blockstream::kHeaderSize> header{};
    if (readFully(file, header.data(), header.size()) != header.size()) {
        result.error = CardReadError::NotACard;
        return result;
    }
    const BlockKey key = DeriveBlockKey(masterString);
    const auto cipher =
        DetectCardCipher(std::string_view(reinterpret_cast<const char*>(header.data()), header.size()), key);
    if (!cipher) {
        readToTheEnd();
        result.error = CardReadError::PasswordMismatch;
        return result;
    }
    std::optional<OpenedCard> opened;
    {
        const auto blockCipher = makeBlockCipher(*cipher);
        struct WipeOnExit
        {
            TDCP_blockcipher& cipher;
            ~WipeOnExit() { cipher.Wipe(); }
        } wipe{*blockCipher};
        blockstream::begin(*blockCipher, key);
        ChunkedLines lines(file, *blockCipher);
        opened = parseLines(lines, sizeBound);
        if (opened && !lines.endsWithLineBreak())
            opened.reset();
    }
    readToTheEnd();
    if (!opened || !validRecordKeyLine(opened->recordKeyLine, programKey)) {
        result.error = CardReadError::NotACard;
        return result;
    }
    result.opened = std::move(*opened);
    result.opened.cipher = *cipher;
    return result;
}

bool ReplaceOpenCard(CardData& card, KeyStore& keys, OpenedCard opened)
{
    const std::string oldWrapped = keys.RecordKey();
    SecureString oldKey;
    if (!card.Lv_list.empty())
        oldKey = keys.UnwrapRecordKey();
    try {
        keys.SetRecordKey(opened.recordKeyLine);
    } catch (const std::exception&) {
        return false;
    }
    if (!card.Lv_list.empty()) {
        try {
            keys.RekeyTemporaryList(oldKey, keys.UnwrapRecordKey(), card.TemporaryPasswords());
        } catch (...) {
            keys.SetRecordKey(oldWrapped);
            throw;
        }
    }
    std::vector<TemporaryPassword> temporary = std::move(card.Lv_list);
    card = std::move(opened.card);
    card.Lv_list = std::move(temporary);
    return true;
}

} // namespace tarvonel
