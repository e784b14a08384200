#pragma once

#include "crypto/BlockKey.h"
#include "crypto/StringCipher.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvonel {

class KeyStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The character table every random key string is drawn from: 187 entries, the apostrophe twice.
std::string_view ListMia();

// A Master Key's master string: the 40 upper-case hex digits of its SHA-1, then the key itself.
SecureString MakeMasterString(std::string_view masterKey);

// The 32-byte block key of a master string: SHA-1 of the string's ECB encryption under itself,
// followed by twelve 0xFF bytes.
BlockKey DeriveBlockKey(std::string_view masterString);

// The keys the program holds for a run, never in plain form: the per-run secret, the held Master
// Key of the open card (its master string under the per-run secret) and the record key (wrapped
// under the program key), which keys every record password and temporary list password.
class KeyStore
{
public:
    explicit KeyStore(RandomSource& random = systemRandom(), std::string_view programKey = {});
    ~KeyStore();
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // Both throw KeyStoreError when no key can be made; the held value is then left as it was.
    void MakeRunSecret();
    void MakeRecordKey();

    SecureString UnwrapRecordKey() const;

    void HoldMasterKey(std::string_view masterString);
    SecureString ReadHeldMasterKey() const;
    void ClearMasterKey();

    // A Master Key chosen for the open card but not yet written with it: it is held, under the
    // per-run secret like the held key, until a save commits it or the card is dropped.
    void SetPendingMasterKey(std::string_view masterString);
    bool HasPendingMasterKey() const { return !m_pendingMasterKey.empty(); }
    SecureString ReadPendingMasterKey() const;
    void CommitPendingMasterKey();
    void DropPendingMasterKey();

    // Takes a card's stored record key line; throws (and keeps the current key) when the line
    // does not unwrap under the program key to a 41-character key drawn from the table.
    void SetRecordKey(const std::string& wrappedRecordKey);

    // Renews the record key and re-encrypts every given text under it. All or nothing: when any
    // text fails to decrypt, the exception leaves the key and every text as they were.
    void RotateRecordKey(std::span<std::string* const> recordPasswords,
                         std::span<std::string* const> temporaryPasswords);

    // Re-encrypts the texts from one plain record key to another, all or nothing.
    void RekeyTemporaryList(std::string_view oldKey, std::string_view newKey,
                            std::span<std::string* const> temporaryPasswords);

    // A text under the current record key and back (CBC string-cipher text).
    std::string EncryptWithRecordKey(std::string_view plain) const;
    SecureString DecryptWithRecordKey(std::string_view cipherText) const;

    const std::string& RunSecret() const { return m_runSecret; }
    const std::string& MasterKey() const { return m_masterKey; }
    const std::string& RecordKey() const { return m_recordKey; }

    // Drops every held key (main window destruction).
    void Clear();

private:
    SecureString DrawKeyString(std::size_t length) const;
    SecureString PlainRunSecret() const;
    std::vector<std::string> Reencrypt(std::string_view oldKey, std::string_view newKey,
                                       std::span<std::string* const> texts) const;

    RandomSource& m_random;
    SecureString m_programKey;
    mutable TLbRijndael m_rin1;   // holds the key that wraps the per-run secret
    mutable TLbRijndael m_rinpas; // the program key, wrapping the record key
    mutable TLbRijndael m_lbrd;   // keyed per operation
    std::string m_runSecret;
    std::string m_masterKey;
    std::string m_pendingMasterKey;
    std::string m_recordKey;
};

} // namespace tarvonel
