/*
 * Adapts the card file functions to the CardStorage interface. Writing converts the cipher number
 * and reduces the outcome to success or failure, without a reason; reading translates the card
 * layer's errors into ReadError. Exceptions are not caught here, so they reach the caller.
 */
#include "DiskCardStorage.h"

#include "card/CardFile.h"

namespace tarvonel {

bool DiskCardStorage::write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
                            std::string_view masterString)
{
    return bool(WriteCardFile(path, card, recordKeyLine, CardCipherOf(cipher), masterString));
}

CardStorage::ReadResult DiskCardStorage::read(const QString& path, std::string_view masterString)
{
    ReadResult result;
    CardReadResult read = ReadCardFile(path, masterString);
    if (!read) {
        // This relies on a failed read carrying an error value. The opened card is left at its
        // default in this branch.
        switch (*read.error) {
        case CardReadError::CannotOpen:
            result.error = ReadError::CannotOpen;
            break;
        case CardReadError::PasswordMismatch:
            result.error = ReadError::WrongKey;
            break;
        case CardReadError::NotACard:
            result.error = ReadError::NotACard;
            break;
        }
        return result;
    }
    result.opened = std::move(read.opened);
    return result;
}

} // namespace tarvonel
