/*
 * Gives tests a temporary program folder and an AddressBookHost whose questions, file chooser,
 * mail launch and file writes are served from plain fields. A test sets the answers in the rig,
 * passes host() to the code it drives, then reads back what the callbacks recorded, such as
 * questions, launches and opened folders. The callbacks point back at the rig, so it has to
 * outlive the host and stay at the same address. The free functions beside it read and write
 * files, raw or through the encoded stream.
 */
#pragma once

#include "contacts/Rubrica.h"
#include "crypto/EncodedStream.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace tarvonel::testing {

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test that must tell the two apart has to
    // check for existence itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool sizedFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Sets the length without passing contents, so a large size needs no buffer of that size in
    // memory.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A contacts file's text as the encoded stream stores it.
inline QByteArray encodedText(const QByteArray& plain)
{
    return QByteArray::fromStdString(TEncodedStream::Encode(plain.toStdString()));
}

inline QByteArray plainText(const QString& path)
{
    return QByteArray::fromStdString(TEncodedStream::Decode(readBytes(path).toStdString()));
}

// A program folder of its own with the options file, the message boxes and the address book's seams.
struct ContactsRig
{
    // Members are built in declaration order: options takes program, which needs base, which needs
    // tmp. With tmp further down, base would be taken from a folder not yet made.
    QTemporaryDir tmp;
    QString base = QFileInfo(tmp.path()).canonicalFilePath();
    QString program = base + QStringLiteral("/Tarvonel");
    QString data = base + QStringLiteral("/dati");
    OptionsFile options{program};
    LanguageTable language;
    FakeOptions soundOptions;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};

    QList<bool> duplicateAnswers; // taken in order; none left: No
    QStringList questions;
    QStringList chosen;
    QStringList launched; // the arguments of the last launch
    int launches = 0;
    mail::LaunchOutcome outcome = mail::LaunchOutcome::Started;
    bool failWrites = false;
    QStringList openedFolders;
    QStringList properties;

    ContactsRig()
    {
        QDir().mkpath(program);
        QDir().mkpath(data);
        (void)options.ensureExists();
    }

    QString contactsFile(char letter) const
    {
        return program + QStringLiteral("/Contatti/Ut") + QLatin1Char(letter) + QStringLiteral(".lxd");
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& shown : boxes.shown)
            texts.append(shown.text);
        return texts;
    }

    AddressBookHost host()
    {
        AddressBookHost h{program, options, language, messages, sounds, boxes};
        h.confirmDuplicate = [this](const QString& question) {
            questions.append(question);
            return duplicateAnswers.isEmpty() ? false : duplicateAnswers.takeFirst();
        };
        h.confirmDelete = [this](const QString& question) {
            questions.append(question);
            return true;
        };
        h.chooseFiles = [this](QWidget*, const QString&, const QString&) { return chosen; };
        h.openFolder = [this](const QString& folder) { openedFolders.append(folder); };
        h.showProperties = [this](QWidget*, const QString& path) { properties.append(path); };
        h.fileIcon = [](const QString&) { return QIcon(); };
        const contacts::FileWriter real = contacts::privateFileWriter();
        // The real writer is captured by value because it is a local of host(), while failWrites
        // is read at each write, so a test can switch failures on after the host was made.
        h.writeFile = [this, real](const std::string& path, std::string_view bytes) {
            if (!failWrites)
                return real(path, bytes);
            // Half the bytes reach the temporary file, then the disk is full.
            AtomicFile file(path, AtomicFile::Mode::Private);
            file.write(bytes.substr(0, bytes.size() / 2));
            return false;
        };
        h.launchMail = [this](const QStringList& arguments, std::function<void(mail::LaunchOutcome)> done) {
            launched = arguments;
            ++launches;
            // Runs before launchMail returns, so the caller gets the outcome inside its own call
            // and not later from an event loop.
            done(outcome);
        };
        return h;
    }
};

} // namespace tarvonel::testing
