#include "DiskCardStorage.h"

#include "card/CardCodec.h"
#include "platform/AtomicFile.h"

#include <QFile>

namespace tarvonel {

bool DiskCardStorage::write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
                            std::string_view masterString)
{
    const std::optional<SecureString> body = BuildCardBody(card, recordKeyLine);
    if (!body)
        return false;
    try {
        writeFileAtomically(QFile::encodeName(path).toStdString(),
                            EncryptCardBody(body->view(), masterString, CardCipherOf(cipher)),
                            AtomicFile::Mode::Private);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

CardStorage::ReadResult DiskCardStorage::read(const QString& path, std::string_view masterString)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = ReadError::CannotOpen;
        return result;
    }
    if (file.size() > kMaximumCardBytes) {
        result.error = ReadError::NotACard;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = ReadError::CannotOpen;
        return result;
    }
    CardReadResult read = ReadCard(std::string_view(bytes.constData(), std::size_t(bytes.size())), masterString);
    if (!read) {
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
    result.card = std::move(read.opened.card);
    result.recordKeyLine = std::move(read.opened.recordKeyLine);
    result.cipher = static_cast<int>(read.opened.cipher);
    return result;
}

} // namespace tarvonel
