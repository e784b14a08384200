#include "CardCodec.h"

#include "card/CardBodyRules.h"
#include "card/KeyStore.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvonel {

using namespace cardbody;

namespace {

// Writes the body into one buffer of wiping memory sized once from a bound on its bytes (every
// character of a text is at most one byte), through a plain index: the bound is checked at each
// step all the same, and the buffer grows should it ever be passed.
class BodyWriter
{
public:
    // `headroom` bytes are left at the front of the buffer for the caller.
    BodyWriter(std::size_t headroom, std::size_t bound) : m_out(headroom + bound, '\0'), m_at(headroom) {}

    // Passes the body on to `spill` a run at a time instead of holding it whole: at each spill point
    // once kSpillSize bytes are written, and at the end. Every run but the last is a whole number of
    // kSpillBlock bytes; the buffer keeps only the bytes after the last run.
    using Spill = std::function<void(std::uint8_t* bytes, std::size_t size, bool last)>;
    explicit BodyWriter(Spill spill) : m_out(2 * kSpillSize, '\0'), m_at(0), m_spill(std::move(spill)) {}

    // A place between two parts of the body where a spill may run.
    void spillPoint()
    {
        if (m_spill && m_at >= kSpillSize)
            spillRun(m_at - m_at % kSpillBlock, false);
    }

    // The rest of the body to the spill.
    void spillEnd()
    {
        if (m_spill && m_at != 0)
            spillRun(m_at, true);
    }

    enum class Put { Ok, NotStorable, NotEncodable };
    enum class Rule { Text, Caption, AsItIs };

    // Appends the text's Windows-1252 bytes, or nothing when it cannot be encoded or, by the rule, it
    // needs making storable: a control character, TAB included wherever it stands, or a caption's
    // leading "@".
    Put putText(const QString& text, Rule rule)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
        const auto size = static_cast<std::size_t>(text.size());
        if (rule == Rule::Caption && size > 0 && chars[0] == u'@')
            return Put::NotStorable;
        char* out = room(size);
        std::size_t i = 0;
#if defined(__SSE2__)
        // Eight characters at a time while each is written as it is: below 0x100, with bits 5 and 6
        // not both clear (no control character and none of 0x80 to 0x9F, where Windows-1252 and
        // Latin-1 part).
        if (rule != Rule::AsItIs) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
            const __m128i bits = _mm_set1_epi16(0x0060);
            for (; i + 8 <= size; i += 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
                const __m128i below256 = _mm_cmpeq_epi16(_mm_and_si128(units, high), zero);
                const __m128i special = _mm_cmpeq_epi16(_mm_and_si128(units, bits), zero);
                if (_mm_movemask_epi8(_mm_andnot_si128(special, below256)) != 0xFFFF)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
            }
        }
#endif
        for (; i < size; ++i) {
            const char16_t u = chars[i];
            if (u < 0x100 && (u & 0x60) != 0) {
                out[i] = static_cast<char>(u);
                continue;
            }
            if (rule != Rule::AsItIs && u < 0x20)
                return Put::NotStorable;
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out[i] = static_cast<char>(u);
                continue;
            }
            const auto byte = cp1252::fromUnicode(QChar(u));
            if (!byte)
                return Put::NotEncodable;
            out[i] = static_cast<char>(*byte);
        }
        m_at += size;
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
        char* out = room(bytes.size());
        std::size_t n = 0;
        for (char c : bytes) {
            out[n] = c;
            n += static_cast<unsigned char>(c) >= 0x20 ? 1 : 0;
        }
        m_at += n;
    }

    void putBytes(std::string_view bytes)
    {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        m_at += bytes.size();
    }

    void putNumber(std::uint64_t value)
    {
        char* out = room(kMaxDigits);
        m_at += static_cast<std::size_t>(std::to_chars(out, out + kMaxDigits, value).ptr - out);
    }

    void putTabs(int count)
    {
        for (int i = 0; i < count; ++i)
            putTab();
    }

    void putTab()
    {
        *room(1) = '\t';
        ++m_at;
    }

    void endLine()
    {
        char* out = room(2);
        out[0] = '\r';
        out[1] = '\n';
        m_at += 2;
    }

    // The buffer, the headroom first, as long as what was written.
    SecureString take()
    {
        m_out.resize(m_at);
        return std::move(m_out);
    }

    static constexpr std::size_t kMaxDigits = 20;
    static constexpr std::size_t kSpillSize = 64 * 1024;
    static constexpr std::size_t kSpillBlock = 16; // a multiple of every card cipher's block

private:
    void spillRun(std::size_t size, bool last)
    {
        auto* bytes = reinterpret_cast<std::uint8_t*>(m_out.data());
        m_spill(bytes, size, last);
        std::memmove(bytes, bytes + size, m_at - size);
        m_at -= size;
    }

    // Where `size` more bytes go.
    char* room(std::size_t size)
    {
        if (m_out.size() - m_at < size)
            m_out.resize(std::max(m_out.size() * 2, m_at + size));
        return m_out.data() + m_at;
    }

    SecureString m_out;
    std::size_t m_at;
    Spill m_spill;
};

// Encodes, encrypts and writes the runs of a body while the next run is made: one thread encrypts,
// another writes, each run in the order given, through a few buffers of wiping memory that the runs
// are copied into. A body of one run is done on the caller's thread.
class RunWriter
{
public:
    RunWriter(TDCP_blockcipher& cipher, ByteSink& out) : m_cipher(cipher), m_out(out) {}
    ~RunWriter() { close(); }
    RunWriter(const RunWriter&) = delete;
    RunWriter& operator=(const RunWriter&) = delete;

    // Every run but the last is whole blocks, so the chain runs on from one run to the next as over
    // the whole body. Rethrows what the sink threw for an earlier run.
    void put(std::uint8_t* bytes, std::size_t size, bool last)
    {
        if (last && !m_encrypter.joinable()) {
            encrypt(bytes, size);
            m_out.write(bytes, size);
            return;
        }
        if (!m_encrypter.joinable()) {
            m_encrypter = std::thread([this] { encryptRuns(); });
            m_writer = std::thread([this] { writeRuns(); });
        }
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_given - m_written < kRuns || m_failure; });
            if (m_failure)
                std::rethrow_exception(m_failure);
        }
        // The threads touch only the runs given and not yet written, never this one.
        SecureString& run = m_runs[m_given % kRuns];
        run.resize(size);
        std::memcpy(run.data(), bytes, size);
        {
            const std::lock_guard lock(m_mutex);
            ++m_given;
        }
        m_changed.notify_all();
    }

    // Waits until every run is written; rethrows what the sink threw.
    void finish()
    {
        close();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static constexpr std::size_t kRuns = 4;

    void encrypt(std::uint8_t* bytes, std::size_t size)
    {
        TEncodedStream::Encode(bytes, size);
        m_cipher.EncryptCBC(bytes, bytes, size);
    }

    // Takes the next run after `done` once `ready` passes it; false when there is none to come.
    bool next(const std::size_t& done, const std::size_t& ready, const bool& readyClosed)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return done < ready || readyClosed || m_failure; });
        return done < ready && !m_failure;
    }

    void advance(std::size_t& counter)
    {
        {
            const std::lock_guard lock(m_mutex);
            ++counter;
        }
        m_changed.notify_all();
    }

    // Keeps the exception being handled for the caller and stops both threads.
    void fail()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
        m_changed.notify_all();
    }

    void encryptRuns()
    {
        while (next(m_encrypted, m_given, m_closed)) {
            SecureString& run = m_runs[m_encrypted % kRuns];
            try {
                encrypt(run.bytes(), run.size());
            } catch (...) {
                fail();
                break;
            }
            advance(m_encrypted);
        }
        const std::lock_guard lock(m_mutex);
        m_encryptionDone = true;
        m_changed.notify_all();
    }

    void writeRuns()
    {
        while (next(m_written, m_encrypted, m_encryptionDone)) {
            const SecureString& run = m_runs[m_written % kRuns];
            try {
                m_out.write(run.bytes(), run.size());
            } catch (...) {
                fail();
                return;
            }
            advance(m_written);
        }
    }

    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        if (m_encrypter.joinable())
            m_encrypter.join();
        if (m_writer.joinable())
            m_writer.join();
    }

    TDCP_blockcipher& m_cipher;
    ByteSink& m_out;
    std::array<SecureString, kRuns> m_runs;
    // Runs given by the caller, encrypted and written; each count only passes the one before it.
    std::size_t m_given = 0;
    std::size_t m_encrypted = 0;
    std::size_t m_written = 0;
    bool m_closed = false;
    bool m_encryptionDone = false;
    std::exception_ptr m_failure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_encrypter;
    std::thread m_writer;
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

// The most bytes the body can take: every character of a text is one byte at most, a number
// kMaxDigits, a line break two.
std::size_t bodyBound(const CardData& card, std::string_view recordKeyLine)
{
    constexpr std::size_t line = 2;
    constexpr std::size_t number = BodyWriter::kMaxDigits + line;
    std::size_t size = kCountLines * number + recordKeyLine.size() + line + card.ListBox11.size() * number;
    for (const GroupNode& node : card.Tw2)
        size += static_cast<std::size_t>(std::max(node.depth, 0)) + static_cast<std::size_t>(node.text.size()) + line;
    for (const TPasswordRecord& record : card.Lv_pas1) {
        size += static_cast<std::size_t>(record.GRUPPO.size()) + line + kValueCount * (1 + line) +
                record.PASSWORD.size() + 2 * BodyWriter::kMaxDigits;
        for (const Column column : kTextValues)
            size += static_cast<std::size_t>((record.*textMember(column)).size());
    }
    for (const QString& alphabetLine : card.Listalfa)
        size += static_cast<std::size_t>(alphabetLine.size()) + line;
    return size;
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
            ok = out.putStorable(record.*textMember(column), false);
            break;
        }
        if (!ok)
            return false;
        out.endLine();
    }
    return true;
}

// Whether the card's tree, icons and record key line can be written; its texts are checked as they are.
bool bodyCanStart(const CardData& card, std::string_view recordKeyLine, std::string_view programKey)
{
    if (!treeIsWellShaped(card.Tw2))
        return false;
    if (std::any_of(card.ListBox11.begin(), card.ListBox11.end(), [](int icon) { return icon < 0; }))
        return false;
    return validRecordKeyLine(recordKeyLine, programKey);
}

// Writes the card body; false when a text cannot be written (bodyCanStart is the caller's).
bool writeBody(BodyWriter& out, const CardData& card, std::string_view recordKeyLine)
{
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
            return false;
        out.endLine();
        out.spillPoint();
    }
    const std::vector<TPasswordRecord>& records = card.Lv_pas1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The texts of a record lie apart on the heap: they are fetched a record ahead, so that the
        // writing seldom waits for memory.
        if (i + 1 < records.size()) {
            const TPasswordRecord& next = records[i + 1];
            __builtin_prefetch(next.GRUPPO.constData());
            __builtin_prefetch(next.PASSWORD.data());
            for (const Column column : kTextValues)
                __builtin_prefetch((next.*textMember(column)).constData());
        }
        if (!putRecord(out, records[i]))
            return false;
        out.spillPoint();
    }
    for (const QString& line : card.Listalfa) {
        if (!out.putAlphabetLine(line))
            return false;
        out.endLine();
        out.spillPoint();
    }
    out.putBytes(recordKeyLine);
    out.endLine();
    for (const int icon : card.ListBox11) {
        out.putNumber(static_cast<std::uint64_t>(icon));
        out.endLine();
    }
    out.spillEnd();
    return true;
}

// The card body after `headroom` bytes left at the front of the same buffer.
std::optional<SecureString> buildBody(const CardData& card, std::string_view recordKeyLine, std::string_view programKey,
                                      std::size_t headroom)
{
    if (!bodyCanStart(card, recordKeyLine, programKey))
        return std::nullopt;
    BodyWriter out(headroom, bodyBound(card, recordKeyLine));
    if (!writeBody(out, card, recordKeyLine))
        return std::nullopt;
    return out.take();
}

} // namespace

std::optional<SecureString> BuildCardBody(const CardData& card, std::string_view recordKeyLine,
                                          std::string_view programKey)
{
    return buildBody(card, recordKeyLine, programKey, 0);
}

std::string EncryptCardBody(std::string_view body, std::string_view masterString, CardCipher cipher)
{
    SecureString encoded(body);
    TEncodedStream::Encode(encoded.bytes(), encoded.size());
    const BlockKey key = DeriveBlockKey(masterString);
    const auto blockCipher = makeBlockCipher(cipher);
    return blockstream::encryptBuffer(*blockCipher, key, encoded.view());
}

std::optional<SecureString> BuildCardFile(const CardData& card, std::string_view recordKeyLine,
                                          std::string_view masterString, CardCipher cipher, std::string_view programKey)
{
    auto file = buildBody(card, recordKeyLine, programKey, blockstream::kHeaderSize);
    if (!file)
        return std::nullopt;
    TEncodedStream::Encode(file->bytes() + blockstream::kHeaderSize, file->size() - blockstream::kHeaderSize);
    const BlockKey key = DeriveBlockKey(masterString);
    blockstream::encryptInPlace(*makeBlockCipher(cipher), key, file->bytes(), file->size());
    return file;
}

bool WriteCardFileTo(ByteSink& out, const CardData& card, std::string_view recordKeyLine, std::string_view masterString,
                     CardCipher cipher, std::string_view programKey)
{
    if (!bodyCanStart(card, recordKeyLine, programKey))
        return false;
    const BlockKey key = DeriveBlockKey(masterString);
    const auto blockCipher = makeBlockCipher(cipher);
    struct WipeOnExit
    {
        TDCP_blockcipher& cipher;
        ~WipeOnExit() { cipher.Wipe(); }
    } wipe{*blockCipher};
    const blockstream::Header header = blockstream::begin(*blockCipher, key);
    out.write(header.data(), header.size());
    RunWriter runs(*blockCipher, out);
    BodyWriter body([&runs](std::uint8_t* bytes, std::size_t size, bool last) { runs.put(bytes, size, last); });
    if (!writeBody(body, card, recordKeyLine))
        return false;
    runs.finish();
    return true;
}

} // namespace tarvonel
