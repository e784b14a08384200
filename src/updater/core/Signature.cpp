/*
 * Checks a manifest's Ed25519 signature and computes SHA-256 digests, both with Crypto++. Text
 * keys become 32 raw bytes before verifyManifestSignature uses them on the exact manifest bytes.
 * The two digest helpers feed a Sha256 object through Update and take the result with Final.
 */
#include "updater/core/Detail.h"
#include "updater/core/UpdateCore.h"

#include "platform/Settings.h"

#include <QFile>

#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>

namespace tarvonel::update {

std::optional<PublicKey> publicKeyFromHex(std::string_view hex)
{
    if (hex.size() != 64)
        return std::nullopt;
    PublicKey key{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Two digits make a byte, the high one first: a3 stores 0x0a, then shifts it to 0xa0 and
        // adds 3.
        key[i / 2] = static_cast<std::uint8_t>((key[i / 2] << 4) | digit);
    }
    return key;
}

PublicKey releasePublicKey()
{
    // The build checks the setting's form, so this always holds.
    return publicKeyFromHex(settings::kReleasePublicKeyHex).value_or(PublicKey{});
}

bool verifyManifestSignature(const QByteArray& manifest, const QByteArray& signature, const PublicKey& key)
{
    if (signature.size() != kSignatureBytes)
        return false;
    // Crypto++ reports some errors by throwing; callers see those as a failed verification.
    try {
        CryptoPP::ed25519::Verifier verifier(key.data());
        return verifier.VerifyMessage(
            reinterpret_cast<const CryptoPP::byte*>(manifest.constData()), static_cast<std::size_t>(manifest.size()),
            reinterpret_cast<const CryptoPP::byte*>(signature.constData()), static_cast<std::size_t>(signature.size()));
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

namespace detail {

struct Sha256::State
{
    CryptoPP::SHA256 hash;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {}
// Defined here because m_state can only destroy State where its type is complete.
Sha256::~Sha256() = default;

void Sha256::Update(QByteArrayView bytes)
{
    m_state->hash.Update(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
}

QByteArray Sha256::Final()
{
    QByteArray digest(CryptoPP::SHA256::DIGESTSIZE, '\0');
    m_state->hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
    return digest;
}

QByteArray sha256Of(QByteArrayView bytes)
{
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

// An empty result means the file could not be opened or read, and size is then left alone. An
// empty file still gives a 32-byte digest, with size 0.
QByteArray sha256OfFile(const QString& path, quint64* size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    quint64 total = 0;
    QByteArray chunk(1 << 16, '\0');
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        // read may return less than a full chunk, so only the first got bytes count.
        hash.Update(QByteArrayView(chunk.constData(), got));
        total += static_cast<quint64>(got);
    }
    if (size)
        *size = total;
    return hash.Final();
}

} // namespace detail

} // namespace tarvonel::update
