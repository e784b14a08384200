/*
 * Keeps a secret as Windows-1252 bytes and turns it into Unicode only when its data is asked for.
 * The stored text alone decides what is offered: retrieveData() asks hasFormat(), which asks
 * formats(), so once Wipe() has emptied the text all three answer with nothing.
 */
#include "SecretMimeData.h"

#include "platform/Cp1252.h"

namespace tarvonel {

SecretMimeData::SecretMimeData(const QString& text)
{
    m_text.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        if (const auto byte = cp1252::fromUnicode(ch))
            m_text += static_cast<char>(*byte);
    }
}

void SecretMimeData::Wipe() noexcept
{
    static constexpr char kProduct[] = "Tarvonel";
    // The name repeats without its closing zero, so 11 bytes become "TarvonelTar". The loop needs
    // the old length, so wipe() comes after it.
    for (std::size_t i = 0; i < m_text.size(); ++i)
        m_text[i] = kProduct[i % (sizeof(kProduct) - 1)];
    m_text.wipe();
}

QStringList SecretMimeData::formats() const
{
    if (m_text.empty())
        return {};
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8"),
            QString::fromLatin1(kPasswordManagerHintFormat)};
}

bool SecretMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant SecretMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!hasFormat(mimeType))
        return {};
    if (mimeType == QLatin1String(kPasswordManagerHintFormat))
        return QByteArray(kPasswordManagerHintSecret);
    // What Qt takes from here is its own copy: it reaches the application that pastes or takes the drop.
    const QString text = cp1252::toUnicode(m_text.view());
    if (type.id() == QMetaType::QByteArray)
        return text.toUtf8();
    return text;
}

// Null data counts as unmarked, and so does a SecretMimeData after Wipe(), which returns no hint.
bool isMarkedSecret(const QMimeData* data)
{
    return data && data->data(QString::fromLatin1(kPasswordManagerHintFormat)) == kPasswordManagerHintSecret;
}

} // namespace tarvonel
