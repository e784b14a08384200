/*
 * Encrypts and decrypts single 16-byte blocks with the AES rounds, under a key schedule that can
 * differ from the standard for 8-word keys. The substitution and multiplication tables are
 * computed at compile time from the field arithmetic. setKey has to come first: it fixes the
 * number of rounds and fills the round keys, which encryptBlock walks upwards and decryptBlock
 * downwards. Before it there are zero rounds and zero keys, and a block comes out unchanged.
 */
#include "archive/RijndaelVariant.h"

#include "platform/SecureString.h"

#include <algorithm>
#include <cstring>

namespace tarvonel {

namespace {

// Multiplies by 2 in GF(2^8). The cast drops the bit shifted out at the top, and 0x1B stands in
// for it: 0x57 becomes 0xAE, and 0xAE becomes 0x47.
constexpr std::uint8_t xtime(std::uint8_t x)
{
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) != 0 ? 0x1B : 0x00));
}

// Adds up a times each power of two that is set in b, doubling a on the way. For a = 2 and b = 9
// that is 0x02 ^ 0x10 = 0x12.
constexpr std::uint8_t gfMul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t r = 0;
    while (b != 0) {
        if ((b & 1) != 0)
            r ^= a;
        a = xtime(a);
        b = static_cast<std::uint8_t>(b >> 1);
    }
    return r;
}

// n must lie between 0 and 8. The cast drops the bits shifted past the top: 0x81 by 1 gives 0x03.
constexpr std::uint8_t rotl8(std::uint8_t x, int n)
{
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

struct Tables
{
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inverseSbox{};
    std::array<std::uint8_t, 256> mul9{}, mul11{}, mul13{}, mul14{};
};

// The S-box is the multiplicative inverse in GF(2^8) followed by the FIPS-197 affine map; the
// inverses come from the powers of the generator 3.
constexpr Tables makeTables()
{
    Tables t;
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t p = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = p;
        log[p] = static_cast<std::uint8_t>(i);
        // p ^ xtime(p) is p times 3. The powers of 3 run through all 255 nonzero values before
        // they repeat, so log is filled for each x except 0.
        p = static_cast<std::uint8_t>(p ^ xtime(p));
    }
    for (int x = 0; x < 256; ++x) {
        // The inverse of 3^n is 3^(255 - n). The remainder matters for x = 1, whose log is 0: it
        // selects exp[0] = 1 instead of exp[255], which is never filled. Zero has no inverse and
        // maps to 0.
        const std::uint8_t inv = x == 0 ? 0 : exp[(255 - log[x]) % 255];
        const auto s =
            static_cast<std::uint8_t>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
        // For x = 1 the inverse is 1 and s is 0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 ^ 0x63 = 0x7C, so
        // inverseSbox[0x7C] becomes 1.
        t.sbox[x] = s;
        t.inverseSbox[s] = static_cast<std::uint8_t>(x);
        const auto b = static_cast<std::uint8_t>(x);
        t.mul9[x] = gfMul(b, 9);
        t.mul11[x] = gfMul(b, 11);
        t.mul13[x] = gfMul(b, 13);
        t.mul14[x] = gfMul(b, 14);
    }
    return t;
}

constexpr Tables kTables = makeTables();

// The state holds the block column by column: byte 4c + r is row r of column c.
void addRoundKey(std::uint8_t* s, const std::uint8_t* key)
{
    for (std::size_t i = 0; i < 16; ++i)
        s[i] ^= key[i];
}

void substitute(std::uint8_t* s, const std::array<std::uint8_t, 256>& box)
{
    for (std::size_t i = 0; i < 16; ++i)
        s[i] = box[s[i]];
}

// Row r moves r columns to the left (right when inverse).
void shiftRows(std::uint8_t* s, bool inverse)
{
    // A separate copy is needed, since moving bytes in place would overwrite some not yet read.
    // For column 3, row 1, shifted is 1: forward, byte 1 goes to 13; inverse, byte 13 goes back to
    // 1.
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const int shifted = 4 * ((c + r) % 4) + r;
            if (inverse)
                t[shifted] = s[4 * c + r];
            else
                t[4 * c + r] = s[shifted];
        }
    }
    std::memcpy(s, t, sizeof t);
}

// Multiplies each column by the fixed matrix of 2, 3, 1, 1, with 3a formed as xtime(a) ^ a. The
// old bytes are saved first because each result needs all four. The column 01 00 00 00 becomes 02
// 01 01 03.
void mixColumns(std::uint8_t* s)
{
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* a = s + 4 * c;
        const std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<std::uint8_t>(xtime(a0) ^ xtime(a1) ^ a1 ^ a2 ^ a3);
        a[1] = static_cast<std::uint8_t>(a0 ^ xtime(a1) ^ xtime(a2) ^ a2 ^ a3);
        a[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ xtime(a2) ^ xtime(a3) ^ a3);
        a[3] = static_cast<std::uint8_t>(xtime(a0) ^ a0 ^ a1 ^ a2 ^ xtime(a3));
    }
}

// Undoes mixColumns with the factors 14, 11, 13 and 9 from the tables. For the column 02 01 01 03
// the first byte is 0x1C ^ 0x0B ^ 0x0D ^ 0x1B = 0x01.
void inverseMixColumns(std::uint8_t* s)
{
    const Tables& t = kTables;
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* a = s + 4 * c;
        const std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<std::uint8_t>(t.mul14[a0] ^ t.mul11[a1] ^ t.mul13[a2] ^ t.mul9[a3]);
        a[1] = static_cast<std::uint8_t>(t.mul9[a0] ^ t.mul14[a1] ^ t.mul11[a2] ^ t.mul13[a3]);
        a[2] = static_cast<std::uint8_t>(t.mul13[a0] ^ t.mul9[a1] ^ t.mul14[a2] ^ t.mul11[a3]);
        a[3] = static_cast<std::uint8_t>(t.mul11[a0] ^ t.mul13[a1] ^ t.mul9[a2] ^ t.mul14[a3]);
    }
}

void xorWord(std::uint8_t* word, const std::uint8_t* other)
{
    for (int i = 0; i < 4; ++i)
        word[i] ^= other[i];
}

void xorSubWord(std::uint8_t* word, const std::uint8_t* other)
{
    for (int i = 0; i < 4; ++i)
        word[i] ^= kTables.sbox[other[i]];
}

} // namespace

RijndaelVariant::~RijndaelVariant()
{
    secureWipe(m_roundKeys.data(), m_roundKeys.size());
}

void RijndaelVariant::setKey(const std::uint8_t* key, std::size_t size)
{
    size = std::min(size, kMaxKeySize);
    const int nk = size <= 16 ? 4 : size <= 24 ? 6 : 8;
    m_rounds = nk + 6;

    // The working words K, each step changing them in place and appending them to the round keys.
    std::uint8_t k[kMaxKeySize] = {};
    // An empty key may come with a null pointer, which memcpy must not get; the key is then all
    // zeros.
    if (size > 0)
        std::memcpy(k, key, size);
    const std::size_t needed = kBlockSize * static_cast<std::size_t>(m_rounds + 1);
    const auto words = static_cast<std::size_t>(nk);
    std::size_t have = 0;
    const auto append = [&] {
        // The last step may supply more than is needed. With 6 words, 208 bytes are made of eight
        // full steps of 24 and 16 bytes of a ninth.
        const std::size_t n = std::min(4 * words, needed - have);
        std::memcpy(m_roundKeys.data() + have, k, n);
        have += n;
    };
    append();
    std::uint8_t roundConstant = 1;
    while (have < needed) {
        const std::uint8_t* last = k + 4 * (words - 1);
        // The last word rotated by one byte and substituted, taken before the chaining changes it.
        std::uint8_t t[4] = {kTables.sbox[last[1]], kTables.sbox[last[2]], kTables.sbox[last[3]],
                             kTables.sbox[last[0]]};
        t[0] ^= roundConstant;
        roundConstant = xtime(roundConstant);
        xorWord(k, t);
        if (nk < 8) {
            for (std::size_t j = 1; j < words; ++j)
                xorWord(k + 4 * j, k + 4 * (j - 1));
        } else {
            // The variant chains words 4 to 7 here and 5 to 7 again after the substitution. The
            // two passes partly cancel: word 5 ends as its old value xor SubWord of the new word
            // 3. Encryption and decryption must use the same expansion.
            const std::size_t chained = m_expansion == Expansion::Variant ? 7 : 3;
            for (std::size_t j = 1; j <= chained; ++j)
                xorWord(k + 4 * j, k + 4 * (j - 1));
            xorSubWord(k + 16, k + 12);
            for (std::size_t j = 5; j < 8; ++j)
                xorWord(k + 4 * j, k + 4 * (j - 1));
        }
        append();
        secureWipe(t, sizeof t);
    }
    secureWipe(k, sizeof k);
}

// Works on a local copy, so in and out may be the same buffer. The last round leaves out
// mixColumns, as AES does.
void RijndaelVariant::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    std::uint8_t s[16];
    std::memcpy(s, in, sizeof s);
    addRoundKey(s, m_roundKeys.data());
    for (int round = 1; round <= m_rounds; ++round) {
        substitute(s, kTables.sbox);
        shiftRows(s, false);
        if (round != m_rounds)
            mixColumns(s);
        addRoundKey(s, m_roundKeys.data() + kBlockSize * static_cast<std::size_t>(round));
    }
    std::memcpy(out, s, sizeof s);
    secureWipe(s, sizeof s);
}

// Undoes encryptBlock from the last round key back to the first.
void RijndaelVariant::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    std::uint8_t s[16];
    std::memcpy(s, in, sizeof s);
    addRoundKey(s, m_roundKeys.data() + kBlockSize * static_cast<std::size_t>(m_rounds));
    for (int round = m_rounds - 1; round >= 0; --round) {
        shiftRows(s, true);
        substitute(s, kTables.inverseSbox);
        // The key is added before inverseMixColumns because the round keys are kept as encryption
        // uses them; swapping the two would need transformed keys. Round 0 has no mixing to undo.
        addRoundKey(s, m_roundKeys.data() + kBlockSize * static_cast<std::size_t>(round));
        if (round != 0)
            inverseMixColumns(s);
    }
    std::memcpy(out, s, sizeof s);
    secureWipe(s, sizeof s);
}

} // namespace tarvonel
