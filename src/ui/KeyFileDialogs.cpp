/*
 * Asks for key file paths and moves a secret between memory and such a file. The two dialog
 * factories return callables that WriteKeyFile() and ReadKeyFile() run when they need a path, so
 * neither of those depends on a real dialog. Writing surrounds the secret with random dictionary
 * words and encodes the lines with the chosen path; reading loads a bounded number of bytes,
 * decodes them with the path and reports what should happen to the caller's field. Failures reach
 * the user through StandardMessages, while a cancelled dialog stays silent.
 */
#include "ui/KeyFileDialogs.h"

#include "platform/AtomicFile.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/WindowParts.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <vector>

namespace tarvonel {

namespace {

// The built-in Italian titles already end in dots, so they are returned as written; lines of the
// language table get theirs here.
QString dialogTitle(const LanguageTable& language, int index, const char* italian)
{
    if (language.isItalian())
        return QString::fromUtf8(italian);
    return language.text(index, QString::fromUtf8(italian)) + QStringLiteral("...");
}

// The bytes of a key file, into wiping memory (they decode with the path alone). Opened without
// blocking, so that a FIFO or a device cannot hang the dialog; only a regular file is read. Nothing
// when the file cannot be opened; an empty result for a file beyond the format's size or a failed read.
std::optional<SecureString> readKeyFileBytes(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    // The check runs on the open descriptor, so it concerns the very file that is read even if the
    // path is replaced meanwhile. Anything but a regular file counts as one that cannot be opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    SecureString bytes;
    if (static_cast<std::uint64_t>(st.st_size) <= kMaximumKeyFileBytes) {
        // One byte beyond the cap tells a file that grew too large.
        bytes.resize(kMaximumKeyFileBytes + 1);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A signal interrupted the read before any byte arrived; the same position is tried
            // again.
            if (got < 0 && errno == EINTR)
                continue;
            // A failed read discards what came before it, so a partial file is never handed on for
            // decoding.
            if (got < 0) {
                done = 0;
                break;
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        // If the cap were 100, the buffer would hold 101: a file of 100 bytes is kept, while one
        // that grew to 150 fills all 101 and is dropped whole.
        bytes.resize(done > kMaximumKeyFileBytes ? 0 : done);
    }
    ::close(fd);
    return bytes;
}

} // namespace

// The callable keeps the parent pointer and a reference to the language table, so both must
// outlive it. Title and dialog are built anew at each call and follow the language then in force.
KeyFilePathDialog KeyFileSaveDialog(QWidget* parent, const LanguageTable& language)
{
    return [parent, &language]() -> QString {
        QFileDialog dialog(parent, dialogTitle(language, 628, "Salva file della master key con nome..."));
        prepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("qkf Files (*.qkf)"));
        // A name typed without an extension gets this one, so "miascheda" is saved as
        // "miascheda.qkf", an ending ReadKeyFile() accepts.
        dialog.setDefaultSuffix(QStringLiteral("qkf"));
        dialog.selectFile(QStringLiteral("miascheda"));
        // The note goes into a new last row across all columns. Without a grid layout it is left
        // out and the dialog works as usual.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* note = new QLabel(&dialog);
            note->setObjectName(QStringLiteral("Lab_keyFileNote"));
            note->setTextFormat(Qt::PlainText);
            note->setText(
                QStringLiteral("Attenzione: chi possiede questo file apre la scheda senza digitare la Master Key."));
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    };
}

KeyFilePathDialog KeyFileOpenDialog(QWidget* parent, const LanguageTable& language)
{
    return [parent, &language]() -> QString {
        QFileDialog dialog(parent, dialogTitle(language, 227, "Inserisci Master Key da File..."));
        prepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("qkf Files (*.qkf)"));
        dialog.setDefaultSuffix(QStringLiteral("qkf"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    };
}

// The words are drawn before the path is asked for, so a missing word source is reported without
// troubling the user with a dialog. The secret lies between two groups of drawn words.
bool WriteKeyFile(std::string_view secret, const KeyFilePathDialog& askPath, RandomSource& random,
                  const WordFileReader& words, const StandardMessages& messages)
{
    if (secret.empty())
        return false;
    std::vector<SecureString> lines;
    try {
        if (!keyfile::IsStorableSecret(secret))
            throw KeyFileError("secret not storable");
        lines.reserve(kKeyFileLineCount);
        AddRandomDictionaryWords(lines, random, words);
        lines.emplace_back(secret);
        AddRandomDictionaryWords(lines, random, words);
    } catch (const std::exception&) {
        messages.ShowMsgOperationFailed();
        return false;
    }
    const QString path = askPath ? askPath() : QString();
    if (path.isEmpty())
        return false;
    try {
        // Encoding and writing use the same path bytes, because ReadKeyFile() decodes with the
        // path it is given. Encoding finishes before the write begins, so its failure leaves an
        // existing file alone.
        const std::string f = KeyFilePathBytes(path);
        writeFileAtomically(f, keyfile::EncodeLines(f, lines, random), AtomicFile::Mode::Private);
    } catch (const std::exception&) {
        messages.ShowMsgOperationFailed();
        return false;
    }
    return true;
}

KeyFileReading ReadKeyFile(const KeyFilePathDialog& askPath, const StandardMessages& messages)
{
    KeyFileReading reading;
    const QString path = askPath ? askPath() : QString();
    // Also covers a cancelled dialog, whose empty path lacks the ending. No dot is required:
    // "cardqkf" passes, "CARD.QKF" does not. The reading returned still says Keep.
    if (!path.endsWith(QStringLiteral("qkf")))
        return reading;
    const std::optional<SecureString> bytes = readKeyFileBytes(path);
    if (!bytes) {
        messages.ShowMsgCannotOpenFile();
        return reading;
    }
    keyfile::Decoded decoded;
    // Empty bytes skip the decoder, and the status a fresh Decoded starts with decides the outcome
    // below.
    if (!bytes->empty())
        decoded = keyfile::Decode(KeyFilePathBytes(path), bytes->view());
    switch (decoded.status) {
    case keyfile::Decoded::Status::Ok:
        reading.change = KeyFileFieldChange::Replace;
        reading.secret = std::move(decoded.secret);
        break;
    case keyfile::Decoded::Status::TooFewLines:
        reading.change = KeyFileFieldChange::Clear;
        messages.ShowMsgFileNotAccepted();
        break;
    case keyfile::Decoded::Status::NotAccepted:
        messages.ShowMsgFileNotAccepted();
        break;
    }
    return reading;
}

} // namespace tarvonel
