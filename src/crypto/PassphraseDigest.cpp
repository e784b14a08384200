#include "PassphraseDigest.h"

#include "platform/SecureString.h"

#include <algorithm>
#include <cstring>

namespace tarvonel {

namespace {

// The first 256 bytes of the fractional part of pi in hexadecimal.
constexpr std::array<std::uint8_t, 256> kPiBytes = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44, 0xA4, 0x09, 0x38,
    0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89, 0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0,
    0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C, 0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F,
    0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17, 0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6,
    0x98, 0xDF, 0xB5, 0xAC, 0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E,
    0x96, 0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7, 0x08, 0x01,
    0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69, 0xA4, 0x58, 0xFE, 0xA3, 0xF4,
    0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58, 0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE,
    0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5, 0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0,
    0x23, 0x28, 0x60, 0x85, 0xF0, 0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A,
    0x18, 0x0E, 0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27, 0x78,
    0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94, 0x57, 0x48, 0x98, 0x62,
    0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6, 0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8,
    0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};

std::uint32_t loadLe(const std::uint8_t* p)
{
    // Fixes the byte order whatever the machine: 01 02 03 04 loads as 0x04030201. Widening before
    // the shift keeps a high top byte out of a signed int's sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void storeLe(std::uint8_t* p, std::uint32_t w)
{
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
    p[2] = std::uint8_t(w >> 16);
    p[3] = std::uint8_t(w >> 24);
}

// clang-format off
void stateMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    // Each statement uses results of the ones before it, so neither the order nor the shift counts
    // can change without changing every digest and cipher block. Sums wrap mod 2^32.
    d += a; a += d; d ^= d >> 7;
    c += d; d += c; c ^= c << 13;
    b += c; c += b; b ^= b >> 17;
    a += b; b += a; a ^= a << 9;
    d += a; a += d; d ^= d >> 3;
    c += d; d += c; c ^= c << 7;
    b += c; c += b; b ^= a >> 15; // the shift is of a, as the format has it
    a += b; b += a; a ^= a << 11;
}
// clang-format on

void absorbByte(PassphraseDigestContext& ctx, std::uint8_t x)
{
    ctx.buffer[ctx.bufferIndex] ^= x;
    // The index wraps after 256 bytes, so byte 257 is XORed over the first position again.
    ctx.bufferIndex = (ctx.bufferIndex + 1) & 0xFF;

    // Only state bytes 0 to 7 (words 0 and 1, little-endian) take input.
    const std::uint32_t word = ctx.stateIndex / 4;
    // The sixth byte of a group has stateIndex 5, so it goes into word 1 shifted left by 8.
    const std::uint32_t shift = (ctx.stateIndex % 4) * 8;
    ctx.state[word] ^= std::uint32_t(x) << shift;
    if (++ctx.stateIndex == 8) {
        std::uint32_t a = ctx.state[0], b = ctx.state[1], c = ctx.state[2], d = ctx.state[3];
        for (int i = 0; i < 4; ++i)
            stateMix(a, b, c, d);
        // The words go back in reverse order, so what was mixed in d and c takes the next eight
        // input bytes.
        ctx.state = {d, c, b, a};
        ctx.stateIndex = 0;
    }
}

} // namespace

PassphraseDigestContext::~PassphraseDigestContext()
{
    // This overwrites the object's raw bytes, so its members must stay plain data that needs no
    // destruction of its own.
    secureWipe(this, sizeof *this);
}

MixCipherContext::~MixCipherContext()
{
    secureWipe(subkeys.data(), sizeof subkeys);
}

void PassphraseDigestInit(PassphraseDigestContext& ctx)
{
    ctx.bufferIndex = 0;
    ctx.buffer = kPiBytes;
    ctx.stateIndex = 0;
    ctx.state.fill(0x55555555u);
}

void PassphraseDigestUpdate(PassphraseDigestContext& ctx, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        absorbByte(ctx, data[i]);
}

void PassphraseDigestFinal(PassphraseDigestContext& ctx, std::uint8_t* out, std::size_t size)
{
    static constexpr std::uint8_t kPad[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // The padding is 1 to 8 bytes, so the last group is always mixed: after 5 input bytes it adds
    // 1, 0, 0, and after a multiple of 8 a whole group. These bytes enter the buffer too.
    PassphraseDigestUpdate(ctx, kPad, 8 - ctx.stateIndex);

    std::uint8_t key[16];
    for (int i = 0; i < 4; ++i)
        storeLe(key + 4 * i, ctx.state[i]);
    MixCipherContext mix;
    MixCipherInit(mix, key, 8, true);
    secureWipe(key, sizeof key);
    // The blocks are encrypted separately, with no chaining; they depend on the whole input
    // through the key made from the state.
    for (std::size_t block = 0; block < ctx.buffer.size(); block += 16)
        MixCipherEncrypt(mix, ctx.buffer.data() + block);
    // At most 256 bytes are written; if size is larger, the rest of out keeps its old content.
    std::memcpy(out, ctx.buffer.data(), std::min<std::size_t>(size, ctx.buffer.size()));
}

void PassphraseDigest(std::uint8_t* out, std::size_t outSize, const std::uint8_t* data, std::size_t size)
{
    PassphraseDigestContext ctx;
    PassphraseDigestInit(ctx);
    // The input is fully absorbed before Final writes, so out may overlap data.
    PassphraseDigestUpdate(ctx, data, size);
    PassphraseDigestFinal(ctx, out, outSize);
}

void GeneratePassphraseKey(std::uint8_t* key, std::size_t keySize, std::string_view passphrase)
{
    // The bytes are hashed as they stand, so the same passphrase in another text encoding gives
    // another key.
    PassphraseDigest(key, keySize, reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size());
}

void MixCipherInit(MixCipherContext& ctx, const std::uint8_t key[16], int rounds, bool encrypt)
{
    ctx.encrypt = encrypt;
    // A request for 2 rounds runs 4, and one for 20 runs 16. The upper limit matches the 32
    // subkeys made below, two for each round.
    ctx.rounds = std::clamp(rounds, 4, 16);
    const std::uint32_t k0 = loadLe(key), k1 = loadLe(key + 4), k2 = loadLe(key + 8), k3 = loadLe(key + 12);
    static constexpr std::uint32_t kSchedule[4] = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};
    std::size_t out = 0;
    for (std::uint32_t s : kSchedule) {
        // Each of the four passes starts again from the key words, interleaved with its own
        // constant, and yields eight subkeys. All 32 are made whatever the round count.
        std::uint32_t a = k0, b = s, c = k1, d = s, e = k2, f = s, g = k3, h = s;
        // clang-format off
        for (int i = 0; i < 8; ++i) {
            a ^= b << 11; d += a; b += c;
            b ^= c >> 2; e += b; c += d;
            c ^= d << 8; f += c; d += e;
            d ^= e >> 16; g += d; e += f;
            e ^= f << 10; h += e; f += g;
            f ^= g >> 4; a += f; g += h;
            g ^= h << 8; b += g; h += a;
            h ^= a >> 9; c += h; a += b;
        }
        // clang-format on
        for (std::uint32_t w : {a, b, c, d, e, f, g, h})
            ctx.subkeys[out++] = w;
    }
    // With 8 rounds, pair 0 changes places with pair 7, 1 with 6 and so on; pairs beyond the round
    // count stay put. Both directions must therefore be set up with the same count.
    if (!encrypt) {
        // The decrypt direction stores the first rounds pairs in reverse order.
        for (int i = 0, j = ctx.rounds - 1; i < j; ++i, --j) {
            std::swap(ctx.subkeys[2 * i], ctx.subkeys[2 * j]);
            std::swap(ctx.subkeys[2 * i + 1], ctx.subkeys[2 * j + 1]);
        }
    }
}

// Runs in either direction, as only the subkey order set by MixCipherInit differs. Each round XORs
// one half with a mix of the other half and the subkeys, so the mix itself never has to be
// inverted.
void MixCipherEncrypt(const MixCipherContext& ctx, std::uint8_t block[16])
{
    std::uint32_t r0 = loadLe(block), r1 = loadLe(block + 4), l0 = loadLe(block + 8), l1 = loadLe(block + 12);
    for (int round = 0; round < ctx.rounds; ++round) {
        const std::uint32_t k0 = ctx.subkeys[2 * round], k1 = ctx.subkeys[2 * round + 1];
        std::uint32_t a = k1, b = r1, c = k0, d = r0;
        stateMix(a, b, c, d);
        // The second mix takes the words rotated by two places, so those that were a and b now
        // enter as c and d.
        std::uint32_t a2 = c, b2 = d, c2 = a, d2 = b;
        stateMix(a2, b2, c2, d2);
        const std::uint32_t t0 = c2 ^ d2 ^ l0;
        const std::uint32_t t1 = a2 ^ b2 ^ l1;
        l0 = r0;
        l1 = r1;
        r0 = t0;
        r1 = t1;
    }
    // The halves are stored swapped, l before r; this lets the same loop with reversed subkeys
    // restore the block.
    storeLe(block, l0);
    storeLe(block + 4, l1);
    storeLe(block + 8, r0);
    storeLe(block + 12, r1);
}

} // namespace tarvonel
