/*
 * Turns a key into 40 subkeys and four lookup tables, then encrypts or decrypts single 16-byte
 * blocks with them. setKey uses one function, h, for both: with the key words as its list it makes
 * the subkeys, with the Reed-Solomon words it fills the tables. The block methods read only these
 * two arrays, so setKey has to run first; until then both are zero. Decryption walks the same
 * rounds backwards.
 */
#include "archive/TwofishVariant.h"

#include "platform/SecureString.h"

#include <algorithm>
#include <cstring>

namespace tarvonel {

namespace {

using Nibbles = std::array<std::uint8_t, 16>;

// The fixed permutations q0 and q1, each built from four 4-bit permutations.
constexpr std::array<std::uint8_t, 256> makeQ(const Nibbles& t0, const Nibbles& t1, const Nibbles& t2,
                                              const Nibbles& t3)
{
    const auto ror4 = [](unsigned x) { return ((x >> 1) | (x << 3)) & 0xF; };
    std::array<std::uint8_t, 256> q{};
    for (unsigned x = 0; x < 256; ++x) {
        // With the tables of kQ0, x = 0 gives a1 = b1 = 0, then a2 = 8 and b2 = 0xE, then a3 = 6
        // and b3 = 0xF, then a4 = 9 and b4 = 0xA, so q[0] is 0xA9.
        const unsigned a0 = x >> 4, b0 = x & 0xF;
        const unsigned a1 = a0 ^ b0, b1 = (a0 ^ ror4(b0) ^ (8 * a0)) & 0xF;
        const unsigned a2 = t0[a1], b2 = t1[b1];
        const unsigned a3 = a2 ^ b2, b3 = (a2 ^ ror4(b2) ^ (8 * a2)) & 0xF;
        const unsigned a4 = t2[a3], b4 = t3[b3];
        q[x] = static_cast<std::uint8_t>(16 * b4 + a4);
    }
    return q;
}

constexpr std::array<std::uint8_t, 256> kQ0 =
    makeQ({0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
          {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
          {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
          {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA});
constexpr std::array<std::uint8_t, 256> kQ1 =
    makeQ({0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
          {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
          {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
          {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA});

constexpr std::uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
constexpr std::uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                                    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                                    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                                    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Product in GF(2^8) modulo the given polynomial: 0x169 for the MDS matrix, 0x14D for the RS code.
std::uint8_t gfMul(std::uint8_t a, std::uint8_t b, unsigned poly)
{
    // x stays below 0x100: when doubling sets bit 8, the XOR with the polynomial, which has that
    // bit too, clears it. For a = 0x80, b = 2 and 0x169, x becomes 0x100 and then 0x69, the
    // result.
    unsigned x = a, r = 0;
    while (b != 0) {
        if ((b & 1) != 0)
            r ^= x;
        b = static_cast<std::uint8_t>(b >> 1);
        x <<= 1;
        if ((x & 0x100) != 0)
            x ^= poly;
    }
    return static_cast<std::uint8_t>(r);
}

// n has to be 1 to 31, because n = 0 would shift a 32-bit value by 32, which is undefined.
std::uint32_t rol(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

std::uint32_t ror(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

std::uint8_t byteOf(std::uint32_t word, int i)
{
    return static_cast<std::uint8_t>(word >> (8 * i));
}

std::uint32_t load32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void store32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = byteOf(v, i);
}

// Byte j of the h function's input through its chain of q permutations and list words l[0..k-1].
std::uint8_t hChain(int j, std::uint8_t y, const std::uint32_t* l, int k)
{
    // Which permutation each stage applies at each byte position, from the innermost stage out.
    static constexpr bool kUseQ1[5][4] = {
        {true, false, false, true}, // stage of l[3] (256-bit keys)
        {true, true, false, false}, // stage of l[2] (192 and 256)
        {false, true, false, true}, // stage of l[1]
        {false, false, true, true}, // stage of l[0]
        {true, false, true, false}, // the last permutation
    };
    const auto q = [&](int stage, std::uint8_t v) { return kUseQ1[stage][j] ? kQ1[v] : kQ0[v]; };
    // Shorter keys enter the chain later: with k = 2 the first two stages are skipped, and l[2]
    // and l[3] are not read.
    if (k == 4)
        y = static_cast<std::uint8_t>(q(0, y) ^ byteOf(l[3], j));
    if (k >= 3)
        y = static_cast<std::uint8_t>(q(1, y) ^ byteOf(l[2], j));
    y = static_cast<std::uint8_t>(q(2, y) ^ byteOf(l[1], j));
    y = static_cast<std::uint8_t>(q(3, y) ^ byteOf(l[0], j));
    return q(4, y);
}

// One column of the MDS product, with row 0 in the lowest byte. The XOR of the four columns is the
// whole product, so each input byte can be worked out alone.
std::uint32_t mdsColumn(int j, std::uint8_t y)
{
    std::uint32_t z = 0;
    for (int i = 0; i < 4; ++i)
        z |= std::uint32_t(gfMul(kMds[i][j], y, 0x169)) << (8 * i);
    return z;
}

std::uint32_t h(std::uint32_t x, const std::uint32_t* l, int k)
{
    std::uint32_t z = 0;
    for (int j = 0; j < 4; ++j)
        z ^= mdsColumn(j, hChain(j, byteOf(x, j), l, k));
    return z;
}

} // namespace

TwofishVariant::~TwofishVariant()
{
    secureWipe(m_subkeys.data(), sizeof m_subkeys);
    secureWipe(m_sbox.data(), sizeof m_sbox);
}

void TwofishVariant::setKey(const std::uint8_t* key, std::size_t size)
{
    size = std::min(size, kMaxKeySize);
    // A 20-byte key gives k = 3, and zeros from padded fill it up to 24 bytes. key is not read
    // when size is 0.
    const int k = size <= 16 ? 2 : size <= 24 ? 3 : 4;
    std::uint8_t padded[kMaxKeySize] = {};
    if (size > 0)
        std::memcpy(padded, key, size);

    std::uint32_t even[4] = {}, odd[4] = {}, s[4] = {};
    for (int i = 0; i < k; ++i) {
        // Each 8-byte group gives one word to even, one to odd and, over all 8 bytes, one S-box
        // word. With k = 2, bytes 0 to 7 end up in s[1] and bytes 8 to 15 in s[0].
        even[i] = load32(padded + 8 * i);
        odd[i] = load32(padded + 8 * i + 4);
        std::uint32_t word = 0;
        for (int row = 0; row < 4; ++row) {
            std::uint8_t b = 0;
            for (int col = 0; col < 8; ++col)
                b ^= gfMul(kRs[row][col], padded[8 * i + col], 0x14D);
            word |= std::uint32_t(b) << (8 * row);
        }
        // The S-box words are used in reverse order.
        s[k - 1 - i] = word;
    }

    constexpr std::uint32_t rho = 0x01010101;
    for (std::uint32_t i = 0; i < 20; ++i) {
        // Multiplying by rho copies a small number into all four bytes: for i = 19 the two inputs
        // are 0x26262626 and 0x27272727.
        const std::uint32_t a = h(2 * i * rho, even, k);
        const std::uint32_t b = rol(h((2 * i + 1) * rho, odd, k), 8);
        m_subkeys[2 * i] = a + b;
        m_subkeys[2 * i + 1] = rol(m_oddSubkeys == OddSubkeys::Standard ? a + 2 * b : a + (b >> 1), 9);
    }
    // Folds S-box and MDS column into one table, so that g(x) equals h(x, s, k) with four lookups,
    // and s can be wiped below.
    for (int j = 0; j < 4; ++j) {
        for (unsigned x = 0; x < 256; ++x)
            m_sbox[j][x] = mdsColumn(j, hChain(j, static_cast<std::uint8_t>(x), s, k));
    }
    secureWipe(padded, sizeof padded);
    secureWipe(even, sizeof even);
    secureWipe(odd, sizeof odd);
    secureWipe(s, sizeof s);
}

std::uint32_t TwofishVariant::g(std::uint32_t x) const
{
    return m_sbox[0][byteOf(x, 0)] ^ m_sbox[1][byteOf(x, 1)] ^ m_sbox[2][byteOf(x, 2)] ^ m_sbox[3][byteOf(x, 3)];
}

void TwofishVariant::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    // The whole block is loaded before any of it is stored, so in and out may be the same buffer.
    std::uint32_t r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = load32(in + 4 * i) ^ m_subkeys[i];
    for (int round = 0; round < 16; ++round) {
        const std::uint32_t t0 = g(r[0]);
        const std::uint32_t t1 = g(rol(r[1], 8));
        // Subkeys 0 to 7 are used for whitening, so the rounds start at 8 and reach 39 in round
        // 15.
        const std::uint32_t f0 = t0 + t1 + m_subkeys[2 * round + 8];
        const std::uint32_t f1 = t0 + 2 * t1 + m_subkeys[2 * round + 9];
        const std::uint32_t r2 = ror(r[2] ^ f0, 1);
        const std::uint32_t r3 = rol(r[3], 1) ^ f1;
        r[2] = r[0];
        r[3] = r[1];
        r[0] = r2;
        r[1] = r3;
    }
    // The last round's swap is undone by the output order.
    for (int i = 0; i < 4; ++i)
        store32(out + 4 * i, r[(i + 2) % 4] ^ m_subkeys[i + 4]);
    secureWipe(r, sizeof r);
}

void TwofishVariant::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    std::uint32_t r[4];
    for (int i = 0; i < 4; ++i)
        r[(i + 2) % 4] = load32(in + 4 * i) ^ m_subkeys[i + 4];
    for (int round = 15; round >= 0; --round) {
        // Swapping first brings back the halves the round started from. r[0] and r[1] are then the
        // inputs g had in encryption, f0 and f1 come out the same, and g needs no inverse.
        std::swap(r[0], r[2]);
        std::swap(r[1], r[3]);
        const std::uint32_t t0 = g(r[0]);
        const std::uint32_t t1 = g(rol(r[1], 8));
        const std::uint32_t f0 = t0 + t1 + m_subkeys[2 * round + 8];
        const std::uint32_t f1 = t0 + 2 * t1 + m_subkeys[2 * round + 9];
        // Encryption XORs r[2] and then rotates it right, so here it is rotated left and then
        // XORed. r[3] is the mirror case.
        r[2] = rol(r[2], 1) ^ f0;
        r[3] = ror(r[3] ^ f1, 1);
    }
    for (int i = 0; i < 4; ++i)
        store32(out + 4 * i, r[i] ^ m_subkeys[i]);
    secureWipe(r, sizeof r);
}

} // namespace tarvonel
