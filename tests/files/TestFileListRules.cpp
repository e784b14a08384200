#include "files/FileListRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tarvonel;
using namespace tarvonel::filelist;

// Lets an AddWay travel in a QVariant, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand at global scope and ahead of the first column of this type.
Q_DECLARE_METATYPE(tarvonel::filelist::AddWay)

namespace {

// Creates missing parent folders first, so a caller can name a deep path directly. A failed check
// returns from this helper only: the test is marked as failed, but the caller goes on with its
// next line.
void writeFile(const QString& path, const QByteArray& bytes = "data")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The target is stored as written and need not exist, which is what permits the dangling link and
// the relative one below.
void makeLink(const QString& target, const QString& link)
{
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

} // namespace

class TestFileListRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_root;    // the tree listed
    QString m_outside; // a folder links in the tree lead to

private slots:
    // root: plain, encrypted and dot-files, a hidden folder, a link loop, a link to the folder above,
    // links leading outside (to a folder and to a file), a dangling link; outside: files no listing of
    // root may name.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Resolves links in the temporary path itself, so m_root and m_outside are canonical.
        const QString base = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_root = base + QStringLiteral("/root");
        m_outside = base + QStringLiteral("/outside");
        writeFile(m_root + QStringLiteral("/a.txt"));
        writeFile(m_root + QStringLiteral("/.hidden"));
        writeFile(m_root + QStringLiteral("/x.doc.Criptato"));
        writeFile(m_root + QStringLiteral("/y.criptato"));
        writeFile(m_root + QStringLiteral("/.dotdir/inner.Criptato"));
        writeFile(m_root + QStringLiteral("/sub/b.txt"));
        writeFile(m_root + QStringLiteral("/sub/deeper/c.Criptato"));
        writeFile(m_outside + QStringLiteral("/out.txt"));
        writeFile(m_outside + QStringLiteral("/out.Criptato"));
        // Leads from the deepest folder back to the top; a walk that entered it would come round
        // to this link again and again.
        makeLink(m_root, m_root + QStringLiteral("/sub/deeper/loop"));
        // A relative target is resolved from the folder holding the link, here root/sub, so this
        // leads to root.
        makeLink(QStringLiteral(".."), m_root + QStringLiteral("/sub/up"));
        makeLink(m_outside, m_root + QStringLiteral("/outside-link"));
        makeLink(m_outside + QStringLiteral("/out.txt"), m_root + QStringLiteral("/file-link"));
        makeLink(QStringLiteral("/nonexistent/tarvonel"), m_root + QStringLiteral("/dangling"));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("expected");
        // Worked out as bytes/1024 in exact decimals, rounded to three places with ties away from zero.
        QTest::newRow("2048") << qint64(2048) << QChar(',') << "2Kb";
        QTest::newRow("1000") << qint64(1000) << QChar(',') << "0,977Kb";
        QTest::newRow("1000 with a point") << qint64(1000) << QChar('.') << "0.977Kb";
        QTest::newRow("64, a tie") << qint64(64) << QChar(',') << "0,063Kb";
        QTest::newRow("192, a tie") << qint64(192) << QChar('.') << "0.188Kb";
        QTest::newRow("0") << qint64(0) << QChar(',') << "0Kb";
        QTest::newRow("1") << qint64(1) << QChar(',') << "0,001Kb";
        QTest::newRow("1023") << qint64(1023) << QChar(',') << "0,999Kb";
        QTest::newRow("1024") << qint64(1024) << QChar(',') << "1Kb";
        QTest::newRow("1025") << qint64(1025) << QChar(',') << "1,001Kb";
        QTest::newRow("1536") << qint64(1536) << QChar(',') << "1,500Kb";
        QTest::newRow("1536 with a point") << qint64(1536) << QChar('.') << "1.500Kb";
        QTest::newRow("7168000") << qint64(7168000) << QChar(',') << "7000Kb";
        QTest::newRow("7168001") << qint64(7168001) << QChar(',') << "7000,001Kb";
        QTest::newRow("10 GiB and 1") << qint64(10737418241) << QChar(',') << "10485760,001Kb";
        QTest::newRow("1 TiB") << qint64(1099511627776) << QChar('.') << "1073741824Kb";
        QTest::newRow("largest multiple") << qint64(9223372036854774784) << QChar(',') << "9007199254740991Kb";
        QTest::newRow("largest, a tie") << qint64(9223372036854775296) << QChar(',') << "9007199254740991,500Kb";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QChar('.') << "9007199254740991.999Kb";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QChar, point);
        QFETCH(QString, expected);
        QCOMPARE(filelist::sizeText(bytes, point), expected);
    }

    // The flag "Si" by the way a plain file is added; the threshold is 7000 unless said.
    void plainCompressionFlag_data()
    {
        QTest::addColumn<AddWay>("way");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("expected");
        const QString file = QStringLiteral("/home/user/film.avi");
        // 7 168 000 bytes are exactly 7000 KB.
        QTest::newRow("7000 KB, hand-off") << AddWay::HandOff << file << qint64(7168000) << 7000.0 << true;
        QTest::newRow("7000 KB, dialog") << AddWay::Dialog << file << qint64(7168000) << 7000.0 << false;
        QTest::newRow("7000 KB, drop") << AddWay::Drop << file << qint64(7168000) << 7000.0 << false;
        QTest::newRow("7000 KB, plain scan") << AddWay::PlainScan << file << qint64(7168000) << 7000.0 << false;
        QTest::newRow("a byte less, dialog") << AddWay::Dialog << file << qint64(7167999) << 7000.0 << true;
        QTest::newRow("a byte less, drop") << AddWay::Drop << file << qint64(7167999) << 7000.0 << true;
        QTest::newRow("a byte more, hand-off") << AddWay::HandOff << file << qint64(7168001) << 7000.0 << false;
        QTest::newRow("7001 bytes, plain scan") << AddWay::PlainScan << file << qint64(7001) << 7000.0 << false;
        QTest::newRow("7000 bytes, plain scan") << AddWay::PlainScan << file << qint64(7000) << 7000.0 << true;
        QTest::newRow("7001 bytes, dialog") << AddWay::Dialog << file << qint64(7001) << 7000.0 << true;
        QTest::newRow("empty file, threshold 0, hand-off") << AddWay::HandOff << file << qint64(0) << 0.0 << true;
        QTest::newRow("empty file, threshold 0, drop") << AddWay::Drop << file << qint64(0) << 0.0 << false;
        QTest::newRow("threshold 12.5, 12.5 KB, hand-off") << AddWay::HandOff << file << qint64(12800) << 12.5 << true;
        QTest::newRow("a name Windows-1252 cannot hold, hand-off")
            << AddWay::HandOff << QStringLiteral("/home/user/\u6587\u6863.txt") << qint64(10) << 7000.0 << false;
        QTest::newRow("a name Windows-1252 cannot hold, plain scan")
            << AddWay::PlainScan << QStringLiteral("/home/user/r\u0103port.txt") << qint64(10) << 7000.0 << false;
        QTest::newRow("a name it holds") << AddWay::Dialog << QStringLiteral("/home/user/caff\u00e8 \u20ac.txt")
                                         << qint64(10) << 7000.0 << true;
        QTest::newRow("only the bare name counts")
            << AddWay::Drop << QStringLiteral("/home/\u6587\u6863/notes.txt") << qint64(10) << 7000.0 << true;
        // Names the archive cannot carry as they are go uncompressed.
        for (const char* name : {".nota.txt", ".bashrc", "a\\b.txt", "c:appunti.txt", "Z:x", "tab\there.txt"})
            QTest::addRow("not carried: %s", name)
                << AddWay::HandOff << QStringLiteral("/home/user/") + QString::fromUtf8(name) << qint64(10) << 7000.0
                << false;
        for (const char* name : {"nome.hkj", "a..b.txt", "-n.txt", "spazio finale .txt", "x.", "12:30.txt"})
            QTest::addRow("carried: %s", name)
                << AddWay::HandOff << QStringLiteral("/home/user/") + QString::fromUtf8(name) << qint64(10) << 7000.0
                << true;
    }
    void plainCompressionFlag()
    {
        QFETCH(AddWay, way);
        QFETCH(QString, path);
        QFETCH(qint64, bytes);
        QFETCH(double, threshold);
        QFETCH(bool, expected);
        QCOMPARE(PlainCompressionFlag(way, path, bytes, threshold), expected);
    }

    void encryptedCompressionFlag_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        QTest::newRow("x.doc.hkj.Criptato") << QStringLiteral("/home/user/x.doc.hkj.Criptato") << true;
        QTest::newRow("x.doc.Criptato") << QStringLiteral("/home/user/x.doc.Criptato") << false;
        QTest::newRow("upper-case hkj") << QStringLiteral("/home/user/x.doc.HKJ.Criptato") << false;
        QTest::newRow("lower-case criptato") << QStringLiteral("/home/user/x.doc.hkj.criptato") << false;
    }
    void encryptedCompressionFlag()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(filelist::encryptedCompressionFlag(path), expected);
    }

    void nameTests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("desktopIni");
        QTest::newRow("card") << QStringLiteral("/home/user/Banca.ovn") << true << false << false;
        QTest::newRow("card, other case") << QStringLiteral("/home/user/Banca.OVN") << false << false << false;
        QTest::newRow("any name ending in ovn") << QStringLiteral("provn") << true << false << false;
        QTest::newRow("encrypted") << QStringLiteral("x.doc.Criptato") << false << true << false;
        QTest::newRow("encrypted, no dot") << QStringLiteral("xCriptato") << false << true << false;
        QTest::newRow("encrypted, other case") << QStringLiteral("x.doc.criptato") << false << false << false;
        QTest::newRow("desktop.ini") << QStringLiteral("/home/user/desktop.ini") << false << false << true;
        QTest::newRow("Desktop.ini") << QStringLiteral("Desktop.ini") << false << false << true;
        QTest::newRow("DESKTOP.INI") << QStringLiteral("/a/DESKTOP.INI") << false << false << true;
        QTest::newRow("a folder named so") << QStringLiteral("/a/desktop.ini/b.txt") << false << false << false;
        QTest::newRow("longer name") << QStringLiteral("/a/old desktop.ini") << false << false << false;
        QTest::newRow("Kelvin sign for k") << QStringLiteral("/a/des\u212Atop.ini") << false << false << false;
        QTest::newRow("dotless i") << QStringLiteral("/a/desktop.\u0131ni") << false << false << false;
    }
    void nameTests()
    {
        QFETCH(QString, name);
        QFETCH(bool, card);
        QFETCH(bool, encrypted);
        QFETCH(bool, desktopIni);
        QCOMPARE(IsCardName(name), card);
        QCOMPARE(isEncryptedName(name), encrypted);
        QCOMPARE(IsDesktopIni(name), desktopIni);
    }

    void thresholdOf_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("7000") << QStringLiteral("7000") << 7000.0;
        QTest::newRow("250") << QStringLiteral("250") << 250.0;
        QTest::newRow("0") << QStringLiteral("0") << 0.0;
        QTest::newRow("with blanks") << QStringLiteral(" 250 ") << 250.0;
        QTest::newRow("a fraction") << QStringLiteral("12.5") << 12.5;
        QTest::newRow("a comma fraction") << QStringLiteral("12,5") << 12.5;
        // Text that gives no usable number falls back to 7000, as do the rows below.
        QTest::newRow("empty") << QString() << 7000.0;
        QTest::newRow("a word") << QStringLiteral("molto") << 7000.0;
        QTest::newRow("a number and a unit") << QStringLiteral("250Kb") << 7000.0;
        QTest::newRow("infinity") << QStringLiteral("inf") << 7000.0;
        QTest::newRow("not a number") << QStringLiteral("nan") << 7000.0;
    }
    void thresholdOf()
    {
        QFETCH(QString, value);
        QFETCH(double, expected);
        QCOMPARE(ThresholdOf(value), expected);
    }

    // The folder's own names in name order, then each subfolder's; dot-files are files like the others,
    // links are never entered (so the loop and the link upwards end), a link to a file is a name.
    void listFolderFiles_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
        // Bare names come back, not paths. The mask also takes names without a dot, such as
        // dangling. Links to folders are neither listed nor entered, and inner.Criptato is absent
        // because hidden folders are not entered.
        QTest::newRow("every name") << QStringLiteral("root") << QStringLiteral("*.*")
                                    << QStringList{".hidden",        "a.txt",      "dangling", "file-link",
                                                   "x.doc.Criptato", "y.criptato", "b.txt",    "c.Criptato"};
        // The mask respects case, so y.criptato is left out.
        QTest::newRow("encrypted names") << QStringLiteral("root") << QStringLiteral("*.Criptato")
                                         << QStringList{"x.doc.Criptato", "c.Criptato"};
        QTest::newRow("a subfolder") << QStringLiteral("root/sub") << QStringLiteral("*.*")
                                     << QStringList{"b.txt", "c.Criptato"};
        // Links are refused only below the starting folder; the starting folder itself may be one.
        QTest::newRow("a folder named through a link")
            << QStringLiteral("root/outside-link") << QStringLiteral("*.*") << QStringList{"out.Criptato", "out.txt"};
        QTest::newRow("a missing folder") << QStringLiteral("root/missing") << QStringLiteral("*.*") << QStringList{};
        QTest::newRow("a file") << QStringLiteral("root/a.txt") << QStringLiteral("*.*") << QStringList{};
    }
    void listFolderFiles()
    {
        QFETCH(QString, folder);
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        // The rows name their folder from the parent of root, so this is one level up.
        const QString base = QFileInfo(m_root).path();
        QCOMPARE(ListFolderFiles(base + QLatin1Char('/') + folder, mask), expected);
    }

    // A folder the listing cannot read is passed over; the listing goes on with the rest.
    void listFolderFilesSkipsUnreadable()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        QTemporaryDir dir;
        // This folder sorts before b-open, so a listing that gave up at the first failure would
        // lose o.txt.
        writeFile(dir.path() + QStringLiteral("/a-locked/l.txt"));
        writeFile(dir.path() + QStringLiteral("/b-open/o.txt"));
        writeFile(dir.path() + QStringLiteral("/z.txt"));
        const QString locked = dir.path() + QStringLiteral("/a-locked");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        const QStringList names = ListFolderFiles(dir.path(), QStringLiteral("*.*"));
        // Given back before the comparison, because a failed QCOMPARE returns at once and the
        // temporary folder could then not be emptied.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(names, (QStringList{"z.txt", "o.txt"}));
        QVERIFY(!FolderFullyEncrypted(locked)); // nothing can be read: no file at all
    }

    // Each row is a folder holding the files named (a trailing "/" makes an empty folder).
    void folderMarkers_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("fullyEncrypted");
        QTest::addColumn<bool>("markerToRemove");
        // Thumbs.db and desktop.ini are not counted as plain files. FolderMarkerToRemove is
        // expected true in all eight rows, also beside a fully encrypted folder, so the two
        // answers are not opposites.
        QTest::newRow("all encrypted, with Thumbs.db and desktop.ini")
            << QStringList{"a.doc.Criptato", "b.jpg.hkj.Criptato", "Thumbs.db", "desktop.ini"} << true << true;
        QTest::newRow("encrypted files in a subfolder too")
            << QStringList{"a.Criptato", "sub/b.Criptato", "sub/Thumbs.db"} << true << true;
        QTest::newRow("one plain file") << QStringList{"a.Criptato", "b.Criptato", "notes.txt"} << false << true;
        QTest::newRow("a plain file in a subfolder") << QStringList{"a.Criptato", "sub/notes.txt"} << false << true;
        // Hidden subfolders are not entered, so the plain file inside goes unseen and the answer
        // stays true.
        QTest::newRow("a plain file in a hidden subfolder")
            << QStringList{"a.Criptato", ".cache/notes.txt"} << true << true;
        QTest::newRow("lower-case criptato") << QStringList{"a.Criptato", "b.doc.criptato"} << false << true;
        // With no file at all the answer is false; a bare check that no plain file exists would
        // say true here and in the next row.
        QTest::newRow("an empty folder") << QStringList{"sub/"} << false << true;
        QTest::newRow("only Thumbs.db and desktop.ini") << QStringList{"Thumbs.db", "desktop.ini"} << false << true;
    }
    void folderMarkers()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, fullyEncrypted);
        QFETCH(bool, markerToRemove);
        QTemporaryDir dir;
        // as_const keeps the range loop from detaching the shared list.
        for (const QString& file : std::as_const(files)) {
            if (file.endsWith(QLatin1Char('/')))
                QVERIFY(QDir().mkpath(dir.filePath(file)));
            else
                writeFile(dir.filePath(file));
        }
        QCOMPARE(FolderFullyEncrypted(dir.path()), fullyEncrypted);
        QCOMPARE(FolderMarkerToRemove(dir.path()), markerToRemove);
    }
};

// Needs only a QCoreApplication, so the tests run without a display. The moc file is included
// because the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestFileListRules)
#include "TestFileListRules.moc"
