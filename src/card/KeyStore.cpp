/*
 * Draws random key strings, keeps the secrets of a run in encrypted form and encrypts texts under
 * the record key. The keys form two chains: the per-run secret encrypts the held and pending
 * master strings, and the program key wraps the record key, which in turn encrypts the passwords.
 * MakeRunSecret must therefore come before a master string is stored or read, and MakeRecordKey or
 * SetRecordKey before a password is handled. The ciphers are shared mutable state that even const
 * methods rekey, so calls on one store must not overlap between threads.
 */
#include "KeyStore.h"

#include "crypto/Sha1.h"
#include "platform/Settings.h"

#include <algorithm>

namespace tarvonel {

namespace {

// Windows-1252 bytes; digits, letters, then 125 punctuation and accented characters.
constexpr char kListMia[] =
    "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\x7C\x21\x22\xA3\x24\x25\x26\x2F\x28\x29\x3D\x3F\x5E\xE9\x2A\xE7\xB0\xA7\x80\x3B\x3A\x5C\x3E\x2C"
    "\x3C\x2E\x5F\xE8\x2B\x5B\x5D\x27\xEC\xF2\xE0\x40\x23\xF9\x2D\x7E\xE2\xE3\x27\xC5\xA1\xA2\xA4\xC9"
    "\xCA\xA5\xF4\xA6\xA8\xA9\xC4\xAA\xAB\xF5\xAC\xCD\xCE\xAD\xAE\xAF\xB1\xB2\xC2\xB3\xB4\xB5\xB6\xB7"
    "\xB8\xC0\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC1\xC3\xC6\xC8\xCB\xCC\xCF\xD0\xD1\xD2\xD3\xFB\xD6\xD7\xD8"
    "\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE1\xD4\xD5\xE4\xE5\xE6\xFE\xFF\xEA\xEB\xED\xEE\xEF\xF0\xF1\xF3\xF6"
    "\xF7\xF8\xFA\xFC\xFD";

constexpr std::size_t kRunSecretLength = 91;
constexpr std::size_t kRunSecretKeyLength = 41;
constexpr std::size_t kRecordKeyLength = 41;

} // namespace

std::string_view ListMia()
{
    // The size leaves out the literal's closing NUL, which could otherwise be drawn into a key and
    // would pass the table check in SetRecordKey.
    return {kListMia, sizeof kListMia - 1};
}

SecureString MakeMasterString(std::string_view masterKey)
{
    TLbSHA1 sha;
    sha.HashString(masterKey);
    // The hex digest names the key as well as the key does: its temporary is wiped too.
    std::string hex = BytesToHex(sha.Digest().data(), sha.Digest().size());
    SecureString master;
    master.reserve(hex.size() + masterKey.size());
    master.append(hex).append(masterKey);
    secureWipe(hex.data(), hex.size());
    return master;
}

BlockKey DeriveBlockKey(std::string_view masterString)
{
    TLbRijndael lbr1(cmECB, ks256);
    lbr1.GenerateKey(masterString);
    // ECB text depends only on the string, so one encryption stands for any number of rounds.
    // The stretched string gives the block key by one SHA-1: it is wiped as soon as hashed.
    std::string stretched = lbr1.EncryptString(masterString);
    BlockKey key;
    // The fill has to come before Final, which overwrites the first 20 bytes with the digest; the
    // remaining 32 - 20 = 12 bytes keep 0xFF.
    key.bytes.fill(0xFF);
    TDCP_sha1 sha;
    sha.Init();
    sha.UpdateString(stretched);
    sha.Final(key.bytes.data());
    secureWipe(stretched.data(), stretched.size());
    return key;
}

// An empty programKey selects the built-in one from the settings. The random source is held by
// reference and must outlive the store.
KeyStore::KeyStore(RandomSource& random, std::string_view programKey)
    : m_random(random), m_programKey(programKey.empty() ? std::string_view(settings::kProgramKey) : programKey),
      m_rin1(cmCBC, ks256, random), m_rinpas(cmCBC, ks256, random), m_lbrd(cmCBC, ks256, random)
{
}

KeyStore::~KeyStore()
{
    Clear();
}

// Each character is an independent draw by table index, so the apostrophe, listed twice, comes up
// with a chance of 2 in 187 and the others with 1 in 187.
SecureString KeyStore::DrawKeyString(std::size_t length) const
{
    const std::string_view table = ListMia();
    SecureString text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += table[m_random.uniform(static_cast<std::uint32_t>(table.size()))];
    return text;
}

// The drawn key is not stored as text: it stays in m_rin1, which PlainRunSecret later uses without
// keying it again. A new run secret makes master strings stored under the former one unreadable,
// so they have to be stored anew.
void KeyStore::MakeRunSecret()
{
    try {
        const SecureString secret = DrawKeyString(kRunSecretLength);
        const SecureString key = DrawKeyString(kRunSecretKeyLength);
        m_rin1.GenerateKey(key);
        m_runSecret = m_rin1.EncryptString(secret);
    } catch (const std::exception&) {
        throw KeyStoreError("The per-run secret could not be made");
    }
}

void KeyStore::MakeRecordKey()
{
    try {
        const SecureString key = DrawKeyString(kRecordKeyLength);
        m_rinpas.GenerateKey(m_programKey);
        // Assigned last, so a failure in drawing, keying or encrypting leaves the former wrapped
        // key in place; RotateRecordKey relies on this.
        m_recordKey = m_rinpas.EncryptString(key);
    } catch (const std::exception&) {
        throw KeyStoreError("The record key could not be made");
    }
}

SecureString KeyStore::UnwrapRecordKey() const
{
    m_rinpas.GenerateKey(m_programKey);
    return m_rinpas.DecryptString(m_recordKey);
}

SecureString KeyStore::PlainRunSecret() const
{
    // Empty before MakeRunSecret and after Clear; storing or reading a held or pending master
    // string then ends here with KeyStoreError.
    if (m_runSecret.empty())
        throw KeyStoreError("No per-run secret");
    return m_rin1.DecryptString(m_runSecret);
}

void KeyStore::HoldMasterKey(std::string_view masterString)
{
    m_lbrd.GenerateKey(PlainRunSecret());
    m_masterKey = m_lbrd.EncryptString(masterString);
}

SecureString KeyStore::ReadHeldMasterKey() const
{
    m_lbrd.GenerateKey(PlainRunSecret());
    return m_lbrd.DecryptString(m_masterKey);
}

void KeyStore::ClearMasterKey()
{
    // The wipe must precede clear(), which sets the length to zero without erasing the characters.
    secureWipe(m_masterKey.data(), m_masterKey.size());
    m_masterKey.clear();
}

void KeyStore::SetPendingMasterKey(std::string_view masterString)
{
    m_lbrd.GenerateKey(PlainRunSecret());
    m_pendingMasterKey = m_lbrd.EncryptString(masterString);
}

SecureString KeyStore::ReadPendingMasterKey() const
{
    m_lbrd.GenerateKey(PlainRunSecret());
    return m_lbrd.DecryptString(m_pendingMasterKey);
}

void KeyStore::CommitPendingMasterKey()
{
    if (m_pendingMasterKey.empty())
        return;
    // After the swap the former held text sits in the pending string, so the drop wipes that one
    // and not the new key.
    m_masterKey.swap(m_pendingMasterKey);
    DropPendingMasterKey();
}

void KeyStore::DropPendingMasterKey()
{
    secureWipe(m_pendingMasterKey.data(), m_pendingMasterKey.size());
    m_pendingMasterKey.clear();
}

// Texts encrypted under the previous record key are not touched here; RekeyTemporaryList carries
// them over, given both plain keys.
void KeyStore::SetRecordKey(const std::string& wrappedRecordKey)
{
    m_rinpas.GenerateKey(m_programKey);
    // A wrong program key or a damaged line either throws here or gives bytes that are no record key.
    const SecureString key = m_rinpas.DecryptString(wrappedRecordKey);
    const bool valid = key.size() == kRecordKeyLength && std::all_of(key.view().begin(), key.view().end(), [](char c) {
                           return ListMia().find(c) != std::string_view::npos;
                       });
    if (!valid)
        throw KeyStoreError("The record key line is not valid");
    m_recordKey = wrappedRecordKey;
}

// All texts are decrypted before the first is encrypted, because one cipher serves both keys in
// turn. The inputs stay unchanged and results keep their order, so callers can swap them in by
// index once everything has succeeded.
std::vector<std::string> KeyStore::Reencrypt(std::string_view oldKey, std::string_view newKey,
                                             std::span<std::string* const> texts) const
{
    std::vector<SecureString> plain;
    plain.reserve(texts.size());
    m_lbrd.GenerateKey(oldKey);
    for (const std::string* text : texts)
        plain.push_back(m_lbrd.DecryptString(*text));
    std::vector<std::string> result;
    result.reserve(texts.size());
    m_lbrd.GenerateKey(newKey);
    for (const auto& p : plain)
        result.push_back(m_lbrd.EncryptString(p));
    return result;
}

void KeyStore::RotateRecordKey(std::span<std::string* const> recordPasswords,
                               std::span<std::string* const> temporaryPasswords)
{
    // The old key must be unwrapped before MakeRecordKey replaces the line it comes from.
    const SecureString oldKey = UnwrapRecordKey();
    const std::string oldWrapped = m_recordKey;
    MakeRecordKey();
    try {
        const SecureString newKey = UnwrapRecordKey();
        auto passwords = Reencrypt(oldKey, newKey, recordPasswords);
        auto temporary = Reencrypt(oldKey, newKey, temporaryPasswords);
        // Both lists are fully re-encrypted by now, and swapping strings does not throw. If the
        // third temporary password failed to decrypt, not even the first record password would
        // have changed.
        for (std::size_t i = 0; i < passwords.size(); ++i)
            recordPasswords[i]->swap(passwords[i]);
        for (std::size_t i = 0; i < temporary.size(); ++i)
            temporaryPasswords[i]->swap(temporary[i]);
    } catch (...) {
        m_recordKey = oldWrapped;
        throw;
    }
}

// Works from the two keys passed in and leaves the store's own record key alone.
void KeyStore::RekeyTemporaryList(std::string_view oldKey, std::string_view newKey,
                                  std::span<std::string* const> temporaryPasswords)
{
    if (temporaryPasswords.empty())
        return;
    auto temporary = Reencrypt(oldKey, newKey, temporaryPasswords);
    for (std::size_t i = 0; i < temporary.size(); ++i)
        temporaryPasswords[i]->swap(temporary[i]);
}

std::string KeyStore::EncryptWithRecordKey(std::string_view plain) const
{
    // m_lbrd may still carry a run secret or another record key from an earlier call, so it is
    // keyed afresh each time.
    m_lbrd.GenerateKey(UnwrapRecordKey());
    return m_lbrd.EncryptString(plain);
}

SecureString KeyStore::DecryptWithRecordKey(std::string_view cipherText) const
{
    m_lbrd.GenerateKey(UnwrapRecordKey());
    return m_lbrd.DecryptString(cipherText);
}

void KeyStore::Clear()
{
    // The program key is kept, so a record key can be made or set again afterwards.
    for (std::string* s : {&m_runSecret, &m_masterKey, &m_pendingMasterKey, &m_recordKey}) {
        secureWipe(s->data(), s->size());
        s->clear();
    }
}

} // namespace tarvonel
