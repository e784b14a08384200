#include "ui/KeyFileDialogs.h"

#include "platform/AtomicFile.h"
#include "ui/LanguageTable.h"
#include "ui/Messages.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <exception>
#include <vector>

namespace tarvonel {

namespace {

QString dialogTitle(const LanguageTable& language, int index, const char* italian)
{
    if (language.isItalian())
        return QString::fromUtf8(italian);
    return language.text(index, QString::fromUtf8(italian)) + QStringLiteral("...");
}

} // namespace

KeyFilePathDialog keyFileSaveDialog(QWidget* parent, const LanguageTable& language)
{
    return [parent, &language]() -> QString {
        QFileDialog dialog(parent, dialogTitle(language, 628, "Salva file della master key con nome..."));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("qkf Files (*.qkf)"));
        dialog.setDefaultSuffix(QStringLiteral("qkf"));
        dialog.selectFile(QStringLiteral("miascheda"));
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

KeyFilePathDialog keyFileOpenDialog(QWidget* parent, const LanguageTable& language)
{
    return [parent, &language]() -> QString {
        QFileDialog dialog(parent, dialogTitle(language, 227, "Inserisci Master Key da File..."));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("qkf Files (*.qkf)"));
        dialog.setDefaultSuffix(QStringLiteral("qkf"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    };
}

bool WriteKeyFile(std::string_view secret, const KeyFilePathDialog& askPath, RandomSource& random,
                  const WordFileReader& words, const StandardMessages& messages)
{
    if (secret.empty())
        return false;
    std::vector<SecureString> lines;
    try {
        if (!keyfile::isStorableSecret(secret))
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
        const std::string f = keyFilePathBytes(path);
        writeFileAtomically(f, keyfile::encodeLines(f, lines, random), AtomicFile::Mode::Private);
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
    if (!path.endsWith(QStringLiteral("qkf")))
        return reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messages.ShowMsgCannotOpenFile();
        return reading;
    }
    QByteArray bytes;
    if (file.size() <= static_cast<qint64>(kMaximumKeyFileBytes))
        bytes = file.read(static_cast<qint64>(kMaximumKeyFileBytes) + 1);
    keyfile::Decoded decoded;
    if (!bytes.isEmpty() && file.error() == QFileDevice::NoError)
        decoded = keyfile::decode(keyFilePathBytes(path), std::string_view(bytes.constData(), bytes.size()));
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
