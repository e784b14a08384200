/*
 * Runs a line edit whose visible text is only blanks, while the secret lives beside it in m_plain
 * or, when masked, as cipher text in m_hidden. Typed characters and input-method commits pass
 * through TypeCharacter to EditSecret, which fetches the secret, applies one edit and hands the
 * result to StoreSecret. The length of the visible text doubles as the length of the secret, so
 * both must change together. A change of key must read the secret under the old key before storing
 * it under the new one. Failed decryption or encryption empties the field.
 */
#include "NivloEdit.h"

#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <exception>

namespace tarvonel {

namespace {

// One blank stands for one byte of the secret, so caret and selection positions in the edit index
// the secret's bytes directly.
constexpr QChar kPlaceholder = QLatin1Char(' ');
constexpr std::size_t kRandomKeyBytes = 32;

} // namespace

NivloKeyMaterial::NivloKeyMaterial(RandomSource& random) : m_random(random) {}

void NivloKeyMaterial::NewNivloKey()
{
    const std::string_view table = ListMia();
    // Filled apart from m_value and moved in at the end, so a draw that throws leaves the old
    // material in place. Reserving the full length first avoids reallocation while the string
    // grows.
    SecureString fresh;
    fresh.reserve(kLength);
    for (std::size_t i = 0; i < kLength; ++i)
        fresh += table[m_random.uniform(static_cast<std::uint32_t>(table.size()))];
    m_value = std::move(fresh);
}

TNivloEdit::TNivloEdit(QWidget* parent) : TNivloEdit(systemRandom(), parent) {}

// The random source is kept by reference and must outlive the field.
TNivloEdit::TNivloEdit(RandomSource& random, QWidget* parent)
    : QLineEdit(parent), m_ownCipher(cmCBC, ks256, random), m_cipher(&m_ownCipher), m_random(random)
{
    setMaxLength(kDefaultLimit);
    // The secret is never drawn, in either mode.
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // Without randomness the cipher stays unkeyed and every encryption fails: the field then refuses
    // to hold a masked secret rather than hold it under a known key.
    (void)KeyAtRandom();
}

TNivloEdit::~TNivloEdit()
{
    // A std::string frees its storage without clearing it, so the cipher text is overwritten here.
    secureWipe(m_hidden.data(), m_hidden.size());
}

bool TNivloEdit::IsSecretCharacter(QChar ch)
{
    return ch.category() != QChar::Other_Control && cp1252::canEncode(ch);
}

bool TNivloEdit::IsNavigation(const QKeyEvent* event)
{
    // Only caret and selection movements belong here. A match is passed on to QLineEdit, so a
    // shortcut that edits would change the blanks without the secret.
    static constexpr QKeySequence::StandardKey kKeys[] = {
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
        QKeySequence::Deselect,
    };
    return std::any_of(std::begin(kKeys), std::end(kKeys), [event](auto key) { return event->matches(key); });
}

// Reports failure as false instead of throwing, so that the constructor can carry on and the
// callers that switch keys can drop the secret. If the fill throws, GenerateKey is not reached and
// the cipher's key stays as it was.
bool TNivloEdit::KeyAtRandom()
{
    try {
        SecureString seed(kRandomKeyBytes, '\0');
        m_random.fill(seed.data(), seed.size());
        m_cipher->GenerateKey(seed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Runs before each encryption and decryption. The fixed variant puts the program key in every
// time, replacing a random key left by the constructor or UseCipher. The rolling variant must
// leave the cipher alone, because the key in it is the one m_hidden was encrypted under.
void TNivloEdit::KeyCipher()
{
    if (m_variant == Variant::FixedKey)
        m_cipher->GenerateKey(settings::kProgramKey);
}

void TNivloEdit::ShowPlaceholders(int count, int caret)
{
    if (count == 0)
        clear();
    else
        setText(QString(count, kPlaceholder));
    // setText leaves the caret at the end, so the wanted position is set afterwards.
    setCursorPosition(caret);
}

void TNivloEdit::SetContent(std::string cipherText, int count, int caret)
{
    // Both texts change before anyone hears of either, so that a handler of either signal finds
    // the field consistent.
    const bool hiddenChanged = cipherText != m_hidden;
    if (hiddenChanged) {
        secureWipe(m_hidden.data(), m_hidden.size());
        m_hidden = std::move(cipherText);
    }
    ShowPlaceholders(count, caret);
    // Also reports edits that keep the length: when one typed character replaces one selected, the
    // blanks stay the same and QLineEdit's textChanged is silent.
    if (hiddenChanged)
        emit HiddenTextChanged();
}

void TNivloEdit::SetPlainContent(SecureString plain, int caret)
{
    m_plain = std::move(plain);
    ShowPlaceholders(static_cast<int>(m_plain.size()), caret);
}

void TNivloEdit::EmptyAfterFailure()
{
    // Cipher text that does not decrypt is never taken for the secret.
    m_plain.wipe();
    // The empty state needs no cipher, so it can be reached even after encryption has failed.
    SetContent({}, 0, 0);
}

bool TNivloEdit::CurrentSecret(SecureString& plain)
{
    if (m_masked)
        return DecryptHidden(plain);
    plain = m_plain;
    return true;
}

void TNivloEdit::StoreSecret(SecureString edited, int caret)
{
    if (!m_masked) {
        SetPlainContent(std::move(edited), caret);
        return;
    }
    const int count = static_cast<int>(edited.size());
    // Encryption finishes before SetContent changes anything; if it throws, the callers catch it
    // and empty the field.
    SetContent(Encrypted(edited), count, caret);
}

bool TNivloEdit::DecryptHidden(SecureString& plain)
{
    plain.wipe();
    // Encrypted returns nothing for an empty secret, so missing cipher text is right only beside
    // an empty edit. Blanks without cipher text are a mismatch.
    if (m_hidden.empty()) {
        if (Length() == 0)
            return true;
        EmptyAfterFailure();
        return false;
    }
    try {
        KeyCipher();
        plain = m_cipher->DecryptString(m_hidden);
    } catch (const std::exception&) {
        plain.wipe();
        EmptyAfterFailure();
        return false;
    }
    // A wrong key can pass the format check; its plain text then almost never has the edit's length.
    if (plain.size() != static_cast<std::size_t>(Length())) {
        plain.wipe();
        EmptyAfterFailure();
        return false;
    }
    return true;
}

std::string TNivloEdit::Encrypted(const SecureString& plain)
{
    if (plain.empty())
        return {};
    KeyCipher();
    return m_cipher->EncryptString(plain);
}

// Stores under the mode, variant and cipher in force, so callers switch those first. With a limit
// of 40, a secret of 45 bytes keeps its first 40 and the caret lands at 40.
void TNivloEdit::ReplaceSecret(const SecureString& plain)
{
    const int count = std::min(static_cast<int>(plain.size()), maxLength());
    try {
        StoreSecret(SecureString(plain.data(), static_cast<std::size_t>(count)), count);
    } catch (const std::exception&) {
        EmptyAfterFailure();
    }
}

// Not const: a failed decryption empties the field and can emit signals.
SecureString TNivloEdit::PlainText()
{
    SecureString plain;
    CurrentSecret(plain);
    return plain;
}

void TNivloEdit::SetPlainText(std::string_view secret)
{
    ReplaceSecret(SecureString(secret));
}

bool TNivloEdit::AppendCharacter(char c)
{
    if (Length() >= maxLength())
        return false;
    const QChar ch = cp1252::toUnicode(static_cast<unsigned char>(c));
    if (!IsSecretCharacter(ch))
        return false;
    SecureString plain;
    if (!CurrentSecret(plain))
        return false;
    plain += c;
    try {
        const int count = static_cast<int>(plain.size());
        StoreSecret(std::move(plain), count);
    } catch (const std::exception&) {
        EmptyAfterFailure();
        return false;
    }
    return true;
}

void TNivloEdit::SetMasked(bool masked)
{
    if (masked == m_masked) {
        end(false);
        return;
    }
    if (masked) {
        // Taken out before the mode flips, because from then on StoreSecret writes m_hidden and
        // leaves m_plain alone.
        const SecureString plain = std::move(m_plain);
        m_plain.wipe();
        m_masked = true;
        ReplaceSecret(plain);
    } else {
        SecureString plain;
        const bool ok = DecryptHidden(plain);
        // The field turns plain even when decryption failed; it is already empty then.
        m_masked = false;
        if (ok) {
            const bool hadHidden = !m_hidden.empty();
            // Storing in plain mode does not touch m_hidden, so it is cleared here and its signal
            // is sent by hand once the secret is in place.
            secureWipe(m_hidden.data(), m_hidden.size());
            m_hidden.clear();
            ReplaceSecret(plain);
            if (hadHidden)
                emit HiddenTextChanged();
        }
    }
    end(false);
}

void TNivloEdit::Clear()
{
    m_plain.wipe();
    SetContent({}, 0, 0);
}

void TNivloEdit::Wipe()
{
    const bool hadHidden = !m_hidden.empty();
    {
        // Keeps handlers from seeing the filler word as content of eight characters.
        const QSignalBlocker quiet(this);
        clear();
        secureWipe(m_hidden.data(), m_hidden.size());
        setText(QStringLiteral("Tarvonel"));
        m_hidden = "Tarvonel";
        secureWipe(m_hidden.data(), m_hidden.size());
        m_hidden.clear();
        m_plain.wipe();
    }
    // The filler is still in the edit, so this clear, with signals on again, makes QLineEdit
    // report the change to empty.
    clear();
    if (hadHidden)
        emit HiddenTextChanged();
}

void TNivloEdit::SetFixedKey()
{
    if (m_variant == Variant::FixedKey)
        return;
    // Read while m_variant still names the old key. After the switch KeyCipher would install the
    // program key, which does not open text encrypted under a rolling key.
    SecureString plain = PlainText();
    m_variant = Variant::FixedKey;
    m_material = nullptr;
    if (m_masked)
        ReplaceSecret(plain);
}

void TNivloEdit::SetRollingKey(NivloKeyMaterial& material)
{
    SecureString plain = PlainText();
    m_variant = Variant::RollingKey;
    m_material = &material;
    // Not the program key of the fixed variant: a fresh key until the first keystroke re-keys.
    if (!KeyAtRandom())
        plain.wipe();
    if (m_masked)
        ReplaceSecret(plain);
}

void TNivloEdit::UseCipher(TLbRijndael& cipher)
{
    // Must go through the old cipher, before m_cipher is redirected.
    SecureString plain = PlainText();
    m_cipher = &cipher;
    if (!KeyAtRandom())
        plain.wipe();
    if (m_masked)
        ReplaceSecret(plain);
}

void TNivloEdit::SetLimit(int limit)
{
    // Fetched before setMaxLength, which cuts the blanks by itself. With 12 characters and a new
    // limit of 8, the edit shows 8 blanks while the stored secret still has 12, and a masked read
    // would fail on the mismatch until ReplaceSecret cuts it.
    SecureString plain = PlainText();
    setMaxLength(limit);
    if (static_cast<int>(plain.size()) > maxLength())
        ReplaceSecret(plain);
}

void TNivloEdit::EditSecret(Edit edit, char byte)
{
    const int count = Length();
    const bool selection = hasSelectedText();
    const int start = selection ? selectionStart() : cursorPosition();
    const int selected = selection ? selectionLength() : 0;
    // A full field refuses an insert unless something is selected, since the new character then
    // replaces at least one.
    if (edit == Edit::Insert && !selection && count >= maxLength())
        return;

    SecureString plain;
    if (!CurrentSecret(plain))
        return;
    try {
        // The old key has done its work in CurrentSecret, so it may be replaced now. Delete, and
        // an edit of an empty field, stay under the key in force. For a secret of 3 bytes the
        // passphrase has 3 + 41 = 44.
        if (m_masked && m_variant == Variant::RollingKey && edit != Edit::Delete && !plain.empty() && m_material) {
            m_material->NewNivloKey();
            const SecureString passphrase = plain + m_material->Value().view();
            m_cipher->GenerateKey(passphrase);
        }
        int caret = start;
        SecureString edited;
        // Room for the longest result, an insert without a selection.
        edited.reserve(static_cast<std::size_t>(count) + 1);
        // Copies the bytes from one position up to, but not including, the other; an empty range
        // adds nothing, which covers edits at either end.
        auto keep = [&](int from, int to) {
            if (to > from)
                edited.append(plain.view().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
        };
        switch (edit) {
        case Edit::Insert:
            // With 5 characters and 2 selected from position 1, this keeps 0 to 1, adds the byte
            // and keeps 3 to 5: 4 characters, caret at 2.
            keep(0, start);
            edited += byte;
            keep(start + selected, count);
            caret = start + 1;
            break;
        case Edit::Backspace:
            if (selected > 0) {
                keep(0, start);
                keep(start + selected, count);
            } else {
                // At caret 3 of 5, the ranges 0 to 2 and 3 to 5 remain. At caret 0 nothing is
                // removed.
                caret = std::max(0, start - 1);
                keep(0, caret);
                keep(start, count);
            }
            break;
        case Edit::Delete:
            keep(0, start);
            // At the end of the text start + 1 would pass count; the minimum leaves an empty range
            // and nothing is removed.
            keep(selected > 0 ? start + selected : std::min(count, start + 1), count);
            break;
        }
        // Wiped before storing, because StoreSecret can emit signals and so run other code.
        plain.wipe();
        StoreSecret(std::move(edited), caret);
    } catch (const std::exception&) {
        EmptyAfterFailure();
    }
}

void TNivloEdit::TypeCharacter(QChar ch)
{
    const auto byte = cp1252::fromUnicode(ch);
    if (!byte)
        return;
    EditSecret(Edit::Insert, static_cast<char>(*byte));
}

void TNivloEdit::keyPressEvent(QKeyEvent* event)
{
    // A paste inserts nothing and empties a clipboard that holds text. Handed to QLineEdit, it
    // would put that text into the visible edit and leave the secret unchanged.
    if (event->matches(QKeySequence::Paste) ||
        (event->key() == Qt::Key_Insert && event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard); data && data->hasText())
            clipboard->clear(QClipboard::Clipboard);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit EnterPressed();
        return;
    // Accepting Esc keeps it from a surrounding QDialog, which would close on it.
    case Qt::Key_Escape:
        event->accept();
        Clear();
        return;
    // Modifiers are not looked at here, so Ctrl+Backspace also removes one character or the
    // selection.
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        event->accept();
        EditSecret(event->key() == Qt::Key_Backspace ? Edit::Backspace : Edit::Delete, '\0');
        return;
    default:
        break;
    }
    if (IsNavigation(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && std::none_of(typed.begin(), typed.end(), [](QChar ch) {
        return ch.category() == QChar::Other_Control;
    });
    if (printable) {
        event->accept();
        // All or nothing: one refused character rejects the whole text of the key, whereas an
        // input-method commit skips just the refused ones.
        if (!std::all_of(typed.begin(), typed.end(), IsSecretCharacter)) {
            QApplication::beep();
            return;
        }
        for (QChar ch : typed)
            TypeCharacter(ch);
        return;
    }
    // Every other key that would edit the placeholders (word deletion, Ctrl+K, ...) must not reach
    // them; the rest goes on to the window (function keys, mnemonics).
    if (typed.isEmpty())
        event->ignore();
    else
        event->accept();
}

void TNivloEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (m_clipboardClearing & ClearOnKeyRelease)
        ClearClipboard();
    emit KeyReleased();
}

void TNivloEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only the committed text counts, character by character as if typed; a preedit is never shown.
    event->accept();
    const QString commit = event->commitString();
    // Control codes in a commit are dropped without a beep; other refused characters cause a
    // single beep for the whole commit.
    if (!std::all_of(commit.begin(), commit.end(),
                     [](QChar ch) { return ch.category() == QChar::Other_Control || IsSecretCharacter(ch); }))
        QApplication::beep();
    for (QChar ch : commit) {
        if (IsSecretCharacter(ch))
            TypeCharacter(ch);
    }
}

QVariant TNivloEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        return QString();
    // Caret and anchor at 0 agree with the empty text reported above and do not give away the
    // length.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    default:
        return QLineEdit::inputMethodQuery(query);
    }
}

void TNivloEdit::ClearClipboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

void TNivloEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_clipboardClearing & ClearOnFocus)
        ClearClipboard();
}

void TNivloEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept(); // the selection paste
        return;
    }
    QLineEdit::mousePressEvent(event);
    if (m_clipboardClearing & ClearOnClick)
        ClearClipboard();
}

void TNivloEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Where a selection clipboard exists, QLineEdit inserts it on the release of the middle
    // button, so the release is withheld as well as the press.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    // The flags are single bits: the default 1 | 2 | 4 is 7, and 7 & 8 is 0, so a mouse release
    // clears nothing unless asked to.
    if (m_clipboardClearing & ClearOnMouseRelease)
        ClearClipboard();
}

void TNivloEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TNivloEdit::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void TNivloEdit::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void TNivloEdit::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void TNivloEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

} // namespace tarvonel
