/*
 * Gives clipboard tests a recording clipboard, event sounds that end in a fake player, and a small
 * card with encrypted passwords. Tests read back what happened from the clipboard's log and from
 * the count of played files. fillViewedCard() builds the card through viewedRecord() and needs a
 * key store that can already encrypt with its record key. statusOfSelectedRow() then gives the
 * status line to expect for the row selected in that card.
 */
#pragma once

#include "card/CardData.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "records/ClipboardCopy.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tarvonel::test {

// The clipboard as the copy commands see it: what it holds and every write and clear, in order.
class FakeClipboard final : public ClipboardWriter
{
public:
    void writeSecret(const QString& text) override
    {
        content = text;
        log << QStringLiteral("write ") + text;
    }
    void clear() override
    {
        content.clear();
        log << QStringLiteral("clear");
    }
    // Counts log entries equal to "clear"; a copied text "clear" is logged as "write clear" and is
    // not counted.
    int clears() const { return int(log.count(QStringLiteral("clear"))); }

    QString content;
    QStringList log;
};

// Event sounds that reach a fake player: each clipboard and popup event has a file of its own name.
struct SoundRig
{
    SoundRig()
    {
        const struct
        {
            const char* key;
            const char* file;
        } table[] = {
            {"TarvoDefaultSongClipboardWrite", "write.wav"},
            {"TarvoDefaultSongClipboardClear", "clear.wav"},
            {"TarvoDefaultSongClipboardManualClear", "manual.wav"},
            {"TarvoDefaultSongMenuPopupPgrm", "popup.wav"},
            {"TarvoDefaultSongMessage", "message.wav"},
        };
        // The options get the bare file name and, under a key of its own, the folder; played()
        // joins the two because the player records full paths. Each file is created empty.
        for (const auto& sound : table) {
            QFile file(folder.filePath(QString::fromLatin1(sound.file)));
            file.open(QIODevice::WriteOnly);
            options.values.insert(QString::fromLatin1(sound.key), QString::fromLatin1(sound.file));
        }
        options.values.insert(QString::fromLatin1(kSoundFolderKey), folder.path());
    }

    // How often a sound file played.
    int played(const char* file) const { return int(player.played.count(folder.filePath(QString::fromLatin1(file)))); }

    QTemporaryDir folder;
    testing::FakeOptions options;
    testing::FakeSoundPlayer player;
    // Members are built in declaration order, so options and player must stay above sounds, and
    // language, boxes and sounds above messages, which take them in their initialisers.
    EventSounds sounds{options.reader(), player};
    LanguageTable language;
    testing::FakeMessageBoxes boxes;
    StandardMessages messages{language, boxes, sounds};
};

// The group is an index into the card's Tw2, and any group but 0 is labelled Posta, so only 0 and
// 1 fit the card below. The serial sets the record apart: 3 gives a DATA ending in "10.20.03" and
// a VALUT of "63".
inline TPasswordRecord viewedRecord(const KeyStore& keys, int group, const QString& name, const QString& user,
                                    const QString& password, const QString& word, int serial)
{
    TPasswordRecord record;
    record.IDENTIFICATIVO = name;
    record.URL = QStringLiteral("https://example.org/") + name;
    record.USER_NAME = user;
    // The result is used without a check, so the password must consist of characters Windows-1252
    // can hold.
    record.PASSWORD = keys.EncryptWithRecordKey(cp1252::fromUnicode(password).value());
    record.PAROLA = word;
    record.ABX = group;
    record.GRUPPI = group == 0 ? QStringLiteral("Root") : QStringLiteral("Posta");
    record.DATA = QStringLiteral("01/02/24 10.20.%1").arg(serial, 2, 10, QLatin1Char('0'));
    record.VALUT = QString::number(60 + serial);
    record.MEMOR = QStringLiteral("MEDIA");
    record.DIZIO = QStringLiteral("Tutti i dizionari");
    record.CHR = QStringLiteral("07.50");
    record.N_DIZIO = QStringLiteral("4");
    return record;
}

// Root with the group Posta: Posta holds "Banca" (anna, "pw-uno"), "Forum" (no user name,
// "pw-due") and "Negozio" ("pw-è£"), Root holds "Server". Posta is shown with its first row selected.
inline void fillViewedCard(CardData& card, const KeyStore& keys)
{
    card.Tw2 = {{0, QStringLiteral("Root")}, {1, QStringLiteral("Posta")}};
    card.ListBox11 = {97, 5};
    card.AppendRecord(viewedRecord(keys, 1, QStringLiteral("Banca"), QStringLiteral("anna"), QStringLiteral("pw-uno"),
                                   QStringLiteral("mela"), 1));
    card.AppendRecord(viewedRecord(keys, 1, QStringLiteral("Forum"), QStringLiteral("------"), QStringLiteral("pw-due"),
                                   QStringLiteral("pera"), 2));
    // Placed among the Posta records on purpose of numbering: Posta holds records 0, 1 and 3, so
    // its row 2 cannot be record 2, and code that mixes up rows and records shows.
    card.AppendRecord(viewedRecord(keys, 0, QStringLiteral("Server"), QStringLiteral("root"), QStringLiteral("pw-tre"),
                                   QStringLiteral("fico"), 3));
    // Both escaped characters take one byte in Windows-1252 but two in UTF-8, so a wrong
    // conversion changes the password.
    card.AppendRecord(viewedRecord(keys, 1, QStringLiteral("Negozio"), QStringLiteral("bruno"),
                                   QStringLiteral("pw-\u00E8\u00A3"), QStringLiteral("uva"), 4));
    card.ShowGroup(1);
}

inline QString statusOfSelectedRow(const CardData& card)
{
    // A negative record number means the row has no record; it must be caught before the cast to
    // an unsigned index.
    const int record = card.RecordOfRow(card.selectedRow);
    return record < 0 ? QString() : RecordStatusLine(card.Lv_pas1[std::size_t(record)]);
}

} // namespace tarvonel::test
