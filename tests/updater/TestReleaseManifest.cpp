/*
 * Feeds parseManifest whole manifests built from a few fixed parts and checks what it takes and
 * what it turns away. WithLines wraps a header and a closing "end" around one line for the main
 * program, so that a row adds only the lines it is about. An accepted manifest must give the
 * expected values and come back from writeManifest byte for byte. A refused one must also give a
 * reason. Most refused rows change one thing in a text that is otherwise accepted, so a refusal
 * points at one rule.
 */
#include "updater/core/UpdateCore.h"

#include <QTest>

using namespace tarvonel::update;

namespace {

const QByteArray kHash(64, 'a');
// Built from kHash, so it must stay below it: globals of one source file are initialized from top
// to bottom.
const QByteArray kHeader =
    "TARVONEL-MANIFEST 1\nproduct Tarvonel\nrelease 6\ndate 2025-03-14\narchive 100 " + kHash + '\n';

QByteArray FileLine(const char* mode, const char* path)
{
    return QByteArray("file ") + mode + " 3 " + kHash + ' ' + path + '\n';
}

// A manifest with the main program and the given lines after it, then "end".
QByteArray WithLines(const QByteArray& before, const QByteArray& after = {})
{
    // The caller sorts the lines by hand: names whose bytes sort below "Tarvonel" go into before,
    // the others into after. "Schede/a.ovn" goes before, "Temp/x" after, since 'e' is greater than
    // 'a'.
    return kHeader + before + FileLine("0755", "Tarvonel") + after + "end\n";
}

} // namespace

class TestReleaseManifest : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestReleaseManifest::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("files");
    QTest::newRow("main program only") << WithLines({}) << 1;
    QTest::newRow("folders, blanks, both programs")
        << WithLines(FileLine("0644", "Dizionari/Italiano/ItA.lxd"), FileLine("0644", "Tarvonel Sito Web.URL") +
                                                                         FileLine("0644", "Tips.ini") +
                                                                         FileLine("0755", "Updater"))
        << 5;
    // "Temperature.txt" only starts like Temp, and "card.ovn.txt" has .ovn in the middle, so
    // neither falls under the rules for user data.
    QTest::newRow("a name that only begins like user data")
        << WithLines({}, FileLine("0644", "Temperature.txt") + FileLine("0644", "card.ovn.txt")) << 3;
    // Two dots are refused only when they are a whole step of the path, as in "../x"; "..a", "b.."
    // and "a.." are plain names.
    QTest::newRow("names holding two dots")
        << WithLines(FileLine("0644", "Leggimi..txt") + FileLine("0644", "Note/..a/b..") + FileLine("0644", "Note/a.."))
        << 4;
}

void TestReleaseManifest::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, files);
    QString reason;
    const std::optional<Manifest> manifest = parseManifest(bytes, &reason);
    // Ends the test here on a refusal, so the lines below can dereference the manifest.
    QVERIFY2(manifest, qPrintable(reason));
    QCOMPARE(int(manifest->files.size()), files);
    QCOMPARE(manifest->releaseNumber, quint64(6));
    QCOMPARE(manifest->releaseDate, QDate(2025, 3, 14));
    QCOMPARE(manifest->archiveSize, quint64(100));
    // Writing the parsed values must give back the very bytes read; a value that was dropped or
    // normalized in parsing would show here.
    QCOMPARE(writeManifest(*manifest), bytes);
}

void TestReleaseManifest::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray valid = WithLines({});
    QByteArray crlf = valid;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF line ends") << crlf;
    QTest::newRow("no last line end") << valid.chopped(1);
    QTest::newRow("trailing blank") << QByteArray(valid).replace("release 6\n", "release 6 \n");
    QTest::newRow("format 2") << QByteArray(valid).replace("MANIFEST 1", "MANIFEST 2");
    QTest::newRow("other product") << QByteArray(valid).replace("product Tarvonel", "product Other");
    QTest::newRow("release 0") << QByteArray(valid).replace("release 6", "release 0");
    QTest::newRow("leading zero") << QByteArray(valid).replace("release 6", "release 06");
    QTest::newRow("no such day") << QByteArray(valid).replace("2025-03-14", "2025-02-30");
    QTest::newRow("day in another form") << QByteArray(valid).replace("2025-03-14", "14/03/2025");
    QTest::newRow("empty archive") << QByteArray(valid).replace("archive 100", "archive 0");
    QTest::newRow("upper-case hash") << QByteArray(valid).replace(kHash, QByteArray(64, 'A'));
    // Replaces the hash wherever it occurs, in the archive line and in the file line, by one of 62
    // digits.
    QTest::newRow("short hash") << QByteArray(valid).replace(kHash, QByteArray(62, 'a'));
    QTest::newRow("unknown line") << WithLines({}, "comment hello\n");
    QTest::newRow("no files") << kHeader + "end\n";
    QTest::newRow("no main program") << kHeader + FileLine("0644", "Tips.ini") + "end\n";
    QTest::newRow("main program not executable") << kHeader + FileLine("0644", "Tarvonel") + "end\n";
    QTest::newRow("updater not executable") << WithLines({}, FileLine("0644", "Updater"));
    QTest::newRow("mode 0777") << WithLines({}, FileLine("0777", "Tips.ini"));
    QTest::newRow("setuid") << WithLines({}, FileLine("4755", "Tips.ini"));
    QTest::newRow("not sorted") << WithLines(FileLine("0644", "Tips.ini"));
    QTest::newRow("twice") << WithLines({}, FileLine("0644", "Tips.ini") + FileLine("0644", "Tips.ini"));
    // 'I' sorts below 'a', so "TIPS.INI", "Tarvonel", "tips.ini" is in byte order: the order rule
    // has nothing to object to, and the clash of names must be found by itself.
    QTest::newRow("same name in another case") << WithLines(FileLine("0644", "TIPS.INI"), FileLine("0644", "tips.ini"));
    // "Dizionari" cannot be a file and the folder of "Dizionari/x" at once.
    QTest::newRow("file and folder") << WithLines(FileLine("0644", "Dizionari") + FileLine("0644", "Dizionari/x"));
    QTest::newRow("options file") << WithLines({}, FileLine("0644", "Tarvonel.ini"));
    QTest::newRow("options file in another case") << WithLines({}, FileLine("0644", "tarvonel.INI"));
    QTest::newRow("into Schede") << WithLines(FileLine("0644", "Schede/a.ovn"));
    QTest::newRow("into Contatti") << WithLines(FileLine("0644", "Contatti/A.txt"));
    QTest::newRow("into Temp") << WithLines({}, FileLine("0644", "Temp/x"));
    QTest::newRow("into Downloads") << WithLines(FileLine("0644", "Downloads/Data.txt"));
    QTest::newRow("a card") << WithLines({}, FileLine("0644", "demo.ovn"));
    QTest::newRow("a key file") << WithLines(FileLine("0644", "Keys/mia.QKF"));
    QTest::newRow("an encrypted file") << WithLines({}, FileLine("0644", "doc.pdf.Criptato"));
    QTest::newRow("a compressed file") << WithLines({}, FileLine("0644", "doc.pdf.hkj"));
    QTest::newRow("into a folder named like a card") << WithLines(FileLine("0644", "Archivio.ovn/leggimi.txt"));
    QTest::newRow("below the release record") << WithLines({}, FileLine("0644", "Tarvonel.release/x"));
    QTest::newRow("the release record") << WithLines({}, FileLine("0644", "Tarvonel.release"));
    QTest::newRow("the journal") << WithLines(FileLine("0644", ".Updater-journal"));
    QTest::newRow("the staging folder") << WithLines(FileLine("0644", ".Updater-staging/files/Tarvonel"));
    QTest::newRow("..") << WithLines(FileLine("0644", "../x"));
    QTest::newRow("absolute") << WithLines(FileLine("0644", "/etc/x"));
    QTest::newRow("empty step") << WithLines(FileLine("0644", "Dizionari//x"));
    QTest::newRow(". step") << WithLines(FileLine("0644", "Dizionari/./x"));
    QTest::newRow("backslash") << WithLines({}, FileLine("0644", "a\\b"));
    QTest::newRow("byte outside ASCII") << WithLines({}, FileLine("0644", "Novit\xe0.txt"));
    // The filler alone is as long as the limit, so the header and the lines around it take the
    // whole over it.
    QTest::newRow("too large") << WithLines(QByteArray(kMaximumManifestBytes, '#'));
}

void TestReleaseManifest::refused()
{
    QFETCH(QByteArray, bytes);
    QString reason;
    // The reason is checked as well as the refusal, because accepted() prints it when a manifest
    // fails to parse.
    QVERIFY(!parseManifest(bytes, &reason));
    QVERIFY(!reason.isEmpty());
}

QTEST_GUILESS_MAIN(TestReleaseManifest)
#include "TestReleaseManifest.moc"
