/*
 * Leaves the program's marks on the desktop: the card file association, a web shortcut and a
 * folder icon. The association step looks before it registers, then always goes on to the options
 * flag. Both file writers build the whole content in memory and hand it to the atomic writer last,
 * so a failed check or encoding leaves the target untouched.
 */
#include "ShellIntegration.h"

#include "appdata/OptionLines.h"
#include "appdata/OptionsFile.h"
#include "appdata/ProfileText.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tarvonel {

namespace {

// A shortcut file is a few lines; anything larger is not one and is left alone.
constexpr qint64 kMaximumShortcutBytes = 1024 * 1024;

} // namespace

CardExtensionResult RegisterCardExtension(desktop::Associations& associations, OptionsFile& options,
                                          const std::function<bool()>& writeOptionsFile, bool& Lab_reg)
{
    CardExtensionResult result;
    const desktop::FileType card = desktop::cardFileType();
    if (!associations.isRegistered(card) && !associations.hasForeignAssociation(card))
        result.associationWritten = associations.registerType(card);

    // Loads only when the flag's line is not in memory yet: with 10 lines held, index 10 is still
    // absent.
    if (options.lineCount() <= optionLine(Option::ShellDouble2).line)
        (void)options.load();
    const bool replaced = writeOptionFlag(options, Option::ShellDouble2, true);
    // Kept apart from the flag result, so the write is attempted even when the line could not be
    // replaced.
    const bool written = writeOptionsFile ? writeOptionsFile() : options.save();
    result.optionsSaved = replaced && written;
    Lab_reg = true;
    return result;
}

bool WriteInternetShortcut(const QString& fileName, const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A line break inside the address would start a further line in the INI file.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        address.contains(QLatin1Char('\r')) || address.contains(QLatin1Char('\n')))
        return false;
    const std::optional<std::string> encoded = cp1252::fromUnicode(address);
    if (!encoded)
        return false;
    const QByteArray value(encoded->data(), static_cast<qsizetype>(encoded->size()));

    QByteArray bytes;
    if (QFileInfo::exists(fileName)) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumShortcutBytes)
            return false;
        bytes = file.readAll();
        // A short read must stop here, because these bytes are written back as the whole file.
        if (bytes.size() != file.size())
            return false;
    }

    const QByteArray out = profile::setValue(bytes, "InternetShortcut", "URL", value);
    return tryWriteFileAtomically(QFile::encodeName(fileName).toStdString(),
                                  std::string_view(out.constData(), static_cast<std::size_t>(out.size())));
}

bool WriteFolderIcon(const QString& path, const QImage& picture)
{
    // An existing file counts as success, whatever it contains.
    if (QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "ICO"))
        return false;
    if (!tryWriteFileAtomically(QFile::encodeName(path).toStdString(),
                                std::string_view(bytes.constData(), bytes.size())))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace tarvonel
