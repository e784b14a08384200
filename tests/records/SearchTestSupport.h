#pragma once

#include "CardDialogTestSupport.h"

#include "card/CardData.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "records/Search.h"

#include <vector>

namespace tarvonel::test {

// The card the searches run over. Groups: Root (0), Posta (1), Banca (2) and, under Banca, a second
// group named Posta (3). Records in card order:
//   0 "Forum"          ------                  ------      "Anna99"   Root
//   1 "Conto corrente" https://banca.example   anna        "Segreto1" Banca
//   2 "Posta privata"  https://mail.example    ANNA.rossi  "x7-mela"  Posta
//   3 "Lavoro"         https://lavoro.example  bruno       "pw-è£"    Posta (the one under Banca)
//   4 "Èlite"          ------                  carla       "zzz"      Posta
// Record 0 matches "anna" only by its password, so a search that gathered hits field by field would
// list it last.
inline TPasswordRecord searchRecord(const KeyStore& keys, int group, const QString& groupName, const QString& name,
                                    const QString& url, const QString& user, const QString& password,
                                    const QString& date)
{
    TPasswordRecord record;
    record.IDENTIFICATIVO = name;
    record.URL = url;
    record.USER_NAME = user;
    record.PASSWORD = keys.EncryptWithRecordKey(cp1252::fromUnicode(password).value());
    record.PAROLA = QStringLiteral("word-") + user;
    record.ABX = group;
    record.GRUPPI = groupName;
    record.DATA = date;
    record.VALUT = QStringLiteral("60");
    record.MEMOR = QStringLiteral("MEDIA");
    record.DIZIO = QStringLiteral("Tutti i dizionari");
    record.CHR = QStringLiteral("07.50");
    record.N_DIZIO = QStringLiteral("4");
    record.IMG = 10 + group;
    return record;
}

inline void fillSearchCard(CardData& card, const KeyStore& keys)
{
    card.Tw2 = {{0, QStringLiteral("Root")},
                {1, QStringLiteral("Posta")},
                {1, QStringLiteral("Banca")},
                {2, QStringLiteral("Posta")}};
    card.ListBox11 = {97, 5, 9, 5};
    const QString none = QStringLiteral("------");
    card.AppendRecord(searchRecord(keys, 0, QStringLiteral("Root"), QStringLiteral("Forum"), none, none,
                                   QStringLiteral("Anna99"), QStringLiteral("01/02/24 10.20.01")));
    card.AppendRecord(searchRecord(keys, 2, QStringLiteral("Banca"), QStringLiteral("Conto corrente"),
                                   QStringLiteral("https://banca.example"), QStringLiteral("anna"),
                                   QStringLiteral("Segreto1"), QStringLiteral("01/02/24 10.20.02")));
    card.AppendRecord(searchRecord(keys, 1, QStringLiteral("Posta"), QStringLiteral("Posta privata"),
                                   QStringLiteral("https://mail.example"), QStringLiteral("ANNA.rossi"),
                                   QStringLiteral("x7-mela"), QStringLiteral("01/02/24 10.20.03")));
    card.AppendRecord(searchRecord(keys, 3, QStringLiteral("Posta"), QStringLiteral("Lavoro"),
                                   QStringLiteral("https://lavoro.example"), QStringLiteral("bruno"),
                                   QStringLiteral("pw-\u00E8\u00A3"), QStringLiteral("01/02/24 10.20.04")));
    card.AppendRecord(searchRecord(keys, 1, QStringLiteral("Posta"), QString::fromUtf8("Èlite"), none,
                                   QStringLiteral("carla"), QStringLiteral("zzz"),
                                   QStringLiteral("05/03/24 08.00.05")));
    card.ShowGroup(1);
}

// A card dialog rig with the search card open on the group Posta.
struct SearchRig : CardDialogRig
{
    SearchRig()
    {
        keys.MakeRecordKey();
        fillSearchCard(card, keys);
    }

    KeyStore keys;
    CardData card;
};

} // namespace tarvonel::test
