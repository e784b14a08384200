// Writes the seed corpus of fuzz_card_reader: card files under the fuzz target's Master Key "abcde"
// for each cipher and a few card shapes, and plain bodies for the parser alone.
// Usage: card_reader_seed <folder>
#include "card/CardCodec.h"
#include "card/KeyStore.h"
#include "platform/AtomicFile.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace tarvonel;

namespace {

TPasswordRecord record(const KeyStore& keys, int group, const char* identifier)
{
    TPasswordRecord r;
    r.IDENTIFICATIVO = QString::fromLatin1(identifier);
    r.URL = QStringLiteral("https://example.org");
    r.USER_NAME = QStringLiteral("utente");
    r.PASSWORD = keys.EncryptWithRecordKey("password");
    r.PAROLA = QStringLiteral("parola");
    r.ABX = group;
    r.GRUPPI = QStringLiteral("Gruppo");
    r.DATA = QStringLiteral("01/02/24 10.20.30");
    r.VALUT = QStringLiteral("80");
    r.IMG = group;
    r.MEMOR = QStringLiteral("MEDIA");
    r.DIZIO = QStringLiteral("Italiano");
    r.CHR = QStringLiteral("10");
    r.N_DIZIO = QStringLiteral("0");
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    KeyStore keys;
    keys.MakeRecordKey();
    const SecureString master = MakeMasterString("abcde");

    CardData standard;
    standard.SetDefaultGroups();
    standard.AppendRecord(record(keys, 1, "Posta"));
    standard.AppendRecord(record(keys, 10, "Banca"));
    for (char c = 'a'; c <= 'z'; ++c)
        standard.Listalfa.append(QString(QChar(c)) + QChar(c - 32));

    CardData deep;
    for (const int depth : {0, 1, 2, 3, 2, 0, 1}) {
        deep.Tw2.push_back({depth, QStringLiteral("Gruppo \u00e0\u20ac %1").arg(depth)});
        deep.ListBox11.push_back(depth);
    }
    deep.AppendRecord(record(keys, 3, "Profondo"));

    const CardData empty;
    const std::vector<std::pair<std::string, std::string>> cards = {
        {"card-rijndael-default.ovn",
         EncryptCardBody(BuildCardBody(standard, keys.RecordKey()).value(), master, CardCipher::Rijndael)},
        {"card-twofish-deep.ovn",
         EncryptCardBody(BuildCardBody(deep, keys.RecordKey()).value(), master, CardCipher::Twofish)},
        {"card-blowfish-empty.ovn",
         EncryptCardBody(BuildCardBody(empty, keys.RecordKey()).value(), master, CardCipher::Blowfish)},
        {"body-default.txt", std::string(BuildCardBody(standard, keys.RecordKey()).value().view())},
    };
    // A body with what only the reader knows: two key lines, an icon line among the records, a padded
    // value and a first group icon line to drop.
    const std::string odd =
        "1\r\n16\r\n0\r\n2\r\n1\r\nRoot\r\n \r\n\tid\r\n\t  url  \r\n\tuser\r\n\tpw\r\n\tword\r\n\t0\r\n"
        "\tRoot\r\n\tdata\r\n\t5\r\n\t3\r\n\tMEDIA\r\n\tdict\r\n\t1\r\n\t0\r\n@7\r\n"
        "old key line\r\n" +
        keys.RecordKey() + "\r\nx\r\n97\r\n";
    try {
        for (const auto& [name, bytes] : cards)
            writeFileAtomically(folder + "/" + name, bytes);
        writeFileAtomically(folder + "/body-reader-only.txt", odd);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "card_reader_seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
