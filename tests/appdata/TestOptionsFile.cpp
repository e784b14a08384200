#include "appdata/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using namespace tarvonel;

namespace {

// Ends the whole test run through qFatal when the fixture cannot be opened, so no caller has to
// tell a missing fixture from an empty one.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TARVONEL_TEST_DATA "/options/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing the
// result with non-empty bytes therefore also proves that the file exists.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the function they stand in with a bare return. A
// failure here marks the test as failed, but the calling test still runs on with its next
// statement.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An options file of the given lines, CR LF after each; the texts here are ASCII.
QByteArray ini(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The lines of a CR LF file, split independently of the code under test.
QList<QByteArray> crlfLines(QByteArray bytes)
{
    // Only the final CR LF goes, so that it does not produce an extra empty element. Splitting at
    // LF leaves a CR at the end of the other elements, which joinCrlf takes off again. Empty input
    // still gives one empty element, not an empty list.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    return bytes.split('\n');
}

QByteArray joinCrlf(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (QByteArray line : lines) {
        // Accepts both kinds of element: "A = 1\r" as crlfLines leaves it and "A = 1" as a test
        // puts it in. Both come out with exactly one CR LF.
        if (line.endsWith('\r'))
            line.chop(1);
        bytes += line + "\r\n";
    }
    return bytes;
}

QByteArray cp1252(const QString& text)
{
    // Latin-1 and Windows-1252 agree on every character these tests put in a line but the euro sign.
    QByteArray bytes;
    // Each character becomes one byte. The euro sign U+20AC turns into 0x80, while é (U+00E9)
    // simply keeps its code as 0xE9. A character above U+00FF other than the euro sign would lose
    // its high bits, so expected texts must not hold one.
    for (QChar ch : text)
        bytes += ch == QChar(0x20AC) ? '\x80' : static_cast<char>(ch.unicode());
    return bytes;
}

// The folder passed here does not exist, so the lines a test reads can only come from the content
// it gave.
OptionsFile fromContent(const QByteArray& content)
{
    OptionsFile options(QStringLiteral("/nonexistent"));
    options.setContent(content);
    return options;
}

// Makes the current thread obey file modes as an ordinary user does, even when it runs as root.
class WithoutModeOverride
{
public:
    WithoutModeOverride()
    {
        // Version 3 of the interface carries 64 capability bits in two 32-bit structures, which is
        // why the arrays have two elements. A pid of 0 means the calling thread, so code that does
        // its file work on another thread would not be affected.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        // Both capabilities have numbers below 32 and so sit in the first structure. Only the
        // effective set shrinks; the permitted set stays, and that is what allows the destructor
        // to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutModeOverride()
    {
        // Restores only after a successful change. If capget or capset failed, the thread still
        // has what it started with and m_saved may not be filled.
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutModeOverride(const WithoutModeOverride&) = delete;
    WithoutModeOverride& operator=(const WithoutModeOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    // True only while the reduced set is in force.
    bool m_active = false;
};

// A folder whose entries cannot change while this lives.
class ReadOnlyFolder
{
public:
    // Without the write bit on a folder, entries can be neither created, renamed nor removed in
    // it. The files inside keep their own modes, so overwriting one in place would still be
    // possible.
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path))
    {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Gives the write bit back, without which QTemporaryDir could not delete the contents of its
    // folder.
    ~ReadOnlyFolder() { QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Finds out by trying, since a privileged process or some file systems ignore the mode bits.
    // If the probe file can be created, it is removed again and the caller should skip its test,
    // as the expected failure would not occur.
    bool holds() const
    {
        QFile probe(m_path + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_path;
};

// Files may grow no larger than the limit: a longer write fails as on a full disk.
class FileSizeLimit
{
public:
    // Applies to the whole process and to each file it extends, a redirected test log included, so
    // an object of this class should live only around the one call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
        // instead, which is what the code under test has to handle. It is set before the limit
        // drops, and the destructor undoes the two in reverse, so the low limit is never in force
        // with the default action.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowers only the soft limit. The hard limit stays, so that a process without privileges
        // may raise the soft one again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// Selects, per row of failedSaveKeepsOldFile, which obstacle is put in the way of save().
enum class SaveFailure { ReadOnlyFolder, DiskFull, NothingLoaded };

} // namespace

// Lets the enum travel through QVariant, which addColumn and QFETCH rely on. The macro has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(SaveFailure)

class TestOptionsFile : public QObject
{
    Q_OBJECT

private slots:
    void firstRunWritesTemplate();
    void builtInTemplate();
    void existingFileByName_data();
    void existingFileByName();
    void readString_data();
    void readString();
    void readInt_data();
    void readInt();
    void readBool_data();
    void readBool();
    void replaceLineKeepsEveryOtherByte_data();
    void replaceLineKeepsEveryOtherByte();
    void replaceLineRefused_data();
    void replaceLineRefused();
    void linesAfter117SurviveSaves();
    void missingLinesFilledFromTemplate_data();
    void missingLinesFilledFromTemplate();
    void lineEnds_data();
    void lineEnds();
    void loadRefused_data();
    void loadRefused();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void failedFirstRunIsReported();
};

// Starts from an empty folder, so the file compared below can only be the one ensureExists()
// wrote. The later load() shows that the written template reads back as the same 118 lines.
void TestOptionsFile::firstRunWritesTemplate()
{
    QTemporaryDir dir;
    OptionsFile options(dir.path());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Tarvonel.ini"))));

    QVERIFY2(options.ensureExists(), qPrintable(options.errorString()));
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("Tarvonel.ini"))), fixture(QStringLiteral("Tarvonel-template.ini")));

    QVERIFY(options.load());
    QCOMPARE(options.lineCount(), 118);
    QCOMPARE(options.lines(), OptionsFile::templateLines());
}

// Ties the template compiled into the program to the fixture byte for byte, so a change to one
// needs the same change in the other. The string's length of 57 includes its leading blank.
void TestOptionsFile::builtInTemplate()
{
    QCOMPARE(OptionsFile::templateBytes(), fixture(QStringLiteral("Tarvonel-template.ini")));
    QCOMPARE(OptionsFile::templateLines().size(), 118);

    const QString antiBruteForce = OptionsFile::builtInAntiBruteForceString();
    QCOMPARE(antiBruteForce.size(), 57);
    QVERIFY(antiBruteForce.startsWith(u' '));
    // The reader drops the leading blank; the windows that show the string put it back.
    const OptionsFile options = fromContent(OptionsFile::templateBytes());
    QCOMPARE(QStringLiteral(" ") + options.readString(QStringLiteral("TarvoStringAntiBruteForceAttack"), {}),
             antiBruteForce);
}

// The last row puts three files into one folder whose names differ only in case, so it needs a
// case-sensitive file system.
void TestOptionsFile::existingFileByName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("readFrom");

    QTest::newRow("exact name") << QStringList{"Tarvonel.ini"} << "Tarvonel.ini";
    QTest::newRow("other case only") << QStringList{"TARVONEL.INI"} << "TARVONEL.INI";
    QTest::newRow("template writer's spelling") << QStringList{"Tarvonel.Ini"} << "Tarvonel.Ini";
    QTest::newRow("exact name first") << QStringList{"TARVONEL.INI", "Tarvonel.ini", "tarvonel.ini"} << "Tarvonel.ini";
}

void TestOptionsFile::existingFileByName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, readFrom);

    QTemporaryDir dir;
    // Each file stores its own name as a value, so the value read back tells which of the files
    // was chosen.
    for (const QString& name : names)
        writeBytes(dir.filePath(name), ini({"[Tarvonel]", "TarvoLanguagePack = " + name}));

    OptionsFile options(dir.path());
    QVERIFY(options.ensureExists());
    // An unchanged count shows that ensureExists() accepted the spelling it found and did not add
    // a template beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), names.size());

    QVERIFY(options.load());
    QCOMPARE(options.readString(QStringLiteral("TarvoLanguagePack"), {}), readFrom);

    // Saves go to the one canonical spelling and leave the other spellings as they were.
    QVERIFY(options.replaceLine(1, QStringLiteral("TarvoLanguagePack = English")));
    QVERIFY(options.save());
    const QByteArray saved = readBytes(dir.filePath(QStringLiteral("Tarvonel.ini")));
    // Only the beginning is compared, because load() fills this two-line file up from the template
    // and save() writes the added lines too.
    QVERIFY(saved.startsWith("[Tarvonel]\r\nTarvoLanguagePack = English\r\n"));
    for (const QString& name : names) {
        // The file with the canonical name is left out, as the save has just overwritten it.
        if (name != u"Tarvonel.ini")
            QCOMPARE(readBytes(dir.filePath(name)), ini({"[Tarvonel]", "TarvoLanguagePack = " + name}));
    }
}

void TestOptionsFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray tmpl = fixture(QStringLiteral("Tarvonel-template.ini"));
    // Marks rows where the key must not be found. readString() passes the same text as its
    // default, so the two have to stay equal; an empty default could not be told from the row
    // whose value is empty.
    const QString def = QStringLiteral("<default>");

    QTest::newRow("exact key") << ini({"[Tarvonel]", "Alpha = one"}) << "Alpha"
                               << "one";
    QTest::newRow("key asked in other case") << ini({"[Tarvonel]", "Alpha = one"}) << "ALPHA"
                                             << "one";
    QTest::newRow("key written in other case") << ini({"[Tarvonel]", "aLPHA = one"}) << "Alpha"
                                               << "one";
    QTest::newRow("first line wins") << ini({"[Tarvonel]", "Alpha = one", "alpha = two", "Alpha = three"}) << "Alpha"
                                     << "one";
    QTest::newRow("key asked with trailing blank") << ini({"[Tarvonel]", "Alpha = one"}) << "Alpha "
                                                   << "one";
    QTest::newRow("no blanks around =") << ini({"[Tarvonel]", "Alpha=one"}) << "Alpha"
                                        << "one";
    QTest::newRow("two blanks around =") << ini({"[Tarvonel]", "Alpha  =  one"}) << "Alpha"
                                         << "one";
    QTest::newRow("tab before =") << ini({"[Tarvonel]", "Alpha\t= one"}) << "Alpha"
                                  << "one";
    QTest::newRow("inner blanks kept") << ini({"[Tarvonel]", "Font = MS Sans Serif"}) << "Font"
                                       << "MS Sans Serif";
    QTest::newRow("trailing blank of value dropped") << ini({"[Tarvonel]", "Alpha = 0 "}) << "Alpha"
                                                     << "0";
    QTest::newRow("value holds =") << ini({"[Tarvonel]", "Alpha = a=b"}) << "Alpha"
                                   << "a=b";
    QTest::newRow("empty value stays empty") << ini({"[Tarvonel]", "Alpha ="}) << "Alpha"
                                             << "";
    QTest::newRow("missing key") << ini({"[Tarvonel]", "Alpha = one"}) << "Beta" << def;
    // The line has nothing but a blank before the equals sign, so its trimmed key would equal the
    // empty key asked for. The default is still expected: an empty key matches no line.
    QTest::newRow("empty key asked") << ini({"[Tarvonel]", " = one"}) << "" << def;
    QTest::newRow("line without = is no setting") << ini({"[Tarvonel]", "Reserved"}) << "Reserved" << def;
    QTest::newRow("section header in other case") << ini({"[tarvonel]", "Alpha = one"}) << "Alpha"
                                                  << "one";
    // A setting counts only between its own section header and the next one. The same key above
    // the header is passed over even though it comes first, and the row after this one checks the
    // other end.
    QTest::newRow("line before the section") << ini({"Alpha = before", "[Tarvonel]", "Alpha = after"}) << "Alpha"
                                             << "after";
    QTest::newRow("other section") << ini({"[Tarvonel]", "[Other]", "Alpha = one"}) << "Alpha" << def;
    QTest::newRow("no file") << QByteArray() << "Alpha" << def;

    QTest::newRow("template language") << tmpl << "TarvoLanguagePack"
                                       << "Italiano";
    QTest::newRow("template sound folder, key with blank") << tmpl << "TarvoDefaultPathSongs "
                                                           << "c:\\windows\\Media";
    QTest::newRow("template line 97 ends with a blank") << tmpl << "TarvoOptionsDictionaryActive"
                                                        << "0";
    // These rows pin down that keys must match apart from case and outer blanks. The template has
    // TarvoDefaultSongOpenPgrm, so asking for the name without the "g" gives the default, not a
    // near match.
    QTest::newRow("template key as written on line 67") << tmpl << "TarvoDefaultSongOpenPgrm"
                                                        << "No Sound";
    QTest::newRow("program key of line 67 not in template") << tmpl << "TarvoDefaultSongOpenPrg" << def;
    QTest::newRow("program key of line 7 not in template") << tmpl << "TarvovandrelAsciiValues" << def;
    QTest::newRow("program key of line 52 not in template") << tmpl << "ListgroupfontStyle(fsItalic)" << def;
}

void TestOptionsFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QCOMPARE(fromContent(content).readString(key, QStringLiteral("<default>")), expected);
}

// The value 77 is the default that readInt() passes, so a row expecting 77 states that the text is
// not accepted as a number. No accepted row may use 77 as its result.
void TestOptionsFile::readInt_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "7000" << 7000;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative colour") << "-16777194" << -16777194;
    QTest::newRow("trailing blank dropped") << "5 " << 5;
    QTest::newRow("0x hex") << "0x10" << 16;
    QTest::newRow("0X hex, mixed case") << "0X1f" << 31;
    QTest::newRow("$ hex") << "$FFFFFF" << 16777215;
    // Eight hex digits fill all 32 bits and are read as a signed number: 0xFF000016 is 4278190102,
    // and less 4294967296 that is -16777194, the same number as in the decimal row above.
    // 0x100000000 needs a 33rd bit and gives the default.
    QTest::newRow("$ hex, high bit is the sign") << "$FF000016" << -16777194;
    QTest::newRow("minus before hex") << "-$10" << -16;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int. The plain literal would
    // have a wider type, and the table accepts only values of the column's exact type.
    QTest::newRow("smallest") << "-2147483648" << (-2147483647 - 1);
    QTest::newRow("too large") << "2147483648" << 77;
    QTest::newRow("hex beyond 32 bits") << "0x100000000" << 77;
    QTest::newRow("empty") << "" << 77;
    QTest::newRow("word") << "abc" << 77;
    QTest::newRow("digits then letters") << "12abc" << 77;
    QTest::newRow("inner blank") << "1 2" << 77;
    QTest::newRow("prefix alone") << "0x" << 77;
    QTest::newRow("dollar alone") << "$" << 77;
    QTest::newRow("minus alone") << "-" << 77;
    QTest::newRow("double minus") << "--5" << 77;
}

void TestOptionsFile::readInt()
{
    QFETCH(QString, value);
    QFETCH(int, expected);

    const OptionsFile options = fromContent(ini({"[Tarvonel]", "Number = " + value}));
    QCOMPARE(options.readInt(QStringLiteral("Number"), 77), expected);
    QCOMPARE(options.readInt(QStringLiteral("Missing"), 77), 77);
}

// Only the exact text "True" counts as true; other text under a key that is present is false,
// whatever the default. In these rows the default is the opposite of the expected result, so
// returning the default by mistake would fail. The default is expected only where the key is
// missing.
void TestOptionsFile::readBool_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    const auto flag = [](const QString& value) { return ini({"[Tarvonel]", "Flag = " + value}); };
    QTest::newRow("True") << flag("True") << "Flag" << false << true;
    QTest::newRow("False") << flag("False") << "Flag" << true << false;
    QTest::newRow("true is false") << flag("true") << "Flag" << true << false;
    QTest::newRow("TRUE is false") << flag("TRUE") << "Flag" << true << false;
    QTest::newRow("1 is false") << flag("1") << "Flag" << true << false;
    QTest::newRow("empty is false") << flag("") << "Flag" << true << false;
    QTest::newRow("trailing blank dropped") << flag("True ") << "Flag" << false << true;
    QTest::newRow("missing gives default true") << flag("True") << "Other" << true << true;
    QTest::newRow("missing gives default false") << flag("True") << "Other" << false << false;

    // Line 52 as the template spells it is not the key the readers ask for.
    QList<QByteArray> lines = crlfLines(fixture(QStringLiteral("Tarvonel-template.ini")));
    lines[52] = "ListgroupfontStyle[fsItalic] = True";
    QTest::newRow("template spelling of line 52")
        << joinCrlf(lines) << "ListgroupfontStyle(fsItalic)" << false << false;
    // Changing the same list again is fine, as joinCrlf has already built separate bytes for the
    // row before. Only the brackets differ between the two rows, and they decide whether the key
    // is found.
    lines[52] = "ListgroupfontStyle(fsItalic) = True";
    QTest::newRow("program spelling of line 52") << joinCrlf(lines) << "ListgroupfontStyle(fsItalic)" << false << true;
}

void TestOptionsFile::readBool()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(bool, def);
    QFETCH(bool, expected);

    QCOMPARE(fromContent(content).readBool(key, def), expected);
}

void TestOptionsFile::replaceLineKeepsEveryOtherByte_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("window size") << "Tarvonel-template.ini" << 1 << "TarvoWindowState = 1280 x 960";
    // Covers characters that take several bytes in UTF-8 but one in the file: é, ß and the euro
    // sign must be saved as E9 DF 80. The second blank after the equals sign belongs to the line
    // and must survive as well.
    QTest::newRow("anti-brute-force string, high letters")
        << "Tarvonel-template.ini" << 89
        << QString::fromUtf8("TarvoStringAntiBruteForceAttack =  \xc3\xa9\xc3\x9f\xe2\x82\xac-1");
    QTest::newRow("language beside backup paths") << "Tarvonel-backup-paths.ini" << 95 << "TarvoLanguagePack = Deutsch";
    QTest::newRow("run counter") << "Tarvonel-backup-paths.ini" << 117 << "02 TarvonelRecentListCount";
    QTest::newRow("empty text") << "Tarvonel-backup-paths.ini" << 42 << "";
}

// Goes through a full load, change and save, then compares the whole file rather than the changed
// line, so a shifted, re-encoded or dropped neighbour would show.
void TestOptionsFile::replaceLineKeepsEveryOtherByte()
{
    QFETCH(QString, fixtureName);
    QFETCH(int, number);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvonel.ini"));
    const QByteArray original = fixture(fixtureName);
    writeBytes(path, original);

    OptionsFile options(dir.path());
    QVERIFY(options.load());
    QVERIFY(options.replaceLine(number, text));
    QVERIFY2(options.save(), qPrintable(options.errorString()));

    QList<QByteArray> expected = crlfLines(original);
    expected[number] = cp1252(text);
    QCOMPARE(readBytes(path), joinCrlf(expected));
}

void TestOptionsFile::replaceLineRefused_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("before line 0") << -1 << "Key = Value";
    // The template's last line is 117, so 118 is the first number past the end. A replacement
    // cannot be used to append.
    QTest::newRow("after the last line") << 118 << "Key = Value";
    // One replacement must stay one line. A line end inside the text would move the lines below
    // it, and tests here address lines by number.
    QTest::newRow("CR LF would add a line") << 1 << "TarvoWindowState = 800 x 600\r\nInjected = True";
    QTest::newRow("LF would add a line") << 1 << "A\nB";
    QTest::newRow("CR would add a line") << 1 << "A\rB";
    QTest::newRow("character outside Windows-1252") << 95 << QString::fromUtf8("TarvoLanguagePack = \xce\xa9");
}

void TestOptionsFile::replaceLineRefused()
{
    QFETCH(int, number);
    QFETCH(QString, text);

    OptionsFile options = fromContent(fixture(QStringLiteral("Tarvonel-template.ini")));
    // A copy from before the call, to show that a refusal leaves the whole list as it was and not
    // merely returns false.
    const QStringList before = options.lines();
    QVERIFY(!options.replaceLine(number, text));
    QCOMPARE(options.lines(), before);

    // Number 1 is valid in a loaded file, so the refusal here comes from having no lines at all.
    OptionsFile nothingLoaded(QStringLiteral("/nonexistent"));
    QVERIFY(!nothingLoaded.replaceLine(1, QStringLiteral("Key = Value")));
}

void TestOptionsFile::linesAfter117SurviveSaves()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("Tarvonel.ini")), fixture(QStringLiteral("Tarvonel-backup-paths.ini")));

    // The second round uses a new object that loads what the first one saved, so lines lost on
    // either pass would show. The rounds write 900 and then 901, and the later value is expected
    // below.
    for (int round = 0; round < 2; ++round) {
        OptionsFile options(dir.path());
        QVERIFY(options.load());
        QVERIFY(options.replaceLine(1, QStringLiteral("TarvoWindowState = %1 x 700").arg(900 + round)));
        QVERIFY(options.save());
    }

    OptionsFile reread(dir.path());
    QVERIFY(reread.load());
    QCOMPARE(reread.lineCount(), 121);
    QCOMPARE(reread.line(1), QStringLiteral("TarvoWindowState = 901 x 700"));
    QCOMPARE(reread.lines().mid(118),
             (QStringList{QStringLiteral("/home/utente/Backup/Schede-2024.zip"),
                          QString::fromUtf8("/home/utente/Backup/Citt\xc3\xa0 \xe2\x82\xac.arj"),
                          QStringLiteral("/media/usb/Sicurezza.zip")}));
}

void TestOptionsFile::missingLinesFilledFromTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("keptLines");

    QTest::newRow("cut after line 40, no final CR LF") << fixture(QStringLiteral("Tarvonel-short.ini")) << 41;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("header only") << QByteArray("[Tarvonel]\r\n") << 1;
    QTest::newRow("117 lines") << joinCrlf(crlfLines(fixture(QStringLiteral("Tarvonel-template.ini"))).mid(0, 117))
                               << 117;
}

void TestOptionsFile::missingLinesFilledFromTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(int, keptLines);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvonel.ini"));
    writeBytes(path, content);

    OptionsFile options(dir.path());
    QVERIFY(options.load());
    QCOMPARE(options.lineCount(), 118);
    QVERIFY(options.replaceLine(117, QStringLiteral("01 TarvonelRecentListCount")));
    QVERIFY(options.save());

    // Taking keptLines elements also covers the empty file: crlfLines returns one empty element
    // for it, and mid(0, 0) drops that. The template then continues at the same number, so each
    // added line lands at its own position.
    QList<QByteArray> expected = crlfLines(content).mid(0, keptLines);
    expected += crlfLines(fixture(QStringLiteral("Tarvonel-template.ini"))).mid(keptLines);
    expected[117] = "01 TarvonelRecentListCount";
    QCOMPARE(readBytes(path), joinCrlf(expected));
}

void TestOptionsFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("firstLines");

    QTest::newRow("LF") << QByteArray("[Tarvonel]\nA = 1\n") << QStringList{"[Tarvonel]", "A = 1"};
    QTest::newRow("CR, no end on the last line")
        << QByteArray("[Tarvonel]\rA = 1") << QStringList{"[Tarvonel]", "A = 1"};
    QTest::newRow("empty line kept") << QByteArray("[Tarvonel]\r\n\r\nA = 1\r\n")
                                     << QStringList{"[Tarvonel]", "", "A = 1"};
    // CR LF is one line end, but LF followed by CR is two, hence the empty line between the header
    // and the setting.
    QTest::newRow("LF then CR") << QByteArray("[Tarvonel]\n\rA = 1") << QStringList{"[Tarvonel]", "", "A = 1"};
}

void TestOptionsFile::lineEnds()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, firstLines);

    const OptionsFile options = fromContent(content);
    // Only as many lines as the row names are compared, so the result may hold further lines after
    // them.
    QCOMPARE(options.lines().mid(0, firstLines.size()), firstLines);
    QCOMPARE(options.readString(QStringLiteral("A"), {}), QStringLiteral("1"));

    // Saved with CR LF after every line.
    QByteArray expected;
    for (const QString& line : firstLines)
        expected += line.toLatin1() + "\r\n";
    QVERIFY(options.content()->startsWith(expected));
}

void TestOptionsFile::loadRefused_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing file") << "missing";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("too large for an options file") << "large";
}

// The object gets content before load() is tried. A load that cleared or half replaced the lines
// before failing would differ from the copy taken here.
void TestOptionsFile::loadRefused()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvonel.ini"));
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Tarvonel.ini")));
    } else if (kind == u"large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing data, so the file is one byte over the limit at
        // little cost. For the "missing" kind neither branch runs and the folder stays empty.
        QVERIFY(file.resize(OptionsFile::kMaximumFileBytes + 1));
    }

    OptionsFile options(dir.path());
    options.setContent(fixture(QStringLiteral("Tarvonel-backup-paths.ini")));
    const QStringList before = options.lines();
    QVERIFY(!options.load());
    QVERIFY(!options.errorString().isEmpty());
    QCOMPARE(options.lines(), before);
    // A missing file gives every reader its default.
    if (kind == u"missing")
        QCOMPARE(OptionsFile(dir.path()).readString(QStringLiteral("TarvoLanguagePack"), QStringLiteral("x")),
                 QStringLiteral("x"));
}

void TestOptionsFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<SaveFailure>("failure");

    QTest::newRow("read-only folder") << SaveFailure::ReadOnlyFolder;
    QTest::newRow("disk full") << SaveFailure::DiskFull;
    QTest::newRow("nothing loaded") << SaveFailure::NothingLoaded;
}

// Whatever stops the save, the old file must remain complete and nothing else may be left in the
// folder. The disk-full case needs the saved text to be longer than 1024 bytes.
void TestOptionsFile::failedSaveKeepsOldFile()
{
    QFETCH(SaveFailure, failure);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvonel.ini"));
    const QByteArray original = fixture(QStringLiteral("Tarvonel-backup-paths.ini"));
    writeBytes(path, original);

    OptionsFile options(dir.path());
    // Without a load there are no lines to write, and save() must then fail instead of replacing
    // the user's file.
    if (failure != SaveFailure::NothingLoaded) {
        QVERIFY(options.load());
        QVERIFY(options.replaceLine(1, QStringLiteral("TarvoWindowState = 640 x 480")));
    }

    bool saved = true;
    if (failure == SaveFailure::ReadOnlyFolder) {
        // The capabilities go first, so that holds() and save() both meet the folder as an
        // ordinary user would. Destruction runs in reverse order, and also when QSKIP returns
        // early.
        WithoutModeOverride asUser;
        ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.holds())
            QSKIP("this process can write into read-only folders");
        saved = options.save();
    } else if (failure == SaveFailure::DiskFull) {
        FileSizeLimit limit(1024);
        saved = options.save();
    } else {
        saved = options.save();
    }

    QVERIFY(!saved);
    QVERIFY(!options.errorString().isEmpty());
    QCOMPARE(readBytes(path), original);
    // Hidden entries are listed too, so a temporary file left behind by the failed save would be
    // noticed even if its name begins with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tarvonel.ini")});
}

void TestOptionsFile::failedFirstRunIsReported()
{
    QTemporaryDir dir;
    OptionsFile options(dir.path());
    {
        WithoutModeOverride asUser;
        ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.holds())
            QSKIP("this process can write into read-only folders");
        QVERIFY(!options.ensureExists());
    }
    QVERIFY(!options.errorString().isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Creates a QCoreApplication rather than a GUI one, so the tests run without a display. The moc
// output is included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "TestOptionsFile.moc"
