#pragma once

#include "CardSession.h"

namespace tarvonel {

// Card files on disk, through the card file layer: read whole into memory under its size cap,
// written through an atomic replace with owner-only access.
class DiskCardStorage : public CardStorage
{
public:
    bool write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
               std::string_view masterString) override;
    ReadResult read(const QString& path, std::string_view masterString) override;
};

} // namespace tarvonel
