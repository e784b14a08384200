#pragma once

#include "card/CardData.h"
#include "crypto/BlockCipher.h"
#include "crypto/BlockKey.h"
#include "platform/ByteIo.h"
#include "platform/SecureString.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvonel {

class KeyStore;

// Why a card file did not open; the caller shows the message named beside each, and nothing of the
// program's state has changed.
enum class CardReadError {
    CannotOpen,       // "Impossibile aprire il file!": the file cannot be read
    PasswordMismatch, // "Attenzione: la password non corrisponde!": no cipher's key-check header matches
    NotACard,         // "Attenzione: Tarvonel non accetta questo file!": the file is damaged or no card
};

// Why a card was not written; an existing file of the same path is byte-identical.
enum class CardWriteError {
    BodyNotStorable, // "Impossibile aprire il file selezionato!": the card body cannot be made from the data
    CannotWrite,     // "Impossibile eseguire l'operazione!": the file could not be written completely
};

// A card read from a file and checked, not yet the program's (see ReplaceOpenCard). The card holds
// the tree, icons, records with their ListIndex, and the personal alphabet; no temporary password
// list, nothing selected.
struct OpenedCard
{
    CardData card;
    std::string recordKeyLine; // the stored FRecordKey text; it unwraps under the program key
    CardCipher cipher = CardCipher::Rijndael;
};

struct CardReadResult
{
    std::optional<CardReadError> error;
    OpenedCard opened; // meaningful only without error

    explicit operator bool() const { return !error; }
};

struct CardWriteResult
{
    std::optional<CardWriteError> error;

    explicit operator bool() const { return !error; }
};

// The card cipher of Lab_Alg: 0 Rijndael, 1 Twofish, 2 Blowfish; any other number counts as 0.
CardCipher CardCipherOf(int labAlg);

// The card body text: the five count lines, the tree lines (a TAB per level), the record lines (the
// caption, then a TAB and each of the 14 values), the personal alphabet, the record key line and the
// group icon lines, each line ended by CR LF, in Windows-1252. The search result node is not part of
// the tree and never written. A text with a CR, LF, TAB (wherever it stands) or other control
// character is written as CardData::StorableText makes it, a caption as StorableCaption makes it, so
// that no text adds a line, a tree level or a value line. Nothing when the card cannot be written so
// that it reads back: a character Windows-1252 cannot hold, a tree whose first node is not top-level
// or that skips a level, a negative group index, icon or record icon, an alphabet line with a line
// break or NUL, or a record key line that does not unwrap under the program key (empty: the build's
// setting).
std::optional<SecureString> BuildCardBody(const CardData& card, std::string_view recordKeyLine,
                                          std::string_view programKey = {});

// The bytes of a card file: the key-check header of the master string's block key under the cipher,
// then the body through the encoded-stream transform, encrypted in the block-cipher stream.
std::string EncryptCardBody(std::string_view body, std::string_view masterString, CardCipher cipher);

// BuildCardBody and EncryptCardBody in one buffer of wiping memory: the body is written after room for
// the header and encrypted where it lies, so that a save holds one copy of the card's bytes. Nothing
// when BuildCardBody gives nothing.
std::optional<SecureString> BuildCardFile(const CardData& card, std::string_view recordKeyLine,
                                          std::string_view masterString, CardCipher cipher,
                                          std::string_view programKey = {});

// The bytes of BuildCardFile written to `out` a run at a time through a few small buffers of wiping
// memory, so that a save never holds the whole card's bytes: a card of more than one run is encrypted
// and written on two threads of its own while the rest is made, and `out` is called from one of them.
// False when BuildCardBody gives nothing; what was written by then is the caller's to drop. The
// sink's exceptions go on to the caller once the threads are done.
bool WriteCardFileTo(ByteSink& out, const CardData& card, std::string_view recordKeyLine, std::string_view masterString,
                     CardCipher cipher, std::string_view programKey = {});

// The first of Rijndael, Twofish and Blowfish whose key-check header under the block key is the first
// 32 bytes of the file; nothing when none is, or the file is shorter than the header.
std::optional<CardCipher> DetectCardCipher(std::string_view file, const BlockKey& key);

struct DecryptedCard
{
    std::optional<CardReadError> error;
    CardCipher cipher = CardCipher::Rijndael;
    SecureString body; // the plain body text, the encoded-stream transform undone

    explicit operator bool() const { return !error; }
};

// Finds the cipher and decrypts the body. A file shorter than the header is NotACard; a header that
// matches no cipher is PasswordMismatch.
DecryptedCard DecryptCardFile(std::string_view file, std::string_view masterString);

// The card of a body text, checked whole: the body ends in CR LF (a NUL byte ends the text, as in
// every list of lines); the five count lines are decimal and there are enough lines for them, with at
// least one key line; the record key line unwraps under the program key; the tree starts at depth 0
// and never goes more than one level deeper from one line to the next; every record has at least the
// values up to its group index, which is decimal, and at most 14 values, and no value or icon line
// comes before the first caption; the group icon lines, after the first is dropped when it does not
// begin with a digit, are decimal and as many as the fifth count line says. Values lose their leading
// and trailing blanks and control characters; texts are made storable as BuildCardBody writes them.
// The card's cipher is left at Rijndael. Nothing when a check fails.
std::optional<OpenedCard> ParseCardBody(std::string_view body, std::string_view programKey = {});

// DecryptCardFile, then ParseCardBody; the cipher found is the card's. The plain body is wiped and
// released as soon as the card holds its data.
CardReadResult ReadCard(std::string_view file, std::string_view masterString, std::string_view programKey = {});

// ReadCard over a file the caller hands over in wiping memory: the body is decrypted and parsed where
// it lies, so the open holds no second copy of it, and the buffer is wiped and released before the
// call returns.
CardReadResult ReadCardInPlace(SecureString file, std::string_view masterString, std::string_view programKey = {});

// ReadCardInPlace over a card file read from `file` a chunk at a time, each decrypted and parsed as it
// comes into one small buffer of wiping memory, so that the open never holds the file's bytes whole.
// `sizeBound` is the file's size as found before the read: a count line beyond it is refused, and no
// more records are reserved than a file of that size holds. The file is read to its end whatever the
// outcome, so that its source can tell of a read error. Exceptions of the source go on to the caller.
CardReadResult ReadCardStream(ByteSource& file, std::uint64_t sizeBound, std::string_view masterString,
                              std::string_view programKey = {});

// Makes an opened card the program's open card: the key store takes its record key line, the
// temporary password list moves from the old record key to the new one, and its tree, icons,
// records, ListIndex and alphabet replace the card data, with the selection bookkeeping reset; the
// temporary password list stays. False, and nothing changed, when the key store refuses the record
// key line. When a temporary list row does not decrypt under the old key the record key is put back
// and the cipher's exception goes on to the caller, nothing changed.
bool ReplaceOpenCard(CardData& card, KeyStore& keys, OpenedCard opened);

} // namespace tarvonel
