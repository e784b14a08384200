#include "CardCodec.h"

#include "card/KeyStore.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <utility>

namespace tarvonel {

namespace {

constexpr std::size_t kCountLines = 5;
constexpr std::size_t kValueCount = kColumnCount - 1; // every column but the caption
constexpr std::size_t kAbxValue = static_cast<std::size_t>(Column::ABX) - 1;
constexpr std::size_t kImgValue = static_cast<std::size_t>(Column::IMG) - 1;
constexpr std::string_view kLineBreak = "\r\n";

constexpr std::array<CardCipher, 3> kCiphers = {CardCipher::Rijndael, CardCipher::Twofish, CardCipher::Blowfish};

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

class BodyWriter
{
public:
    explicit BodyWriter(std::size_t estimate) { m_out.reserve(estimate); }

    enum class Put { Ok, NotStorable, NotEncodable };
    enum class Rule { Text, Caption, AsItIs };

    // Appends the text's Windows-1252 bytes, or nothing when it cannot be encoded or, by the rule, it
    // needs making storable: a control character, TAB included wherever it stands, or a caption's
    // leading "@".
    Put putText(const QString& text, Rule rule)
    {
        const std::size_t start = m_out.size();
        const QChar* chars = text.constData();
        const qsizetype size = text.size();
        if (rule == Rule::Caption && size > 0 && chars[0] == QLatin1Char('@'))
            return Put::NotStorable;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = chars[i].unicode();
            if (rule != Rule::AsItIs && u < 0x20) {
                m_out.resize(start);
                return Put::NotStorable;
            }
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                m_out.push_back(static_cast<char>(u));
                continue;
            }
            const auto byte = cp1252::fromUnicode(chars[i]);
            if (!byte) {
                m_out.resize(start);
                return Put::NotEncodable;
            }
            m_out.push_back(static_cast<char>(*byte));
        }
        return Put::Ok;
    }

    // A tree text, caption or value as the card body can hold it: control characters and a caption's
    // leading "@" go, as the card data's own rules drop them; a character Windows-1252 cannot hold
    // is a failure, never dropped or replaced.
    bool putStorable(const QString& text, bool caption)
    {
        const Rule rule = caption ? Rule::Caption : Rule::Text;
        switch (putText(text, rule)) {
        case Put::Ok:
            return true;
        case Put::NotEncodable:
            return false;
        case Put::NotStorable:
            break;
        }
        if (!std::all_of(text.begin(), text.end(), [](QChar ch) { return cp1252::canEncode(ch); }))
            return false;
        return putText(caption ? CardData::StorableCaption(text) : CardData::StorableText(text), rule) == Put::Ok;
    }

    // An alphabet line passes through as it is, but it must stay one line.
    bool putAlphabetLine(const QString& text)
    {
        for (QChar ch : text) {
            if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch.unicode() == 0)
                return false;
        }
        return putText(text, Rule::AsItIs) == Put::Ok;
    }

    // The bytes of a password text, without control bytes.
    void putPassword(std::string_view bytes)
    {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x20)
                m_out.push_back(c);
        }
    }

    void putBytes(std::string_view bytes) { m_out.append(bytes); }

    void putNumber(std::uint64_t value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void putTabs(int count)
    {
        for (int i = 0; i < count; ++i)
            m_out.push_back('\t');
    }

    void putTab() { m_out.push_back('\t'); }
    void endLine() { m_out.append(kLineBreak); }

    SecureString take() { return std::move(m_out); }

private:
    SecureString m_out;
};

bool treeIsWellShaped(const std::vector<GroupNode>& tree)
{
    int previous = -1;
    for (const GroupNode& node : tree) {
        if (node.depth < 0 || node.depth > previous + 1)
            return false;
        previous = node.depth;
    }
    return true;
}

std::size_t estimateBodySize(const CardData& card, std::string_view recordKeyLine)
{
    std::size_t size = 64 + recordKeyLine.size();
    for (const GroupNode& node : card.Tw2)
        size += static_cast<std::size_t>(node.depth) + static_cast<std::size_t>(node.text.size()) + 2;
    for (const TPasswordRecord& record : card.Lv_pas1) {
        size += static_cast<std::size_t>(record.GRUPPO.size()) + 2 + kValueCount * 3 + record.PASSWORD.size() + 24;
        for (const QString* text :
             {&record.IDENTIFICATIVO, &record.URL, &record.USER_NAME, &record.PAROLA, &record.GRUPPI, &record.DATA,
              &record.VALUT, &record.MEMOR, &record.DIZIO, &record.CHR, &record.N_DIZIO})
            size += static_cast<std::size_t>(text->size());
    }
    for (const QString& line : card.Listalfa)
        size += static_cast<std::size_t>(line.size()) + 2;
    return size + card.ListBox11.size() * 5;
}

bool putRecord(BodyWriter& out, const TPasswordRecord& record)
{
    if (record.ABX < 0 || record.IMG < 0)
        return false;
    if (!out.putStorable(record.GRUPPO, true))
        return false;
    out.endLine();
    for (std::size_t value = 0; value < kValueCount; ++value) {
        out.putTab();
        const auto column = static_cast<Column>(value + 1);
        bool ok = true;
        switch (column) {
        case Column::PASSWORD:
            out.putPassword(record.PASSWORD);
            break;
        case Column::ABX:
            out.putNumber(static_cast<std::uint64_t>(record.ABX));
            break;
        case Column::IMG:
            out.putNumber(static_cast<std::uint64_t>(record.IMG));
            break;
        default:
            ok = out.putStorable(record.Value(column), false);
            break;
        }
        if (!ok)
            return false;
        out.endLine();
    }
    return true;
}

// The lines of a text one at a time, as a list of lines loads them: a line ends at CR, at LF or at
// the pair CR LF.
class LineCursor
{
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}

    // The next line, false at the end of the text.
    bool next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        const std::size_t start = m_pos;
        const std::size_t stop = nextBreak(start);
        m_pos = stop;
        if (m_pos < m_text.size() && m_text[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        line = m_text.substr(start, stop - start);
        return true;
    }

private:
    // The first CR or LF from a position on, or the end. Eight bytes at a time: the lowest byte of a
    // word that equals CR or LF is found with the zero-byte test on the word XORed with each (the
    // test is exact for the lowest such byte, which is all that is needed).
    std::size_t nextBreak(std::size_t from) const
    {
        const char* data = m_text.data();
        const std::size_t size = m_text.size();
        std::size_t at = from;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101u;
            constexpr std::uint64_t highs = 0x8080808080808080u;
            for (; at + 8 <= size; at += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, data + at, sizeof word);
                const std::uint64_t cr = word ^ (ones * '\r');
                const std::uint64_t lf = word ^ (ones * '\n');
                const std::uint64_t hits = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
                if (hits != 0)
                    return at + static_cast<std::size_t>(std::countr_zero(hits) / 8);
            }
        }
        for (; at < size; ++at) {
            if (data[at] == '\r' || data[at] == '\n')
                return at;
        }
        return size;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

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

// The caption lines among the next `count` lines, fewer when the text ends first: one per record
// that the record reader will start.
std::size_t captionLines(LineCursor lines, std::uint64_t count)
{
    std::size_t captions = 0;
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

// A text of the body made storable by the card data's rules; every Windows-1252 character can be
// held, so only control characters (an inner TAB too) and a caption's leading "@" can go.
QString storableFromCp1252(std::string_view bytes, bool caption)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    const auto& table = cp1252Table();
    bool controls = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(table[byte]);
        controls |= byte < 0x20;
    }
    const bool badStart = caption && !bytes.empty() && bytes.front() == '@';
    if (!controls && !badStart)
        return text;
    return caption ? CardData::StorableCaption(text) : CardData::StorableText(text);
}

// Texts that many records share (the caption of one blank, group names, ratings, dictionaries) are
// held once: equal texts share one QString, which keeps an open card's memory near its file's size.
class TextPool
{
public:
    explicit TextPool(bool captions) : m_captions(captions) {}

    QString get(std::string_view bytes)
    {
        const auto found = m_texts.find(bytes);
        if (found != m_texts.end())
            return found->second;
        QString text = storableFromCp1252(bytes, m_captions);
        if (m_texts.size() < kMaxTexts)
            m_texts.emplace(bytes, text);
        return text;
    }

private:
    static constexpr std::size_t kMaxTexts = 4096;
    bool m_captions;
    std::unordered_map<std::string_view, QString> m_texts; // views into the body being read
};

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

// Sets one value of a record from its trimmed text; false when the group index is not decimal.
bool setValue(TPasswordRecord& record, std::size_t value, std::string_view text, TextPool& shared)
{
    switch (static_cast<Column>(value + 1)) {
    case Column::IDENTIFICATIVO:
        record.IDENTIFICATIVO = storableFromCp1252(text, false);
        return true;
    case Column::URL:
        record.URL = storableFromCp1252(text, false);
        return true;
    case Column::USER_NAME:
        record.USER_NAME = storableFromCp1252(text, false);
        return true;
    case Column::PASSWORD:
        record.PASSWORD = passwordFromLine(text);
        return true;
    case Column::PAROLA:
        record.PAROLA = shared.get(text);
        return true;
    case Column::ABX: {
        const auto index = parseIndex(text);
        if (!index)
            return false;
        record.ABX = *index;
        return true;
    }
    case Column::GRUPPI:
        record.GRUPPI = shared.get(text);
        return true;
    case Column::DATA:
        record.DATA = storableFromCp1252(text, false);
        return true;
    case Column::VALUT:
        record.VALUT = shared.get(text);
        return true;
    case Column::IMG:
        // The icon only picks a picture: one that is not a number shows the first.
        record.IMG = parseIndex(text).value_or(0);
        return true;
    case Column::MEMOR:
        record.MEMOR = shared.get(text);
        return true;
    case Column::DIZIO:
        record.DIZIO = shared.get(text);
        return true;
    case Column::CHR:
        record.CHR = shared.get(text);
        return true;
    case Column::N_DIZIO:
        record.N_DIZIO = shared.get(text);
        return true;
    case Column::GRUPPO:
        break;
    }
    return false;
}

// Reads the record lines: a caption line starts a record, a TAB line adds its next value, an "@"
// line sets its icon from the digit after it.
class RecordReader
{
public:
    explicit RecordReader(std::vector<TPasswordRecord>& records) : m_records(records) {}

    bool take(std::string_view line)
    {
        if (!line.empty() && line.front() == '\t') {
            if (!m_current || m_values == kValueCount)
                return false;
            if (m_values == kImgValue)
                m_imgGiven = true;
            return setValue(*m_current, m_values++, trimmed(line.substr(1)), m_sharedValues);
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
        m_current->GRUPPO = m_captions.get(line);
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
        m_current = nullptr;
        m_values = 0;
        m_imgGiven = false;
        m_iconLine.reset();
        return true;
    }

private:
    std::vector<TPasswordRecord>& m_records;
    TextPool m_captions{true};
    TextPool m_sharedValues{false};
    TPasswordRecord* m_current = nullptr;
    std::size_t m_values = 0;
    bool m_imgGiven = false;
    std::optional<int> m_iconLine;
};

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

std::optional<SecureString> BuildCardBody(const CardData& card, std::string_view recordKeyLine,
                                          std::string_view programKey)
{
    if (!treeIsWellShaped(card.Tw2))
        return std::nullopt;
    if (std::any_of(card.ListBox11.begin(), card.ListBox11.end(), [](int icon) { return icon < 0; }))
        return std::nullopt;
    if (!validRecordKeyLine(recordKeyLine, programKey))
        return std::nullopt;

    BodyWriter out(estimateBodySize(card, recordKeyLine));
    const std::uint64_t counts[kCountLines] = {
        card.Tw2.size(),       card.Lv_pas1.size() * kColumnCount, static_cast<std::uint64_t>(card.Listalfa.size()), 1,
        card.ListBox11.size(),
    };
    for (const std::uint64_t count : counts) {
        out.putNumber(count);
        out.endLine();
    }
    for (const GroupNode& node : card.Tw2) {
        out.putTabs(node.depth);
        if (!out.putStorable(node.text, false))
            return std::nullopt;
        out.endLine();
    }
    for (const TPasswordRecord& record : card.Lv_pas1) {
        if (!putRecord(out, record))
            return std::nullopt;
    }
    for (const QString& line : card.Listalfa) {
        if (!out.putAlphabetLine(line))
            return std::nullopt;
        out.endLine();
    }
    out.putBytes(recordKeyLine);
    out.endLine();
    for (const int icon : card.ListBox11) {
        out.putNumber(static_cast<std::uint64_t>(icon));
        out.endLine();
    }
    return out.take();
}

std::string EncryptCardBody(std::string_view body, std::string_view masterString, CardCipher cipher)
{
    SecureString encoded(body);
    TEncodedStream::encode(encoded.bytes(), encoded.size());
    const BlockKey key = DeriveBlockKey(masterString);
    const auto blockCipher = makeBlockCipher(cipher);
    return blockstream::encryptBuffer(*blockCipher, key, encoded.view());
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
    TEncodedStream::decode(plain->bytes(), plain->size());
    result.cipher = *cipher;
    result.body = std::move(*plain);
    return result;
}

std::optional<OpenedCard> ParseCardBody(std::string_view body, std::string_view programKey)
{
    body = body.substr(0, body.find('\0'));
    if (!body.ends_with(kLineBreak))
        return std::nullopt;
    // Every line takes at least one byte: a bound for every count, and for what is reserved from one.
    const std::uint64_t maxLines = body.size();
    LineCursor lines(body);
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

    // Reserved for the records the section holds, never for what its count claims.
    card.Lv_pas1.reserve(captionLines(lines, recordLines));
    RecordReader records(card.Lv_pas1);
    for (std::uint64_t i = 0; i < recordLines; ++i) {
        if (!lines.next(line) || !records.take(line))
            return std::nullopt;
    }
    if (!records.finish())
        return std::nullopt;
    card.RebuildListIndex();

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

    if (!validRecordKeyLine(opened.recordKeyLine, programKey))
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
    auto opened = ParseCardBody(decrypted.body, programKey);
    if (!opened) {
        result.error = CardReadError::NotACard;
        return result;
    }
    result.opened = std::move(*opened);
    result.opened.cipher = decrypted.cipher;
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
