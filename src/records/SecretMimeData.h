#pragma once

#include "platform/SecureString.h"

#include <QMimeData>
#include <QString>

namespace tarvonel {

// The MIME entry that tells clipboard managers to keep a text out of their history.
inline constexpr char kPasswordManagerHintFormat[] = "x-kde-passwordManagerHint";
inline constexpr char kPasswordManagerHintSecret[] = "secret";

// A secret handed to Qt, for the clipboard or a drag: plain text with the secret mark, served from
// wiping memory (Windows-1252). Wipe() overwrites it with "Tarvonel" and empties it; the data then
// offers no format. The destructor wipes as well, for when Qt drops it.
class SecretMimeData final : public QMimeData
{
    Q_OBJECT

public:
    explicit SecretMimeData(SecureString text) : m_text(std::move(text)) {}
    // Characters that Windows-1252 cannot hold are left out (a record holds none).
    explicit SecretMimeData(const QString& text);
    ~SecretMimeData() override { Wipe(); }

    void Wipe() noexcept;
    bool IsEmpty() const { return m_text.empty(); }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    SecureString m_text;
};

// Whether the data carries the secret mark.
bool isMarkedSecret(const QMimeData* data);

} // namespace tarvonel
