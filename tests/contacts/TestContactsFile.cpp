/*
 * Exercises the contacts code from several sides: whole files read and written on disk, text
 * decoded in memory, and the rules for names, mail addresses and sort order. Fixture files pass
 * through readContactsFile() and are then encoded again and compared byte for byte, so reader and
 * writer have to agree on one format. Failure cases build their own contacts folder in a temporary
 * directory and read or write there. Tests that decode a fixture first ask fixtureKeyMatches() and
 * skip if the key differs. The test class has no data members, so no test depends on what another
 * one left behind.
 */
#include "FifoUnblocker.h"
#include "contacts/ContactsFile.h"
#include "crypto/EncodedStream.h"
#include "platform/AtomicFile.h"
#include "appdata/LanguageFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>

#include <sys/stat.h>

using namespace tarvonel;
using contacts::Contact;

namespace {

// TARVONEL_TEST_DATA has to be a string literal, because it is joined to the folder name at
// compile time.
QString fixture(const char* name)
{
    return QStringLiteral(TARVONEL_TEST_DATA "/contacts/") + QLatin1String(name);
}

// A file that cannot be opened gives the same empty array as an empty file, so callers cannot tell
// the two apart.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes round the contacts reader on purpose: the text still has the line ends and tabs that
// parsing strips.
std::string plainText(const QString& path)
{
    return TEncodedStream::Decode(readBytes(path).toStdString());
}

// The mask cuts off the file type bits: a regular file with st_mode 0100600 gives 0600. A path
// that stat() cannot examine gives -1, which equals no real mode. Links are followed.
int modeOf(const QString& path)
{
    // The struct keyword is needed because the function stat() hides the type of the same name.
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Addresses left out become null strings, so the contact still has its three slots filled.
Contact make(const QString& name, int icon, const QString& a1, const QString& a2 = {}, const QString& a3 = {})
{
    Contact c;
    c.name = name;
    c.icon = icon;
    c.addresses = {a1, a2, a3};
    return c;
}

} // namespace

class TestContactsFile : public QObject
{
    Q_OBJECT

private slots:
    // Shows the format in its smallest form: a name line, "@" with the icon number, then three
    // lines that begin with a tab. An unused address keeps its tab line, which is why two of them
    // are bare.
    void singleContactFixture()
    {
        if (!testing::fixtureKeyMatches())
            QSKIP("the contacts fixtures are encoded with the default key byte 73");
        const QString path = fixture("rossi-mario.lxd");
        // The text as the fixture writer put it, not as the codec writes it.
        QCOMPARE(plainText(path), std::string("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n"));
        const contacts::ReadResult read = contacts::readContactsFile(path);
        QCOMPARE(read.error, contacts::ReadError::None);
        // A failed QCOMPARE leaves the test function, so contacts[0] below is not reached with an
        // empty list.
        QCOMPARE(read.contacts.size(), std::size_t(1));
        QCOMPARE(read.contacts[0].name, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(read.contacts[0].icon, 0);
        QCOMPARE(read.contacts[0].addresses[0], QStringLiteral("mario@rossi.it"));
        QVERIFY(read.contacts[0].addresses[1].isEmpty());
        QVERIFY(read.contacts[0].addresses[2].isEmpty());

        // Written back through the encoded stream: byte for byte the fixture, private.
        QTemporaryDir dir;
        const QString program = dir.path();
        const QString target = contacts::contactsFilePath(program, QLatin1Char('R'));
        // The path was asked for with a capital 'R', yet the file name has the small letter.
        QCOMPARE(QFileInfo(target).fileName(), QStringLiteral("Utr.lxd"));
        // No folder was made beforehand, unlike in the tests below, so it has to come into being
        // on the way to this write. Its mode is checked as well as the file's.
        QVERIFY(contacts::writeContactsFile(program, target, read.contacts, contacts::privateFileWriter()));
        QCOMPARE(readBytes(target), readBytes(path));
        QCOMPARE(modeOf(target), 0600);
        QCOMPARE(modeOf(contacts::contactsFolder(program)), 0700);
    }

    void twoContacts()
    {
        if (!testing::fixtureKeyMatches())
            QSKIP("the contacts fixtures are encoded with the default key byte 73");
        const QString path = fixture("two-contacts.lxd");
        const contacts::ReadResult read = contacts::readContactsFile(path);
        QCOMPARE(read.error, contacts::ReadError::None);
        QCOMPARE(read.contacts.size(), std::size_t(2));
        QCOMPARE(read.contacts[0].name, QStringLiteral("BIANCHI ANNA"));
        QCOMPARE(read.contacts[0].icon, 95);
        QCOMPARE(read.contacts[0].addresses[1], QStringLiteral("a.bianchi@lavoro.it"));
        QCOMPARE(read.contacts[1].name, QStringLiteral("ROSSI MARIO"));
        QCOMPARE(read.contacts[1].icon, 0);
        // The way back without a file: encodeContacts() gives plain text, Encode() turns it into
        // file bytes. Equality also shows that contacts keep their order and that icon 95
        // survives.
        QCOMPARE(QByteArray::fromStdString(TEncodedStream::Encode(contacts::encodeContacts(read.contacts))),
                 readBytes(path));
    }

    // Irregular files that must still give exactly one contact. Addresses that are absent come out
    // as empty strings, so the expected list has three entries in each row.
    void readingRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("address line before the first name")
            << "address-first.lxd"
            << "VERDI LUCA" << 0 << QStringList{"luca@verdi.it", "", ""};
        QTest::newRow("@x, trimmed address, empty line, fourth address ignored")
            << "odd-lines.lxd"
            << "NERI PIA" << 0 << QStringList{"pia@neri.it", "due@neri.it", "tre@neri.it"};
        QTest::newRow("CR only") << "cr-only.lxd"
                                 << "GIALLI ADA" << 0 << QStringList{"ada@gialli.it", "", ""};
        QTest::newRow("LF only") << "lf-only.lxd"
                                 << "GIALLI ADA" << 0 << QStringList{"ada@gialli.it", "", ""};
    }

    void readingRules()
    {
        if (!testing::fixtureKeyMatches())
            QSKIP("the contacts fixtures are encoded with the default key byte 73");
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(int, icon);
        QFETCH(QStringList, addresses);
        // The Latin-1 temporary lives until the end of this full expression and fixture() copies
        // its text, so the pointer stays valid for as long as it is used.
        const contacts::ReadResult read = contacts::readContactsFile(fixture(file.toLatin1().constData()));
        QCOMPARE(read.error, contacts::ReadError::None);
        QCOMPARE(read.contacts.size(), std::size_t(1));
        QCOMPARE(read.contacts[0].name, name);
        QCOMPARE(read.contacts[0].icon, icon);
        // Compares the three slots in one go. Qt treats a null string and "" as equal, so it does
        // not matter which of them the reader stores for an absent address.
        QCOMPARE(QStringList(read.contacts[0].addresses.begin(), read.contacts[0].addresses.end()), addresses);
    }

    // The text after "@" counts only if it is a number as a whole: "9x" gives 0 and not 9. A minus
    // sign is part of the number, so -3 is kept.
    void iconNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("icon");
        QTest::newRow("95") << QByteArray("@95") << 95;
        QTest::newRow("x") << QByteArray("@x") << 0;
        QTest::newRow("empty") << QByteArray("@") << 0;
        QTest::newRow("digits then text") << QByteArray("@9x") << 0;
        QTest::newRow("negative") << QByteArray("@-3") << -3;
    }

    void iconNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, icon);
        // Decodes plain text in memory, so the key byte plays no part and no skip is needed. The
        // first row becomes "A", "@95" and one address line.
        const std::vector<Contact> read = contacts::decodeContacts("A\r\n" + line.toStdString() + "\r\n\ta@b.it\r\n");
        QCOMPARE(read.size(), std::size_t(1));
        QCOMPARE(read[0].icon, icon);
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("inPlace"); // what lies at the file's path
        QTest::addColumn<contacts::ReadError>("error");
        QTest::newRow("missing") << "nothing" << contacts::ReadError::Missing;
        QTest::newRow("a folder in its place") << "folder" << contacts::ReadError::Io;
        QTest::newRow("too large") << "large file" << contacts::ReadError::TooLarge;
        QTest::newRow("NUL byte") << "NUL byte" << contacts::ReadError::Undecodable;
        // Refused at once: reading would wait for a writer.
        QTest::newRow("a FIFO in its place") << "FIFO" << contacts::ReadError::Io;
        // Refused at once: /dev/zero would be read to the cap.
        QTest::newRow("a link to a device") << "device" << contacts::ReadError::Io;
        // The link points to a well-formed contacts file, so the link itself is the only ground
        // for refusal.
        QTest::newRow("a link to a contacts file") << "link" << contacts::ReadError::Io;
    }

    // Puts one kind of obstacle at the path and then does the same read for every row. "nothing"
    // matches none of the branches, which leaves the path empty.
    void readFailures()
    {
        QFETCH(QString, inPlace);
        QFETCH(contacts::ReadError, error);
        QTemporaryDir dir;
        const QString program = dir.path();
        // With the folder in place, Missing can only be about the file.
        QVERIFY(QDir().mkpath(contacts::contactsFolder(program)));
        const QString path = contacts::contactsFolder(program) + QStringLiteral("/UtA.lxd");
        const std::string local = QFile::encodeName(path).toStdString();
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (inPlace == QLatin1String("large file")) {
            QFile file(path);
            // Resizing gives the file 4194305 bytes, one more than 4 MiB, without writing any
            // content.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(4 * 1024 * 1024 + 1));
        }
        // The explicit length 7 keeps the text whole: A, CR, LF, NUL, B, CR, LF. Built from the
        // literal alone, the string would end before the NUL with 3 bytes.
        if (inPlace == QLatin1String("NUL byte"))
            QVERIFY(tryWriteFileAtomically(local, TEncodedStream::Encode(std::string("A\r\n\0B\r\n", 7))));
        if (inPlace == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(local.c_str(), 0600), 0);
        if (inPlace == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        if (inPlace == QLatin1String("link")) {
            const QString real = contacts::contactsFolder(program) + QStringLiteral("/Utb.lxd");
            QVERIFY(tryWriteFileAtomically(QFile::encodeName(real).toStdString(),
                                           TEncodedStream::Encode(std::string("A\r\n@0\r\n\ta@b.it\r\n"))));
            QVERIFY(QFile::link(real, path));
        }
        // A reader that waited on the FIFO would be released, and fail, instead of hanging the test.
        const std::optional<testing::FifoUnblocker> unblock =
            inPlace == QLatin1String("FIFO") ? std::optional<testing::FifoUnblocker>(std::in_place, path)
                                             : std::nullopt;
        // The FIFO helper is still in scope here and so covers the whole read.
        const contacts::ReadResult read = contacts::readContactsFile(path);
        QCOMPARE(read.error, error);
        // An error comes with no contacts, not with those read before it.
        QVERIFY(read.contacts.empty());
    }

    // The test only copies the fixture and compares raw bytes, so it needs no check of the key.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString program = dir.path();
        const QString path = contacts::contactsFilePath(program, QLatin1Char('r'));
        QVERIFY(QDir().mkpath(contacts::contactsFolder(program)));
        QVERIFY(QFile::copy(fixture("rossi-mario.lxd"), path));
        const QByteArray before = readBytes(path);
        // A writer that fails halfway through its temporary file.
        const contacts::FileWriter failing = [](const std::string& target, std::string_view bytes) {
            // The writer returns without finishing the file, so the AtomicFile is destroyed with
            // half of the bytes written. The target must not change, and nothing may stay beside
            // it.
            AtomicFile file(target, AtomicFile::Mode::Private);
            file.write(bytes.substr(0, bytes.size() / 2));
            return false;
        };
        // The new list differs from the stored one in its icon and in a second contact, so a
        // target that had been overwritten would show in the bytes.
        QVERIFY(!contacts::writeContactsFile(
            program, path, {make("ROSSI MARIO", 95, "mario@rossi.it"), make("RUSSO EVA", 0, "eva@russo.it")}, failing));
        QCOMPARE(readBytes(path), before);
        // QDir::Hidden is needed to catch a leftover temporary file whose name starts with a dot.
        QCOMPARE(QDir(contacts::contactsFolder(program)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Utr.lxd")});
    }

    void textOutsideWindows1252IsNotWritten()
    {
        // Ł has no place in Windows-1252. One such letter makes the whole text come back empty
        // instead of being replaced by another sign.
        QCOMPARE(contacts::encodeContacts({make(QString::fromUtf8("ŁUKASZ"), 0, "l@x.pl")}), std::string());
    }

    void nameText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ASCII") << "rossi mario"
                               << "ROSSI MARIO";
        QTest::newRow("accented") << QString::fromUtf8("è perché") << QString::fromUtf8("È PERCHÉ");
        // Full Unicode capitals would turn ß into "SS" and the micro sign into the Greek capital
        // Mu, which Windows-1252 does not have.
        QTest::newRow("sharp s and micro stay") << QString::fromUtf8("straße µ") << QString::fromUtf8("STRAßE µ");
        QTest::newRow("y diaeresis has its capital") << QString::fromUtf8("ÿ") << QString::fromUtf8("Ÿ");
        // These signs structure the file: CR and LF end a line and TAB starts an address. They
        // vanish without a blank in their place.
        QTest::newRow("CR, LF and TAB dropped") << "a\tb\r\nc"
                                                << "ABC";
    }

    void nameText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(contacts::contactNameText(typed), stored);
    }

    // A line that starts with "@" is read as an icon number, so such a name could not be read back
    // as a name.
    void storableNames()
    {
        QVERIFY(contacts::isStorableName(QStringLiteral("ROSSI")));
        QVERIFY(!contacts::isStorableName(QString()));
        QVERIFY(!contacts::isStorableName(QStringLiteral("@ROSSI")));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plain");
        QTest::newRow("simple") << "mario@rossi.it" << true;
        QTest::newRow("every allowed sign") << "a.b!c#d$e*f+g-h/i=j^k_l`m{n|o}p~q@x-y.example.org" << true;
        QTest::newRow("single label host") << "root@localhost" << true;
        QTest::newRow("no @") << "mario.rossi.it" << false;
        QTest::newRow("two @") << "a@b@c.it" << false;
        QTest::newRow("empty local part") << "@rossi.it" << false;
        QTest::newRow("empty host") << "mario@" << false;
        // Only the first place is refused: "-" inside the local part or a host label is allowed,
        // as the row with every allowed sign shows.
        QTest::newRow("leading -") << "-mario@rossi.it" << false;
        QTest::newRow("blank") << "mario rossi@x.it" << false;
        QTest::newRow("quote") << "\"m\"@x.it" << false;
        QTest::newRow("apostrophe") << "m'r@x.it" << false;
        QTest::newRow("comma") << "a@x.it,b@y.it" << false;
        QTest::newRow("semicolon") << "a@x.it;b@y.it" << false;
        QTest::newRow("angle brackets") << "<a@x.it>" << false;
        QTest::newRow("backslash") << "a\\b@x.it" << false;
        // In a mailto link "?" starts the header fields, so this text would add a second
        // recipient.
        QTest::newRow("question mark") << "a@x.it?cc=b@y.it" << false;
        QTest::newRow("ampersand") << "a&b@x.it" << false;
        // "%40" stands for "@" in a link, so once decoded this would be an address with two of
        // them.
        QTest::newRow("percent") << "a%40b@x.it" << false;
        QTest::newRow("control") << "a\nb@x.it" << false;
        QTest::newRow("host label with leading -") << "a@-x.it" << false;
        QTest::newRow("empty host label") << "a@x..it" << false;
        QTest::newRow("host with underscore") << "a@x_y.it" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, plain);
        QCOMPARE(contacts::isPlainMailAddress(address), plain);
    }

    void order()
    {
        // "bianchi" stands before "BIANCHI" here, so a stable sort that ignored case and did
        // nothing more would leave them in the wrong order.
        std::vector<Contact> list{make("bianchi", 0, "b@x.it"), make("ROSSI", 0, "r@x.it"),
                                  make("BIANCHI", 0, "c@x.it"), make("ALFA", 0, "a@x.it")};
        contacts::sortContacts(list);
        QStringList names;
        for (const Contact& c : list)
            names.append(c.name);
        // Without case first; "BIANCHI" before "bianchi" by character code.
        QCOMPARE(names, (QStringList{"ALFA", "BIANCHI", "bianchi", "ROSSI"}));
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestContactsFile)
#include "TestContactsFile.moc"
