/*
 * Checks how the keys are made, wrapped and replaced. A Master Key becomes a master string, and
 * that becomes the block key; a KeyStore holds a run secret and a record key, the latter wrapped
 * under the program key, and encrypts passwords with it. Replacing the record key means encrypting
 * again every value stored under it, so these tests also demand that a failure halfway changes
 * nothing. One test searches the process's memory for key material left behind after the wipes.
 */
#include "card/KeyStore.h"
#include "crypto/Errors.h"
#include "crypto/Sha1.h"
#include "crypto/StringCipher.h"
#include "common/MemoryScan.h"
#include "common/TestUtil.h"

#include <QTest>

#include <set>

using namespace tarvonel;
using namespace tarvonel::test;

// Each slot makes its own KeyStore, so no key passes from one test to another.
class TestKeyStore : public QObject
{
    Q_OBJECT

private slots:
    void listMiaTable()
    {
        const std::string_view table = ListMia();
        QCOMPARE(table.size(), std::size_t(187));
        // One fewer than the length: one character stands in the table twice, and the set keeps it
        // once.
        QCOMPARE(std::set<char>(table.begin(), table.end()).size(), std::size_t(186));
        QCOMPARE(table.substr(0, 12), std::string_view("1234567890ab"));
        // Compared as unsigned bytes, because a plain char may be signed and would make 0xFD
        // negative.
        QCOMPARE(std::uint8_t(table[62]), std::uint8_t(0x7C));
        QCOMPARE(std::uint8_t(table[186]), std::uint8_t(0xFD));
    }

    // The master string is the SHA-1 of the key in 40 capital hex digits, then the key itself:
    // "test" gives 40 + 4 = 44 characters.
    void masterStringAndBlockKey_data()
    {
        QTest::addColumn<QByteArray>("masterKey");
        QTest::addColumn<QByteArray>("masterString");
        QTest::addColumn<QByteArray>("blockKey");
        QTest::newRow("test") << QByteArray("test") << QByteArray("A94A8FE5CCB19BA61C4C0873D391E987982FBBD3test")
                              << QByteArray("EDD6B0C9C415EA53BE4CE3188A23A89C469BF216");
        QTest::newRow("abcde") << QByteArray("abcde") << QByteArray("03DE6C570BFE24BFC328CCD7CA46B76EADAF4334abcde")
                               << QByteArray("894830E1511555A8C8ECE5528B2499E8EDA6CB16");
    }
    void masterStringAndBlockKey()
    {
        QFETCH(QByteArray, masterKey);
        QFETCH(QByteArray, masterString);
        QFETCH(QByteArray, blockKey);
        const SecureString master = MakeMasterString(masterKey.toStdString());
        QCOMPARE(QByteArray(master.data(), qsizetype(master.size())), masterString);
        const BlockKey key = DeriveBlockKey(master);
        // The row holds the first 20 bytes as 40 digits; the other 12 of the 32 bytes are FF,
        // hence 24 times F.
        QCOMPARE(QByteArray::fromStdString(BytesToHex(key.data(), 32)), blockKey + QByteArray(24, 'F'));
        // Deriving again from the same key must give the same block key; nothing random may enter.
        QCOMPARE(DeriveBlockKey(MakeMasterString(masterKey.toStdString())), key);
    }

    // The Master Key's hex digest and the stretched string, whose SHA-1 is the block key, are
    // nowhere in memory once the master string is wiped.
    void blockKeyDerivationLeavesNoKeyMaterial()
    {
        SecureString typed;
        // The key is handed over one character at a time into typed, which is wiped below. The
        // needle must not hold readable text itself, or the scan would find it and never count
        // zero.
        const MaskedSecret key(24, [&](char c) { typed += c; });
        SecureString master = MakeMasterString(typed);

        // The needles come from the product's own results (their values are pinned elsewhere); they
        // leave out the first 16 bytes of each text, which a freed block's allocator header may cover.
        const MaskedSecret digest(master.view().substr(16, 24));
        // Repeats the stretching step outside DeriveBlockKey, with the master string as both key
        // and text, to learn what to search for.
        TLbRijndael ecb(cmECB, ks256);
        ecb.GenerateKey(master);
        std::string text = ecb.EncryptString(master);
        const MaskedSecret stretched(std::string_view(text).substr(16, 40));
        // The test's own copy has to go before the scan, or it would be counted as a leftover.
        secureWipe(text.data(), text.size());

        (void)DeriveBlockKey(master);
        // Both strings still hold the key here, and the scan covers the whole test, so they are
        // wiped first.
        master.wipe();
        typed.wipe();
        QCOMPARE(key.CountInMemory(), std::size_t(0));
        QCOMPARE(digest.CountInMemory(), std::size_t(0));
        QCOMPARE(stretched.CountInMemory(), std::size_t(0));
    }

    void heldMasterKeyRoundTrips()
    {
        KeyStore keys;
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        const SecureString master = MakeMasterString("my Master Key \xe0\xe8");
        keys.HoldMasterKey(master);
        // The store keeps the master string encrypted: a word from the key must not be readable in
        // the held value.
        QVERIFY(keys.MasterKey().find("Master") == std::string::npos);
        QCOMPARE(keys.ReadHeldMasterKey(), master);
        keys.ClearMasterKey();
        QVERIFY(keys.MasterKey().empty());
    }

    // Wrapped and plain keys are counted apart, because a repeated plain key could hide behind
    // wrapped texts that differ.
    void recordKeysAreDistinct()
    {
        KeyStore keys;
        keys.MakeRunSecret();
        std::set<std::string> wrapped, plain;
        for (int i = 0; i < 10000; ++i) {
            keys.MakeRecordKey();
            wrapped.insert(keys.RecordKey());
            const SecureString key = keys.UnwrapRecordKey();
            // 41 characters is also the length that SetRecordKey demands of a stored key, as
            // recordKeyLineLength shows.
            QCOMPARE(key.size(), std::size_t(41));
            plain.insert(std::string(key.view()));
        }
        QCOMPARE(wrapped.size(), std::size_t(10000));
        QCOMPARE(plain.size(), std::size_t(10000));
    }

    void keyCharactersComeFromListMia()
    {
        KeyStore keys;
        // No run secret is made first: a record key can be made and unwrapped without one.
        keys.MakeRecordKey();
        const SecureString key = keys.UnwrapRecordKey();
        for (char c : key.view())
            QVERIFY(ListMia().find(c) != std::string_view::npos);
    }

    void runSecretsDiffer()
    {
        KeyStore a, b;
        a.MakeRunSecret();
        b.MakeRunSecret();
        QVERIFY(!a.RunSecret().empty());
        QVERIFY(a.RunSecret() != b.RunSecret());
    }

    void failedKeyMakingIsReported()
    {
        // Declared before the store that draws from it, so it is destroyed after it.
        FailingRandom random;
        KeyStore keys(random);
        QVERIFY_THROWS_EXCEPTION(KeyStoreError, keys.MakeRunSecret());
        QVERIFY_THROWS_EXCEPTION(KeyStoreError, keys.MakeRecordKey());
        // After a failure both stay empty, so a caller cannot go on with a half-made key.
        QVERIFY(keys.RunSecret().empty());
        QVERIFY(keys.RecordKey().empty());
    }

    // The row without records shows that the key changes even when there is nothing to encrypt
    // again.
    void rotationKeepsEveryPassword_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("rows");
        QTest::newRow("no records, key still renewed") << 0 << 0;
        QTest::newRow("records and temporary rows") << 5 << 3;
    }
    void rotationKeepsEveryPassword()
    {
        QFETCH(int, records);
        QFETCH(int, rows);
        KeyStore keys;
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        std::vector<std::string> passwords, temporary;
        for (int i = 0; i < records; ++i)
            passwords.push_back(keys.EncryptWithRecordKey("password " + std::to_string(i)));
        for (int i = 0; i < rows; ++i)
            temporary.push_back(keys.EncryptWithRecordKey("file password " + std::to_string(i)));
        // The pointers are taken only once both vectors are full, since a later push_back could
        // move the strings. The rotation writes the new texts through them.
        std::vector<std::string*> p, t;
        for (auto& s : passwords)
            p.push_back(&s);
        for (auto& s : temporary)
            t.push_back(&s);
        const std::string oldKey = keys.RecordKey();
        keys.RotateRecordKey(p, t);
        QVERIFY(keys.RecordKey() != oldKey);
        // Decryption now uses the new key, so a value that the rotation had passed over would not
        // come back.
        for (int i = 0; i < records; ++i)
            QCOMPARE(std::string(keys.DecryptWithRecordKey(passwords[std::size_t(i)]).view()),
                     "password " + std::to_string(i));
        for (int i = 0; i < rows; ++i)
            QCOMPARE(std::string(keys.DecryptWithRecordKey(temporary[std::size_t(i)]).view()),
                     "file password " + std::to_string(i));
    }

    void rotationOverACorruptValueChangesNothing()
    {
        KeyStore keys;
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        // The asterisk is not a base64 character, so the middle value cannot be decrypted. A good
        // value stands before it, and a rotation that wrote as it went would already have changed
        // that one.
        std::vector<std::string> passwords = {keys.EncryptWithRecordKey("one"), "not*base64",
                                              keys.EncryptWithRecordKey("three")};
        std::vector<std::string> temporary = {keys.EncryptWithRecordKey("row")};
        const auto passwordsBefore = passwords;
        const auto temporaryBefore = temporary;
        const std::string keyBefore = keys.RecordKey();
        std::vector<std::string*> p = {&passwords[0], &passwords[1], &passwords[2]};
        std::vector<std::string*> t = {&temporary[0]};
        QVERIFY_THROWS_EXCEPTION(Exception, keys.RotateRecordKey(p, t));
        // Key and values must stay together: a new key with old values, or the reverse, would make
        // the passwords unreadable.
        QCOMPARE(keys.RecordKey(), keyBefore);
        QCOMPARE(passwords, passwordsBefore);
        QCOMPARE(temporary, temporaryBefore);
    }

    void rekeyTemporaryList()
    {
        KeyStore keys;
        keys.MakeRecordKey();
        // Taken before the next MakeRecordKey replaces it. The rows stay under this key until
        // RekeyTemporaryList moves them.
        const SecureString oldKey = keys.UnwrapRecordKey();
        std::vector<std::string> rows = {keys.EncryptWithRecordKey("a"), keys.EncryptWithRecordKey("b")};
        keys.MakeRecordKey();
        const SecureString newKey = keys.UnwrapRecordKey();
        std::vector<std::string*> t = {&rows[0], &rows[1]};
        keys.RekeyTemporaryList(oldKey, newKey, t);
        QCOMPARE(std::string(keys.DecryptWithRecordKey(rows[0]).view()), std::string("a"));
        QCOMPARE(std::string(keys.DecryptWithRecordKey(rows[1]).view()), std::string("b"));

        // A row that does not decrypt leaves every row as it was.
        rows.push_back("garbage!");
        const auto before = rows;
        // Pointers are collected afresh, because the push_back may have moved the rows and left
        // those in t dangling.
        std::vector<std::string*> all = {&rows[0], &rows[1], &rows[2]};
        // The keys are swapped, since the rows are under newKey by now. The first two would
        // decrypt, and only the last one stops the change.
        QVERIFY_THROWS_EXCEPTION(Exception, keys.RekeyTemporaryList(newKey, oldKey, all));
        QCOMPARE(rows, before);
    }

    // A wrapped record key can move to another store with the same program key, and values
    // encrypted by the first store then open in the second.
    void storedRecordKeyLine()
    {
        KeyStore writer;
        writer.MakeRecordKey();
        const std::string line = writer.RecordKey();
        const std::string secret = writer.EncryptWithRecordKey("pw");

        KeyStore reader;
        reader.MakeRecordKey();
        const std::string own = reader.RecordKey();
        QVERIFY_THROWS_EXCEPTION(std::exception, reader.SetRecordKey("AAAA"));
        // A refused line must leave the reader's own key in place, or the values under it would be
        // lost.
        QCOMPARE(reader.RecordKey(), own);
        reader.SetRecordKey(line);
        QCOMPARE(reader.RecordKey(), line);
        QCOMPARE(std::string(reader.DecryptWithRecordKey(secret).view()), std::string("pw"));
    }

    // A stored record key line is taken when it unwraps to a record key: 41 characters of the table.
    void recordKeyLineLength_data()
    {
        QTest::addColumn<QByteArray>("plainKey");
        QTest::addColumn<bool>("taken");
        // Eleven times four is 44 characters, enough to cut 40, 41 and 42 from.
        const QByteArray letters = QByteArray("Ab1!").repeated(11);
        QTest::newRow("41 characters") << letters.left(41) << true;
        QTest::newRow("40 characters") << letters.left(40) << false;
        QTest::newRow("42 characters") << letters.left(42) << false;
        // The length is right here, 40 + 1, so it is the blank, absent from the table, that gets
        // the key refused.
        QTest::newRow("41 characters, one not in the table") << letters.left(40) + ' ' << false;
    }
    void recordKeyLineLength()
    {
        QFETCH(QByteArray, plainKey);
        QFETCH(bool, taken);
        const std::string programKey = "program key of the test";
        // Wraps a key of the test's choosing in the way the store does, which allows lengths that
        // MakeRecordKey would not produce.
        TLbRijndael rinpas(cmCBC, ks256);
        rinpas.GenerateKey(programKey);
        const std::string line = rinpas.EncryptString(plainKey.toStdString());

        KeyStore keys(systemRandom(), programKey);
        keys.MakeRecordKey();
        const std::string own = keys.RecordKey();
        if (taken) {
            keys.SetRecordKey(line);
            QCOMPARE(keys.RecordKey(), line);
            QCOMPARE(QByteArray::fromStdString(std::string(keys.UnwrapRecordKey().view())), plainKey);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::exception, keys.SetRecordKey(line));
            QCOMPARE(keys.RecordKey(), own);
        }
    }

    // A record key wrapped under one program key must be refused by a store that was given
    // another, not taken as a wrong key.
    void programKeyIsASetting()
    {
        KeyStore a(systemRandom(), "one program key");
        a.MakeRecordKey();
        KeyStore b(systemRandom(), "another program key");
        b.MakeRecordKey();
        QVERIFY_THROWS_EXCEPTION(std::exception, b.SetRecordKey(a.RecordKey()));
    }
};

// These tests need no event loop or widgets, so no application object is created.
QTEST_APPLESS_MAIN(TestKeyStore)
#include "TestKeyStore.moc"
