#pragma once

#include "crypto/StringCipher.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <QLineEdit>

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvonel {

// The Nivlo key material: one string of 41 characters drawn from the key table, shared by every
// rolling-key field of the program and drawn anew before each of their keystrokes.
class NivloKeyMaterial
{
public:
    static constexpr std::size_t kLength = 41;

    explicit NivloKeyMaterial(RandomSource& random = systemRandom());

    // Replaces the material with 41 uniform draws from ListMia(); throws RandomError, keeping the
    // old material, when no randomness can be had.
    void NewNivloKey();
    const SecureString& Value() const { return m_value; }

private:
    RandomSource& m_random;
    SecureString m_value;
};

// A field for a secret (Master Key, password). In every mode it draws placeholders only, offers no
// cut, copy or paste by any route, takes input-method commits through the keystroke path and only
// characters that Windows-1252 can hold (never a control code); the secret is read through
// PlainText() as Windows-1252 bytes.
//
// In both modes the visible edit holds one blank per character, never the secret (nor, therefore,
// its undo history). Plain mode keeps the secret beside the edit in wiping memory. Masked mode keeps
// it only as string-cipher text in the hidden companion between two keystrokes. Each keystroke
// takes the secret, edits it at the edit's caret or selection, stores it again (masked: encrypts it)
// and wipes the plain copy. The fixed-key variant encrypts under the program key; the rolling-key
// variant re-keys before every keystroke with the plain text followed by fresh key material.
//
// Edit the content only through the operations below: QLineEdit's own setText(), insert(),
// setMaxLength() and the like bypass the hidden companion.
class TNivloEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kDefaultLimit = 40;

    enum class Variant { FixedKey, RollingKey };

    // When the field empties the clipboard (and the X11 selection).
    enum ClipboardClearing {
        ClearOnFocus = 0x1,
        ClearOnClick = 0x2,
        ClearOnKeyRelease = 0x4,
        ClearOnMouseRelease = 0x8,
    };
    static constexpr int kDefaultClipboardClearing = ClearOnFocus | ClearOnClick | ClearOnKeyRelease;

    // A plain-mode field of the fixed-key variant, limit 40, with a cipher of its own keyed at random.
    explicit TNivloEdit(QWidget* parent = nullptr);
    explicit TNivloEdit(RandomSource& random, QWidget* parent = nullptr);
    ~TNivloEdit() override;

    // The secret. A hidden text that does not decrypt to as many characters as the edit shows empties
    // the field and gives the empty string. The caller wipes its copy after use.
    SecureString PlainText();
    // Replaces the content (cut to the limit); the caret goes to the end.
    void SetPlainText(std::string_view secret);
    // The virtual keyboard's entry, always at the end of the secret, under the key in force (no new
    // key material). False when the field is full, the byte is not a character, or the hidden text
    // failed to decrypt (the field is then emptied).
    bool AppendCharacter(char c);
    void SetMasked(bool masked);
    bool IsMasked() const { return m_masked; }
    int Length() const { return static_cast<int>(text().size()); }
    void Clear();
    // Empties the field, overwrites it with a fixed word and empties it again; the secret's storage
    // is wiped.
    void Wipe();

    // The variant keeps the secret: a field with content re-encrypts it under the new key.
    void SetFixedKey();
    // The material must outlive the field.
    void SetRollingKey(NivloKeyMaterial& material);
    Variant KeyVariant() const { return m_variant; }

    // Encrypts with the given cipher instead of the field's own and keys it at random; the content
    // is kept. The cipher must outlive the field, and nothing else may key it while the field holds
    // text.
    void UseCipher(TLbRijndael& cipher);

    // The length limit L (a shorter limit cuts the secret).
    void SetLimit(int limit);
    int Limit() const { return maxLength(); }

    void SetClipboardClearing(int flags) { m_clipboardClearing = flags; }
    int ClipboardClearingFlags() const { return m_clipboardClearing; }

    // The hidden companion: the string-cipher text of the secret in masked mode, else empty.
    const std::string& HiddenText() const { return m_hidden; }

    // Nothing of the field's text reaches an input method.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void EnterPressed();
    void KeyReleased();
    void HiddenTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Edit { Insert, Backspace, Delete };

    static bool IsSecretCharacter(QChar ch);
    static bool IsNavigation(const QKeyEvent* event);

    // One character from a key or an input-method commit.
    void TypeCharacter(QChar ch);
    void EditSecret(Edit edit, char byte);
    // The secret in either mode; false (with the field emptied) when the hidden text fails.
    bool CurrentSecret(SecureString& plain);
    // The edited secret back into the field under its mode; the caret goes to the given place.
    void StoreSecret(SecureString edited, int caret);
    // The plain text of the hidden companion; false (with the field emptied) when it does not
    // decrypt to Length() characters.
    bool DecryptHidden(SecureString& plain);
    // The string-cipher text of the plain text under the field's key; empty for an empty text.
    std::string Encrypted(const SecureString& plain);
    bool KeyAtRandom();
    void KeyCipher();
    void ShowPlaceholders(int count, int caret);
    // Masked mode: the hidden text and as many placeholders in the edit, then the notifications.
    void SetContent(std::string cipherText, int count, int caret);
    // Plain mode: the secret and as many placeholders in the edit.
    void SetPlainContent(SecureString plain, int caret);
    void EmptyAfterFailure();
    void ReplaceSecret(const SecureString& plain);
    void ClearClipboard() const;

    TLbRijndael m_ownCipher;
    TLbRijndael* m_cipher;
    RandomSource& m_random;
    NivloKeyMaterial* m_material = nullptr;
    Variant m_variant = Variant::FixedKey;
    bool m_masked = false;
    int m_clipboardClearing = kDefaultClipboardClearing;
    std::string m_hidden;
    SecureString m_plain; // the secret in plain mode
};

} // namespace tarvonel
