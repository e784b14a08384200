#include "shell/ShellIntegration.h"

#include "appdata/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::desktop;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can name a path in a folder that is not there yet.
// True means that the file took every byte.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A desktop tool run with the test's XDG folders; its standard output, or nothing when it failed.
QByteArray runTool(const QString& program, const QStringList& arguments, const XdgFolders& folders, int* code = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The desktop tools find their folders through these variables, so their reads and writes go
    // to the test's directory.
    env.insert(QStringLiteral("XDG_DATA_HOME"), folders.dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.configHome);
    // Tools may choose their behaviour by the desktop named here; without it the outcome depends
    // less on the session that runs the tests.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    process.setProcessEnvironment(env);
    // Error output is joined to the result, so an empty result also means that the tool printed no
    // warning.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False when the program could not start, ran longer than 60 seconds or crashed. The code is
    // then -1, which no caller can take for success.
    const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (code)
        *code = ran ? process.exitCode() : -1;
    return ran ? process.readAll() : QByteArray();
}

// Removes at most one carriage return from each line and accepts plain line feeds too. A final
// line end leaves an empty last element: "a\r\nb\r\n" gives "a", "b" and "".
QList<QByteArray> crlfLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

class TestShellIntegration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees files left by
    // another.
    void init();

    void firstNewCardRegistersTheCardType();
    void foreignAssociationIsLeftAloneButRecorded();
    void existingRegistrationIsNotRewritten();
    void failedOptionsWriteIsReported();

    void webShortcut_data();
    void webShortcut();
    void webShortcutRefusesUnsafeAddresses_data();
    void webShortcutRefusesUnsafeAddresses();
    void webShortcutOverUnreadableFile();

private:
    struct Setup
    {
        std::unique_ptr<QTemporaryDir> dir;
        XdgFolders folders;
        QString programDir;
    };
    std::unique_ptr<Associations> associations(const XdgFolders& folders, const QString& program);

    Setup m;
};

void TestShellIntegration::init()
{
    // Assigning the new directory destroys the previous one, which deletes its folder and
    // contents.
    m.dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m.dir->isValid());
    m.folders = {m.dir->filePath(QStringLiteral("data")), m.dir->filePath(QStringLiteral("config")),
                 m.dir->filePath(QStringLiteral("Desktop"))};
    // The blank in the name is useful: the program's path then has to be quoted in the desktop
    // entry.
    m.programDir = m.dir->filePath(QStringLiteral("Tarvonel portable"));
    QVERIFY(QDir().mkpath(m.programDir));
    QVERIFY(QDir().mkpath(m.folders.dataHome));
    QVERIFY(QDir().mkpath(m.folders.configHome));
}

std::unique_ptr<Associations> TestShellIntegration::associations(const XdgFolders& folders, const QString& program)
{
    // The folders are captured by value because the returned object uses the function after this
    // call has ended. It gets the tool's exit code, or -1 when the tool did not run.
    return std::make_unique<Associations>(folders, program, [folders](const QString& tool, const QStringList& args) {
        int code = -1;
        runTool(tool, args, folders, &code);
        return code;
    });
}

void TestShellIntegration::firstNewCardRegistersTheCardType()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("xdg-utils and desktop-file-utils are needed");
    OptionsFile options(m.programDir);
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    const QString program = m.programDir + QStringLiteral("/Tarvonel");
    auto shell = associations(m.folders, program);
    // Taken after the file was created and before the registration, so the loop at the end can
    // show that a single line changed.
    const QList<QByteArray> initial = crlfLines(readBytes(options.savePath()));

    bool labReg = false;
    // The save is passed in as a function, which lets another test replace it with one that fails.
    // labReg is set through a reference.
    const CardExtensionResult result = RegisterCardExtension(
        *shell, options, [&] { return options.save(); }, labReg);
    QVERIFY(result.associationWritten);
    QVERIFY(result.optionsSaved);
    QVERIFY(labReg);

    int code = -1;
    const QByteArray validation =
        runTool(QStringLiteral("desktop-file-validate"),
                {m.folders.dataHome + QStringLiteral("/applications/tarvonel-ovn.desktop")}, m.folders, &code);
    QVERIFY2(code == 0 && validation.isEmpty(), validation.constData());
    // Expects the quoted program path followed by %f, the desktop entry code for a single file.
    QVERIFY(readBytes(m.folders.dataHome + QStringLiteral("/applications/tarvonel-ovn.desktop"))
                .contains("\nExec=\"" + program.toUtf8() + "\" %f\n"));
    const QString card = m.dir->filePath(QStringLiteral("Schede/Nuova scheda.ovn"));
    // The content is arbitrary, so the type found below has to come from the .ovn ending.
    QVERIFY(writeBytes(card, "card"));
    QCOMPARE(runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), card}, m.folders)
                 .trimmed(),
             QByteArray("application/x-tarvonel-card"));

    // Line 40 says so on disk, and every other line is as it was.
    const QList<QByteArray> lines = crlfLines(readBytes(options.savePath()));
    QCOMPARE(lines.size(), initial.size());
    // Lines count from 0 here, as in options.line(40).
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], i == 40 ? QByteArray("TarvoopziExstensionShellDouble2 = True") : initial[i]);
}

void TestShellIntegration::foreignAssociationIsLeftAloneButRecorded()
{
    const QString foreign = m.folders.configHome + QStringLiteral("/mimeapps.list");
    // Another program is already the default for the card type. The file must come through byte
    // for byte, and neither a desktop entry nor a MIME package of our own may appear.
    const QByteArray foreignBytes = "[Default Applications]\napplication/x-tarvonel-card=other.desktop;\n";
    QVERIFY(writeBytes(foreign, foreignBytes));
    OptionsFile options(m.programDir);
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    auto shell = associations(m.folders, m.programDir + QStringLiteral("/Tarvonel"));

    bool labReg = false;
    const CardExtensionResult result = RegisterCardExtension(
        *shell, options, [&] { return options.save(); }, labReg);
    QVERIFY(!result.associationWritten);
    QVERIFY(result.optionsSaved);
    QVERIFY(labReg);
    QCOMPARE(readBytes(foreign), foreignBytes);
    QVERIFY(!QFileInfo::exists(m.folders.dataHome + QStringLiteral("/applications/tarvonel-ovn.desktop")));
    QVERIFY(!QFileInfo::exists(m.folders.dataHome + QStringLiteral("/mime/packages/tarvonel-ovn.xml")));
    // value() gives an empty array when the file is too short, so the comparison fails normally
    // instead of reading past the end.
    QCOMPARE(crlfLines(readBytes(options.savePath())).value(40), QByteArray("TarvoopziExstensionShellDouble2 = True"));
}

void TestShellIntegration::existingRegistrationIsNotRewritten()
{
    OptionsFile options(m.programDir);
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    int toolRuns = 0;
    // Counts the calls and reports success without starting anything, so this test needs no
    // desktop tools.
    Associations shell(m.folders, m.programDir + QStringLiteral("/Tarvonel"), [&](const QString&, const QStringList&) {
        ++toolRuns;
        return 0;
    });
    QVERIFY(shell.registerType(cardFileType()));
    const QByteArray entry = readBytes(shell.desktopEntryPath(cardFileType()));
    // The registration above may have run tools; from here on, only calls made by
    // RegisterCardExtension count.
    toolRuns = 0;

    bool labReg = false;
    const CardExtensionResult result = RegisterCardExtension(
        shell, options, [&] { return options.save(); }, labReg);
    // An existing registration counts as nothing written, while labReg is still set.
    QVERIFY(!result.associationWritten);
    QVERIFY(labReg);
    QCOMPARE(toolRuns, 0);
    QCOMPARE(readBytes(shell.desktopEntryPath(cardFileType())), entry);
}

void TestShellIntegration::failedOptionsWriteIsReported()
{
    OptionsFile options(m.programDir);
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    const QByteArray before = readBytes(options.savePath());
    Associations shell(m.folders, m.programDir + QStringLiteral("/Tarvonel"),
                       [](const QString&, const QStringList&) { return 0; });
    bool labReg = false;
    const CardExtensionResult result = RegisterCardExtension(
        shell, options, [] { return false; }, labReg);
    QVERIFY(!result.optionsSaved);
    QVERIFY(labReg);
    QCOMPARE(options.line(40), QStringLiteral("TarvoopziExstensionShellDouble2 = True"));
    QCOMPARE(readBytes(options.savePath()), before);
}

void TestShellIntegration::webShortcut_data()
{
    // Tells a missing file from an empty one, which the before column alone cannot do.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray url = "URL=https://www.tarvonel.example\r\n";
    QTest::newRow("missing file") << false << QByteArray() << "[InternetShortcut]\r\n" + url;
    QTest::newRow("empty file") << true << QByteArray() << "[InternetShortcut]\r\n" + url;
    // BASEURL and its section stay as they are: the key must match as a whole name and stand in
    // [InternetShortcut]. The other keys keep their place.
    QTest::newRow("old address, other keys and sections")
        << true
        << QByteArray("[DEFAULT]\r\nBASEURL=http://old.example/\r\n[InternetShortcut]\r\nURL=http://old.example/\r\n"
                      "IconIndex=0\r\nIconFile=C:\\Tarvonel\\Tarvonel.exe\r\n")
        << "[DEFAULT]\r\nBASEURL=http://old.example/\r\n[InternetShortcut]\r\n" + url +
               "IconIndex=0\r\nIconFile=C:\\Tarvonel\\Tarvonel.exe\r\n";
    // Section and key are found whatever their case. The text up to the equals sign and the line
    // feed are kept, and what follows the sign, blank included, is replaced.
    QTest::newRow("names in another case, LF lines")
        << true << QByteArray("[internetshortcut]\nurl = http://old.example/\n")
        << QByteArray("[internetshortcut]\nurl =https://www.tarvonel.example\n");
    // The last line first gets the line end it lacked, or the new key would run on from
    // "IconIndex=0".
    QTest::newRow("section without the key, no final line end")
        << true << QByteArray("[InternetShortcut]\r\nIconIndex=0") << "[InternetShortcut]\r\nIconIndex=0\r\n" + url;
    // The new key goes right after the section's header, before the blank line, and the key of the
    // same name in the other section keeps its value.
    QTest::newRow("key only in another section")
        << true << QByteArray("[InternetShortcut]\r\n\r\n[Other]\r\nURL=keep\r\n")
        << "[InternetShortcut]\r\n" + url + "\r\n[Other]\r\nURL=keep\r\n";
    // Byte 81 has no character in Windows-1252, so the old content has to be carried over as
    // bytes; decoding and encoding it could lose it.
    QTest::newRow("no section, 8-bit bytes kept")
        << true << QByteArray("[Nota]\r\nTesto=\x80 perch\xE8 \x81\xFF")
        << "[Nota]\r\nTesto=\x80 perch\xE8 \x81\xFF\r\n[InternetShortcut]\r\n" + url;
}

void TestShellIntegration::webShortcut()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = QDir(m.programDir).filePath(QStringLiteral("Tarvonel Sito Web.URL"));
    if (exists)
        QVERIFY(writeBytes(path, before));
    QVERIFY(WriteInternetShortcut(path, QStringLiteral("https://www.tarvonel.example")));
    QCOMPARE(readBytes(path), after);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m.programDir).entryList(QDir::Files | QDir::Hidden), QStringList{"Tarvonel Sito Web.URL"});
}

void TestShellIntegration::webShortcutRefusesUnsafeAddresses_data()
{
    QTest::addColumn<QString>("address");
    // Written as it is, this address would end the URL line and start an IconFile line of its own.
    QTest::newRow("line break adds a key") << QStringLiteral("https://a.example/\r\nIconFile=/tmp/x");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("empty") << QString();
    // U+4E2D has no byte in Windows-1252, so the address is expected to be refused rather than
    // written with a replacement character.
    QTest::newRow("not in Windows-1252") << QStringLiteral("https://a.example/\u4E2D");
}

void TestShellIntegration::webShortcutRefusesUnsafeAddresses()
{
    QFETCH(QString, address);
    const QString path = QDir(m.programDir).filePath(QStringLiteral("Tarvonel Sito Web.URL"));
    const QByteArray before = "[InternetShortcut]\r\nURL=https://www.tarvonel.example\r\n";
    QVERIFY(writeBytes(path, before));
    QVERIFY(!WriteInternetShortcut(path, address));
    QCOMPARE(readBytes(path), before);
    // Refusal is checked for a new path as well: the call must fail before it creates a file.
    QVERIFY(!WriteInternetShortcut(m.dir->filePath(QStringLiteral("new.URL")), address));
    QVERIFY(!QFileInfo::exists(m.dir->filePath(QStringLiteral("new.URL"))));
}

void TestShellIntegration::webShortcutOverUnreadableFile()
{
    // A folder where the file should be: nothing is read, nothing replaced.
    const QString path = QDir(m.programDir).filePath(QStringLiteral("Tarvonel Sito Web.URL"));
    // mkpath makes the shortcut's own path a folder, and the inner folder keeps it from being
    // empty, so a rename or a simple remove cannot quietly take its place.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QVERIFY(!WriteInternetShortcut(path, QStringLiteral("https://www.tarvonel.example")));
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

// Nothing here opens a window, so the tests can run without a display.
QTEST_GUILESS_MAIN(TestShellIntegration)
#include "TestShellIntegration.moc"
