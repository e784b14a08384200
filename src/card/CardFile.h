#pragma once

#include "card/CardCodec.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvonel {

// The largest card file the reader takes: far beyond any real card (a hundred thousand records
// make some 20 MiB), so that a hostile file cannot make the reader allocate without bound.
inline constexpr std::size_t kMaxCardFileSize = std::size_t(128) * 1024 * 1024;

struct CardFileBytes
{
    std::optional<CardReadError> error;
    std::string bytes;

    explicit operator bool() const { return !error; }
};

// The whole file in memory. CannotOpen when it cannot be opened or read to its end, or is no regular
// file; NotACard when it is larger than the cap.
CardFileBytes ReadCardFileBytes(const QString& path, std::size_t cap = kMaxCardFileSize);

// Reads the card file at path under a master string (ReadCard): the card, its record key line and
// its cipher, checked whole; nothing of the program is touched. The plain body is held only in wiped
// memory.
CardReadResult ReadCardFile(const QString& path, std::string_view masterString, std::string_view programKey = {});

// Writes the card to path under the master string and cipher: BuildCardBody, EncryptCardBody, then an
// owner-only (0600) file that replaces the one at path only once it is completely written and
// flushed. On any failure an existing file at path is byte-identical and no other file is left.
CardWriteResult WriteCardFile(const QString& path, const CardData& card, std::string_view recordKeyLine,
                              CardCipher cipher, std::string_view masterString, std::string_view programKey = {});

} // namespace tarvonel
