#pragma once

#include "CardSession.h"

namespace tarvonel {

// Card files on disk: read whole into memory (cards are small; a file beyond the cap is no card),
// written through an atomic replace with owner-only access.
class DiskCardStorage : public CardStorage
{
public:
    static constexpr qint64 kMaximumCardBytes = 512 * 1024 * 1024;

    bool write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
               std::string_view masterString) override;
    ReadResult read(const QString& path, std::string_view masterString) override;
};

} // namespace tarvonel
