/*
 * Checks the registration of file types and the writing of program shortcuts against the real
 * desktop tools, inside a temporary folder that stands in for the user's XDG folders. A test
 * writes or registers entries, then reads the files back byte by byte or asks xdg-mime, gio and
 * desktop-file-validate what they make of them. To see what a started program receives, a shell
 * script takes the program's place and records its arguments in a file that the tests poll and
 * compare. The folders are set up anew before each test and each data row, so no test depends on
 * what another has left behind.
 */
#include "platform/DesktopIntegration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvonel::desktop;

namespace {

// The result of one tool run. The exit code stays -1 when the tool could not be started, took too
// long or crashed; databaseTools uses the same value for a tool that is not installed.
struct ToolResult
{
    int exitCode = -1;
    QByteArray output;
};

// Runs one of the desktop's tools with the test's XDG folders in its environment.
ToolResult runTool(const QString& program, const QStringList& arguments, const XdgFolders& folders)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These replace the values of the real session, so the tools read and write below the
    // temporary folder and leave the user's own associations alone.
    env.insert(QStringLiteral("XDG_DATA_HOME"), folders.dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.configHome);
    // The generic code paths of xdg-utils, whatever desktop the test runs under.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("KDE_FULL_SESSION"));
    env.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
    process.setProcessEnvironment(env);
    // Warnings may come on either channel. With both merged, an empty output means that the tool
    // had nothing at all to say, which the validation checks rely on.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // An empty result carries exit code -1 and no output. A tool still running after 60 seconds
    // counts as failed too, and is killed when the process object goes out of scope.
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return {};
    // The exit code means something only after a normal exit, so a crash is turned into -1 and
    // cannot pass for success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// A file that is missing or cannot be opened reads as empty, the same as an empty file. recorded()
// depends on this while the script has not written anything yet.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so tests can name deep paths without preparing them, and
// replaces earlier content. The result of mkpath needs no check of its own: without the folder the
// file does not open. Comparing the count makes a short write a failure as well.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file below a folder with its bytes, to show that nothing else was touched.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so that a temporary file left behind under a dot name would show
    // up. Folders are not recorded: a new empty folder makes no difference between two snapshots.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the root, such as config/mimeapps.list, and the map sorts them, so
        // two snapshots compare equal whatever order the folder was read in.
        files.insert(QDir(root).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// Builds the MIME package another program would install: one type that claims one file pattern.
// Both values go into the XML unescaped, so they must not hold characters special to XML.
QByteArray otherPackage(const QString& type, const QString& glob)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>Another program's files</comment>\n"
                          "    <glob pattern=\"%2\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(type, glob)
        .toUtf8();
}

// A shell script that records its own path and its arguments, one per NUL-ended field.
bool writeRecorder(const QString& scriptPath, const QString& outputPath)
{
    // The quotes around $0, $@ and $a keep blanks and line breaks within their argument, and NUL
    // is the one byte that no argument can hold, so the fields cannot run together. The braces
    // send all output through one redirection, which empties the file once. The output path stands
    // between single quotes and must not contain one itself.
    const QByteArray script = "#!/bin/sh\n"
                              "{ printf '%s\\0' \"$0\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
                              outputPath.toUtf8() + "'\n";
    if (!writeBytes(scriptPath, script))
        return false;
    // The file is created without the right to execute, and gio could not start it. The other
    // permissions are kept.
    return QFile::setPermissions(scriptPath, QFile::permissions(scriptPath) | QFileDevice::ExeOwner);
}

// Takes the recorder's file apart again: the bytes a NUL b NUL split into a, b and an empty rest,
// and dropping the rest leaves the two fields. An argument that is itself empty is kept. A missing
// file splits into one empty field, which is dropped, so the list is empty until the script has
// written something.
QStringList recorded(const QString& outputPath)
{
    QStringList fields;
    for (const QByteArray& field : readBytes(outputPath).split('\0'))
        fields << QString::fromUtf8(field);
    if (!fields.isEmpty())
        fields.removeLast(); // after the last NUL
    return fields;
}

} // namespace

// Test functions share only the three members below, which init() sets again before each of them.
// Tests that need other folders change a copy, as unwritableFolderIsAFailure does.
class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void foldersFromEnvironment();
    void execQuotingIsReadBackByTheDesktop_data();
    void execQuotingIsReadBackByTheDesktop();
    void registeredCardTypeIsFoundByTheDesktop();
    void registrationKeepsOtherLinesOfMimeAppsList();
    void foreignAssociationIsLeftAlone_data();
    void foreignAssociationIsLeftAlone();
    void removalDeletesOnlyOurFilesAndLines();
    void databaseTools_data();
    void databaseTools();
    void unwritableFolderIsAFailure();
    void programShortcut_data();
    void programShortcut();

private:
    bool launch(const QString& desktopFile, const QStringList& files);

    // Owns the folder on disk: replacing or destroying the object deletes the folder with
    // everything the test wrote.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // Paths below m_temporary, handed both to the code under test and to the tools, so that the
    // two look in the same places.
    XdgFolders m_folders;
    // The file the recorder script writes and launch() waits for.
    QString m_output;
};

void TestDesktopIntegration::initTestCase()
{
    // desktop-file-utils, xdg-utils with libfile-mimeinfo-perl, shared-mime-info, libglib2.0-bin (gio).
    for (const char* tool :
         {"desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime", "mimetype", "gio"}) {
        // A skip in initTestCase skips the whole class, so a machine without one of the tools
        // reports skipped tests, not failures. The tests never start mimetype themselves; it is
        // there for xdg-mime to use.
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("the desktop tool %1 is not installed").arg(QString::fromLatin1(tool))));
    }
}

void TestDesktopIntegration::init()
{
    // The assignment also deletes the folder of the test or data row before.
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    m_folders.dataHome = m_temporary->filePath(QStringLiteral("data"));
    m_folders.configHome = m_temporary->filePath(QStringLiteral("config"));
    // The desktop and documents folders are only named here, while data and config are created
    // below. A shortcut written to one of the first two therefore also shows that the writer makes
    // the folder when it is missing.
    m_folders.desktopDir = m_temporary->filePath(QStringLiteral("Scrivania"));
    m_folders.documentsDir = m_temporary->filePath(QStringLiteral("Documenti"));
    QVERIFY(QDir().mkpath(m_folders.dataHome));
    QVERIFY(QDir().mkpath(m_folders.configHome));
    m_output = m_temporary->filePath(QStringLiteral("args.bin"));
}

void TestDesktopIntegration::foldersFromEnvironment()
{
    // The environment belongs to the whole process, so the old values are kept and put back after
    // the one call that needs the changed ones.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QString fakeHome = m_temporary->filePath(QStringLiteral("home"));
    // The file must be in place before fromEnvironment() runs. Its $HOME has to be replaced with
    // the HOME of that moment, which is the fake one set below.
    QVERIFY(writeBytes(m_folders.configHome + QStringLiteral("/user-dirs.dirs"),
                       "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"));
    qputenv("HOME", fakeHome.toUtf8());
    qputenv("XDG_DATA_HOME", m_folders.dataHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_folders.configHome.toUtf8());
    const XdgFolders folders = XdgFolders::fromEnvironment();
    // Restored before the first comparison, because a failing QCOMPARE leaves the function at once
    // and later tests would run with the fake home.
    qputenv("HOME", home);
    // A null array means that the variable was not set, an empty one that it was set to nothing.
    // Each case is restored as it was; an empty value put in place of an unset one would be a
    // change.
    dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataHome);
    configHome.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", configHome);

    QCOMPARE(folders.dataHome, m_folders.dataHome);
    QCOMPARE(folders.configHome, m_folders.configHome);
    // The desktop and documents folders have the names the user's language gives them.
    QCOMPARE(folders.desktopDir, fakeHome + QStringLiteral("/Scrivania"));
    QCOMPARE(folders.documentsDir, fakeHome + QStringLiteral("/Documenti"));
}

// Starts a desktop entry the way a file manager does (GLib reads Exec) and waits for the recorder.
bool TestDesktopIntegration::launch(const QString& desktopFile, const QStringList& files)
{
    // Output left by an earlier start would end the wait below at once and be taken for the result
    // of this one.
    QFile::remove(m_output);
    const ToolResult result =
        runTool(QStringLiteral("gio"), QStringList{QStringLiteral("launch"), desktopFile} + files, m_folders);
    // Covers both a refusal by gio and the -1 of a gio that did not run. The tool's own message
    // goes to the test log, as the caller sees only false.
    if (result.exitCode != 0) {
        qWarning("gio launch: %s", result.output.constData());
        return false;
    }
    // The recorder writes its file when it has run; gio does not wait for it.
    QDeadlineTimer deadline(10000);
    // Looks every 20 milliseconds for up to 10 seconds. If the entry was accepted but the script
    // never ran, the time runs out and the answer is false.
    while (!deadline.hasExpired()) {
        if (!recorded(m_output).isEmpty())
            return true;
        QTest::qWait(20);
    }
    return false;
}

// Each row is one argument that must reach the program unchanged, though it holds characters with
// a meaning in the Exec key, in a desktop file's strings or in a shell.
void TestDesktopIntegration::execQuotingIsReadBackByTheDesktop_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("blank") << QStringLiteral("/home/ada/Le mie schede/a.ovn");
    // A launcher or shell that expanded $HOME or $1 would change the path, so the dollar has to be
    // escaped even between double quotes.
    QTest::newRow("dollar") << QStringLiteral("/tmp/$HOME/a$1");
    QTest::newRow("double quote") << QStringLiteral("/tmp/a\"b\"");
    // A percent sign starts a field code in Exec. Here %f and %u must arrive as text and not be
    // replaced by files, and the two signs at the end must still be two.
    QTest::newRow("percent") << QStringLiteral("/tmp/100%/%f %u %%");
    // The last character is the hard case: a single backslash there would escape the closing
    // quote, and the argument would run on into the rest of the line.
    QTest::newRow("backslash") << QStringLiteral("C:\\Schede\\a\\\\b\\");
    QTest::newRow("backtick and quote") << QStringLiteral("/tmp/`id`/it's");
    QTest::newRow("shell characters") << QStringLiteral("/tmp/a;b|c&d>e<f*g?h#i(j)~k");
    QTest::newRow("accents") << QStringLiteral("/tmp/perché è così");
    QTest::newRow("all at once") << QStringLiteral("/a b/$x/\"y\"/%z/\\w/`v`");
}

void TestDesktopIntegration::execQuotingIsReadBackByTheDesktop()
{
    QFETCH(QString, argument);
    const QString script = m_temporary->filePath(QStringLiteral("recorder.sh"));
    QVERIFY(writeRecorder(script, m_output));
    const QString entry = m_temporary->filePath(QStringLiteral("quoting.desktop"));
    // Only the script and the argument are quoted. The %f at the end stays bare, because it is
    // meant as a field code, to be replaced by the file given at the start.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quoting\nExec=") +
                         quoteExecArgument(script) + QLatin1Char(' ') + quoteExecArgument(argument) +
                         QStringLiteral(" %f\n");
    QVERIFY(writeBytes(entry, text.toUtf8()));

    const ToolResult validation = runTool(QStringLiteral("desktop-file-validate"), {entry}, m_folders);
    // The validator can print warnings and still exit with 0, so its output must be empty too.
    QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), validation.output.constData());

    // Only the path matters: the file is never created, and its blank shows whether the launcher
    // passes it as one argument.
    const QString card = m_temporary->filePath(QStringLiteral("una scheda.ovn"));
    QVERIFY(launch(entry, {card}));
    // The first field is the script's own path, which shows that the quoted program name was read
    // back correctly as well.
    QCOMPARE(recorded(m_output), (QStringList{script, argument, card}));
}

void TestDesktopIntegration::registeredCardTypeIsFoundByTheDesktop()
{
    // The program lives in a folder whose name needs every escape the command line can need.
    const QString programDir = m_temporary->filePath(QStringLiteral("Tar vonel $HOME \"3\" \\x"));
    const QString program = programDir + QStringLiteral("/Tarvonel");
    // Puts the recorder where the program would be and creates the folder with the difficult name.
    QVERIFY(writeRecorder(program, m_output));

    QStringList toolsRun;
    // Runs the real tools, so that xdg-mime later finds compiled databases, and notes their names
    // to check which were started and in what order.
    Associations associations(m_folders, program, [&](const QString& tool, const QStringList& arguments) {
        toolsRun << tool;
        return runTool(tool, arguments, m_folders).exitCode;
    });
    const FileType card = cardFileType();
    // A fresh folder is neither registered nor taken by others. The two questions are separate: a
    // type can be unregistered and still be free.
    QVERIFY(!associations.isRegistered(card));
    QVERIFY(!associations.hasForeignAssociation(card));
    QVERIFY(associations.registerType(card));
    QVERIFY(associations.isRegistered(card));
    QVERIFY(!associations.hasForeignAssociation(card)); // our own files are not foreign
    // The list was filled across all the calls above, so it also shows that asking about the state
    // starts no tool and that one registration runs each tool once.
    QCOMPARE(toolsRun,
             (QStringList{QStringLiteral("update-mime-database"), QStringLiteral("update-desktop-database")}));

    const QString entry = associations.desktopEntryPath(card);
    QCOMPARE(QFileInfo(entry).absolutePath(), m_folders.dataHome + QStringLiteral("/applications"));
    // The entry is checked as a file of its own before xdg-mime and gio use it, so a fault in its
    // format shows up here with the validator's message.
    const ToolResult validation = runTool(QStringLiteral("desktop-file-validate"), {entry}, m_folders);
    QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), validation.output.constData());
    // The type's name is the one the card type has always had; the entry opens one file per start.
    const QString package = m_folders.dataHome + QStringLiteral("/mime/packages/tarvonel-ovn.xml");
    QCOMPARE(associations.mimePackagePath(card), package);
    const QByteArray xml = readBytes(package);
    QVERIFY2(xml.contains("<mime-type type=\"application/x-tarvonel-card\">"), xml.constData());
    QVERIFY2(xml.contains("<comment>Tarvonel Orvane Ship</comment>"), xml.constData());
    QVERIFY2(xml.contains("<glob pattern=\"*.ovn\"/>"), xml.constData());
    QCOMPARE(entry, m_folders.dataHome + QStringLiteral("/applications/tarvonel-ovn.desktop"));
    const QByteArray entryText = readBytes(entry);
    // The line breaks on both sides make the whole line match; without the first one, a key such
    // as GenericName would do as well.
    QVERIFY2(entryText.contains("\nName=Tarvonel Ombrisca\n"), entryText.constData());
    QVERIFY2(entryText.contains("\nComment=Tarvonel Orvane Ship\n"), entryText.constData());
    QVERIFY2(entryText.contains("\nMimeType=application/x-tarvonel-card;\n"), entryText.constData());
    // Quoted by the rule of the Exec key ('$', '"' and '\\' escaped), then by the string escapes.
    const QByteArray exec =
        "\nExec=\"" + m_temporary->path().toUtf8() + R"(/Tar vonel \\$HOME \\"3\\" \\\\x/Tarvonel" %f)" + '\n';
    // For the dollar, $HOME becomes \$HOME by the quoting rule and \\$HOME by the string escapes.
    // The backslash of \x is doubled twice, to \\x and then \\\\x. The temporary folder's path is
    // put in as it is, so the comparison holds only while that path needs no escape.
    QVERIFY2(entryText.contains(exec), entryText.constData());

    const QString cardFile = m_temporary->filePath(QStringLiteral("Le mie schede/Banca e posta.ovn"));
    // The content is plain text on purpose: the type has to be found by the pattern *.ovn, not by
    // looking into the file.
    QVERIFY(writeBytes(cardFile, "not a real card\r\n"));
    const ToolResult type =
        runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), cardFile}, m_folders);
    QCOMPARE(type.output.trimmed(), QByteArray("application/x-tarvonel-card"));
    const ToolResult handler = runTool(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-tarvonel-card")}, m_folders);
    // The answer is the entry's file name without its folder, the same form that mimeapps.list
    // uses.
    QCOMPARE(handler.output.trimmed(), QByteArray("tarvonel-ovn.desktop"));

    // A double click: the program is started with the card's path as one argument.
    QVERIFY(launch(entry, {cardFile}));
    QCOMPARE(recorded(m_output), (QStringList{program, cardFile}));

    // Registering again (the program was moved) keeps one registration.
    QVERIFY(associations.registerType(card));
    const QByteArray list = readBytes(associations.mimeAppsListPath());
    // The equals sign ties the count to lines that assign a program to the type. A second
    // registration must replace its line or leave it, not add another.
    QCOMPARE(list.count("application/x-tarvonel-card="), 1);
}

void TestDesktopIntegration::registrationKeepsOtherLinesOfMimeAppsList()
{
    // Lines of others need not be UTF-8 (here Latin-1 bytes); they are kept as they are.
    const QByteArray before = "# chosen by hand, perch\xE8\n"
                              "[Added Associations]\n"
                              "text/plain=org.gnome.gedit.desktop;\n"
                              "x-scheme-handler/caf\xE9=vecchio-\xFF.desktop;\n"
                              "\n"
                              "[Default Applications]\n"
                              "text/html=firefox-esr.desktop;\n"
                              "image/png=org.gnome.eog.desktop;\n";
    // A runner that reports success without starting anything is enough here, since only the text
    // of the files is compared.
    Associations associations(m_folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                              [](const QString&, const QStringList&) { return 0; });
    QVERIFY(writeBytes(associations.mimeAppsListPath(), before));
    // The order matters for the expected text: each registration puts its line directly below the
    // group's heading, so the encrypted type, registered second, stands above the card type.
    QVERIFY(associations.registerType(cardFileType()));
    QVERIFY(associations.registerType(encryptedFileType()));
    const QByteArray after = "# chosen by hand, perch\xE8\n"
                             "[Added Associations]\n"
                             "text/plain=org.gnome.gedit.desktop;\n"
                             "x-scheme-handler/caf\xE9=vecchio-\xFF.desktop;\n"
                             "\n"
                             "[Default Applications]\n"
                             "application/x-tarvonel-encrypted=tarvonel-criptato.desktop;\n"
                             "application/x-tarvonel-card=tarvonel-ovn.desktop;\n"
                             "text/html=firefox-esr.desktop;\n"
                             "image/png=org.gnome.eog.desktop;\n";
    // The whole file is compared as bytes. The comment, the blank line, the order of the groups
    // and the bytes that are not UTF-8 must all be kept; decoding and encoding the text would
    // replace the latter.
    QCOMPARE(readBytes(associations.mimeAppsListPath()), after);
    // The second type has a package file of its own, so one type can be removed without touching
    // the other.
    const QByteArray xml = readBytes(m_folders.dataHome + QStringLiteral("/mime/packages/tarvonel-criptato.xml"));
    QVERIFY2(xml.contains("<mime-type type=\"application/x-tarvonel-encrypted\">"), xml.constData());
    QVERIFY2(xml.contains("<comment>Tarvonel File Criptato</comment>"), xml.constData());
    QVERIFY2(xml.contains("<glob pattern=\"*.Criptato\"/>"), xml.constData());
}

void TestDesktopIntegration::foreignAssociationIsLeftAlone_data()
{
    // The path is relative to the temporary folder and starts with data or config, the names
    // init() gives the two folders.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("compile");

    const QString package = QStringLiteral("data/mime/packages/other-ovn.xml");
    QTest::newRow("another type claims *.ovn")
        << package << otherPackage(QStringLiteral("application/x-other-ovn"), QStringLiteral("*.ovn")) << false;
    // The pattern differs from ours only in case and still counts as a claim on the same files.
    // Compiling adds the database files that a desktop in use would have beside the package.
    QTest::newRow("another type claims *.OVN, compiled")
        << package << otherPackage(QStringLiteral("application/x-other-ovn"), QStringLiteral("*.OVN")) << true;
    QTest::newRow("another program is the default for our type")
        << QStringLiteral("config/mimeapps.list")
        << QByteArray("[Default Applications]\napplication/x-tarvonel-card=other-editor.desktop;\n") << false;
    // The first program in the list is the default, so ours in second place does not make the type
    // ours.
    QTest::newRow("another program before ours")
        << QStringLiteral("config/mimeapps.list")
        << QByteArray("[Default Applications]\napplication/x-tarvonel-card=other.desktop;tarvonel-ovn.desktop;\n")
        << false;
}

void TestDesktopIntegration::foreignAssociationIsLeftAlone()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, compile);
    QVERIFY(writeBytes(m_temporary->filePath(file), content));
    // Done before the snapshot, so the compiled files belong to the state that must stay
    // unchanged.
    if (compile)
        QCOMPARE(
            runTool(QStringLiteral("update-mime-database"), {m_folders.dataHome + QStringLiteral("/mime")}, m_folders)
                .exitCode,
            0);
    const QMap<QString, QByteArray> before = snapshot(m_temporary->path());

    QStringList toolsRun;
    Associations associations(m_folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                              [&](const QString& tool, const QStringList&) {
                                  toolsRun << tool;
                                  return 0;
                              });
    const FileType card = cardFileType();
    QVERIFY(associations.hasForeignAssociation(card));
    // The refusal has to come before the first write and the first tool: the snapshot must be
    // equal down to the byte, and the runner must not have been called at all.
    QVERIFY(!associations.registerType(card));
    // In the row that lists our entry second, its name alone in mimeapps.list does not count as a
    // registration.
    QVERIFY(!associations.isRegistered(card));
    QCOMPARE(snapshot(m_temporary->path()), before);
    QVERIFY(toolsRun.isEmpty());
    // The other type of ours is not concerned.
    QVERIFY(!associations.hasForeignAssociation(encryptedFileType()));
}

void TestDesktopIntegration::removalDeletesOnlyOurFilesAndLines()
{
    // One file of another program in each folder we write to. Both must come through the removal
    // unchanged.
    QVERIFY(writeBytes(m_folders.dataHome + QStringLiteral("/mime/packages/other-foo.xml"),
                       otherPackage(QStringLiteral("application/x-foo"), QStringLiteral("*.foo"))));
    QVERIFY(writeBytes(m_folders.dataHome + QStringLiteral("/applications/other-editor.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"));
    // The real tools run here, so the query at the end sees a database compiled after the removal.
    Associations associations(m_folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                              [&](const QString& tool, const QStringList& arguments) {
                                  return runTool(tool, arguments, m_folders).exitCode;
                              });
    const FileType card = cardFileType();
    const FileType encrypted = encryptedFileType();
    QVERIFY(associations.registerType(card));
    QVERIFY(associations.registerType(encrypted));
    // Lines the user or another program added after our registration.
    QByteArray list = readBytes(associations.mimeAppsListPath());
    // The text begins with a line break to set the new group apart by a blank line. Our entry
    // stands between two others, so the removal has to take one item out of the middle of a list.
    // The name after it holds a Latin-1 byte, which must survive although its line is rewritten.
    list += "\n[Added Associations]\n"
            "application/x-tarvonel-card=other-editor.desktop;tarvonel-ovn.desktop;edit\xF6r.desktop;\n"
            "text/plain=other-editor.desktop;\n"
            "# perch\xE8 no\n";
    QVERIFY(writeBytes(associations.mimeAppsListPath(), list));

    // Taken after both registrations and the added lines, so the differences from the next
    // snapshot come from the removal alone.
    QMap<QString, QByteArray> before = snapshot(m_temporary->path());
    QVERIFY(associations.unregisterType(card));
    QMap<QString, QByteArray> after = snapshot(m_temporary->path());

    QVERIFY(!associations.isRegistered(card));
    QVERIFY(associations.isRegistered(encrypted));
    QVERIFY(!after.contains(QStringLiteral("data/mime/packages/tarvonel-ovn.xml")));
    QVERIFY(!after.contains(QStringLiteral("data/applications/tarvonel-ovn.desktop")));
    // The default line for the card held only our entry and goes as a whole. The line under Added
    // Associations loses just our item and keeps the other two in their order. The encrypted
    // type's line stays.
    QCOMPARE(after.value(QStringLiteral("config/mimeapps.list")),
             QByteArray("[Default Applications]\n"
                        "application/x-tarvonel-encrypted=tarvonel-criptato.desktop;\n"
                        "\n"
                        "[Added Associations]\n"
                        "application/x-tarvonel-card=other-editor.desktop;edit\xF6r.desktop;\n"
                        "text/plain=other-editor.desktop;\n"
                        "# perch\xE8 no\n"));
    // Every other file is as it was; only the databases the tools compile may change.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString& path = it.key();
        // Our own files and the list were checked exactly above, and they are meant to differ.
        if (path.contains(QLatin1String("tarvonel-ovn")) || path == QLatin1String("config/mimeapps.list"))
            continue;
        // Below data/mime only the packages folder holds sources; the rest is written by
        // update-mime-database and may change with each run.
        if (path.startsWith(QLatin1String("data/mime/")) && !path.startsWith(QLatin1String("data/mime/packages/")))
            continue;
        if (path == QLatin1String("data/applications/mimeinfo.cache"))
            continue;
        // A path missing from the second snapshot gives an empty value, so a file with content
        // that was deleted fails here too.
        QVERIFY2(after.value(path) == it.value(), qPrintable(path));
    }
    const QString cardFile = m_temporary->filePath(QStringLiteral("a.ovn"));
    QVERIFY(writeBytes(cardFile, "x"));
    const ToolResult type =
        runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), cardFile}, m_folders);
    // Which type the desktop falls back to depends on the machine, so the test asks only that it
    // is no longer ours.
    QVERIFY(type.output.trimmed() != QByteArray("application/x-tarvonel-card"));

    // Removing what is not there changes nothing.
    before = snapshot(m_temporary->path());
    // Nothing is registered any more, and that counts as success: the caller wanted the type gone,
    // and it is.
    QVERIFY(associations.unregisterType(card));
    after = snapshot(m_temporary->path());
    QCOMPARE(after.value(QStringLiteral("config/mimeapps.list")), before.value(QStringLiteral("config/mimeapps.list")));
    // Only the names are compared for the other files, because the tools may run again and write
    // their databases anew.
    QCOMPARE(after.keys(), before.keys());
}

void TestDesktopIntegration::databaseTools_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("expected");
    QTest::newRow("tools succeed") << 0 << true;
    // Without the tools the files themselves are still written, so -1 does not count as a failure.
    // A tool that ran and returned 1 does.
    QTest::newRow("tools not installed") << -1 << true;
    QTest::newRow("a tool fails") << 1 << false;
}

void TestDesktopIntegration::databaseTools()
{
    QFETCH(int, exitCode);
    QFETCH(bool, expected);
    QList<QStringList> calls;
    Associations associations(m_folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                              [&](const QString& tool, const QStringList& arguments) {
                                  // Keeps the tool and its arguments as separate items, so a
                                  // folder name split at a blank would show up as an extra item.
                                  calls << (QStringList{tool} + arguments);
                                  return exitCode;
                              });
    QCOMPARE(associations.registerType(encryptedFileType()), expected);
    // Each tool gets its folder as one argument, whatever the folder's name holds.
    QCOMPARE(calls,
             (QList<QStringList>{
                 {QStringLiteral("update-mime-database"), m_folders.dataHome + QStringLiteral("/mime")},
                 {QStringLiteral("update-desktop-database"), m_folders.dataHome + QStringLiteral("/applications")},
             }));
    // Removal judges the exit code by the same rule as registration.
    QCOMPARE(associations.unregisterType(encryptedFileType()), expected);
}

void TestDesktopIntegration::unwritableFolderIsAFailure()
{
    // A file where the data folder should be: nothing can be written below it.
    XdgFolders folders = m_folders;
    folders.dataHome = m_temporary->filePath(QStringLiteral("blocked"));
    // A file in the way stops even the superuser, whom a folder without write permission would
    // not.
    QVERIFY(writeBytes(folders.dataHome, "a file, not a folder"));
    Associations associations(folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                              [](const QString&, const QStringList&) { return 0; });
    QVERIFY(!associations.registerType(cardFileType()));
    QVERIFY(!associations.isRegistered(cardFileType()));
    // The config folder can still be written, so the missing list shows that a failed registration
    // leaves no default pointing to an entry that does not exist.
    QVERIFY(!QFileInfo::exists(associations.mimeAppsListPath()));

    // No documents folder known: no shortcut, and none in the root folder either.
    folders.documentsDir.clear();
    QVERIFY(!writeProgramShortcut(folders, ShortcutPlace::Documents, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                                  QStringLiteral("Tarvonel Ombrisca")));
    // An empty path is the sign that the place is not known, and callers can test for it before
    // writing.
    QVERIFY(programShortcutPath(folders, ShortcutPlace::Documents, QStringLiteral("Tarvonel Ombrisca")).isEmpty());
}

void TestDesktopIntegration::programShortcut_data()
{
    QTest::addColumn<ShortcutPlace>("place");
    // The folder is relative to the temporary one. Desktop and documents lie directly below it,
    // applications below data, and autostart below config.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("desktop") << ShortcutPlace::Desktop << QStringLiteral("Scrivania")
                             << QStringLiteral("Tarvonel Ombrisca") << QStringLiteral("tarvonel-ombrisca.desktop");
    QTest::newRow("documents") << ShortcutPlace::Documents << QStringLiteral("Documenti")
                               << QStringLiteral("Tarvonel Ombrisca") << QStringLiteral("tarvonel-ombrisca.desktop");
    QTest::newRow("applications") << ShortcutPlace::Applications << QStringLiteral("data/applications")
                                  << QStringLiteral("Tarvonel Ombrisca") << QStringLiteral("tarvonel-ombrisca.desktop");
    QTest::newRow("autostart") << ShortcutPlace::Autostart << QStringLiteral("config/autostart")
                               << QStringLiteral("Tarvonel Ombrisca") << QStringLiteral("tarvonel-ombrisca.desktop");
    // The file name is made from the display name: small letters, a hyphen for the blank, and no
    // dots or slashes. Here only tarvonel is left, so the name cannot lead out of the chosen
    // folder.
    QTest::newRow("name with folder steps") << ShortcutPlace::Desktop << QStringLiteral("Scrivania")
                                            << QStringLiteral("../../Tarvonel/") << QStringLiteral("tarvonel.desktop");
}

void TestDesktopIntegration::programShortcut()
{
    QFETCH(ShortcutPlace, place);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    // The path has blanks, a dollar and double quotes, so the shortcut must quote its Exec line by
    // the same rules as a registered entry.
    const QString program = m_temporary->filePath(QStringLiteral("Programmi $1/Tarvonel \"3\"/Tarvonel"));
    QVERIFY(writeRecorder(program, m_output));

    QVERIFY(writeProgramShortcut(m_folders, place, program, name));
    const QString path = m_temporary->filePath(folder + QLatin1Char('/') + fileName);
    // The path is worked out separately from the writing, so the two functions must agree on the
    // folder and on the file name.
    QCOMPARE(programShortcutPath(m_folders, place, name), path);
    QVERIFY(QFileInfo(path).isFile());
    const ToolResult validation = runTool(QStringLiteral("desktop-file-validate"), {path}, m_folders);
    QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), validation.output.constData());
    // Only the file name is cleaned. The name shown to the user stays as given, even when it is
    // ../../Tarvonel/.
    QVERIFY(readBytes(path).contains("\nName=" + name.toUtf8() + '\n'));
    // File managers may refuse to start an entry in an ordinary folder unless it is executable.
    // The menu and autostart folders are read by the desktop itself, so nothing is asked of the
    // entries there.
    if (place == ShortcutPlace::Desktop || place == ShortcutPlace::Documents)
        QVERIFY(QFileInfo(path).isExecutable());

    QVERIFY(launch(path, {}));
    // Started without files, the program gets no arguments: the one recorded field is its own
    // path.
    QCOMPARE(recorded(m_output), QStringList{program});
}

// The test needs an application object for its processes and waits, but no windows, so it also
// runs without a display.
QTEST_GUILESS_MAIN(TestDesktopIntegration)
#include "TestDesktopIntegration.moc"
