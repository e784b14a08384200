#include "common/TestUtil.h"
#include "common/WidgetTestUtil.h"
#include "files/Cifrafile.h"
#include "files/Tarvoshell.h"
#include "appdata/LanguageFakes.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"
#include "ui/BarChart.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvonel;

namespace {

const QString kNothingSelected = QStringLiteral("Attenzione: non vi sono elementi in selezione!");
const QString kEncrypted = QString::fromUtf8("La selezione è stata sottoposta al processo di cifratura!");
const QString kDecrypted = QString::fromUtf8("La selezione è stata sottoposta al processo di decifrazione");
const QString kPasswordMismatch = QStringLiteral("Attenzione: la password non corrisponde!");
const QString kEnterFilePassword = QStringLiteral("Attenzione: inserire adesso la password per i file in esame!");
const QString kConfirmationMismatch = QStringLiteral("Attenzione: la password di verifica non corrisponde");
const QString kPasswordRequired = QString::fromUtf8("Attenzione: è necessario digitare la password!");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of the given size; its content does not matter to the list, so a sparse one will do.
bool sizedFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pattern(std::size_t size, unsigned seed)
{
    return QByteArray::fromStdString(test::patternBytes(size, seed));
}

// The names of a folder's files, sorted.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets a file's modification time to the given local time, with the C library alone.
bool setModified(const QString& path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    return when != -1 && ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QStringList encryptedIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.Criptato")}, QDir::Files, QDir::Name);
}

// The rows of a case run in both list modes, masked and plain.
void addModeAndMaskRows()
{
    QTest::addColumn<bool>("decrypt");
    QTest::addColumn<bool>("masked");
    QTest::newRow("encrypt, masked") << false << true;
    QTest::newRow("encrypt, plain") << false << false;
    QTest::newRow("decrypt, masked") << true << true;
    QTest::newRow("decrypt, plain") << true << false;
}

// A test's own program folder with its options file, its message boxes and the window's seams.
struct Rig
{
    QTemporaryDir tmp;
    QString base = QFileInfo(tmp.path()).canonicalFilePath();
    QString program = base + QStringLiteral("/Tarvonel");
    QString data = base + QStringLiteral("/dati");
    OptionsFile options{program};
    LanguageTable language;
    testing::FakeOptions soundOptions;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};
    QStringList handOff;

    QStringList chosen; // what the open dialog gives
    int chooseCalls = 0;
    QString pickFolder;
    QString keyFilePath;
    int keyFileDialogs = 0;
    QList<QPair<QString, QString>> temporary;
    int registrations = 0;
    QString iconFile;
    QList<QPair<QString, QStringList>> runs;
    QStringList errors;
    QStringList openedFolders;
    QStringList properties;

    Rig()
    {
        QDir().mkpath(program);
        QDir().mkpath(data);
        (void)options.ensureExists();
    }

    FileEncryptionHost host()
    {
        FileEncryptionHost h{program, options, language, messages, handOff};
        h.words = [](int, int) { return std::vector<std::string>{"ape", "arco", "casa", "dado"}; };
        h.showPasswordStrength = [](StrengthBar& bar, std::string_view password, int) {
            bar.setCaption(QStringLiteral("%1 Bit Key ").arg(8 * password.size()));
        };
        h.addTemporaryPassword = [this](const QString& path, const SecureString& password) {
            temporary.append({path, QString::fromStdString(std::string(password.view()))});
        };
        h.registerEncryptedFileType = [this] { ++registrations; };
        h.folderIconFile = [this] { return iconFile; };
        h.run = [this](const QString& tool, const QStringList& arguments) {
            runs.append({tool, arguments});
            return 0;
        };
        h.showError = [this](const QString& text) { errors.append(text); };
        h.chooseFiles = [this](QWidget*, const QString&, const QString&) {
            ++chooseCalls;
            return chosen;
        };
        h.keyFileSaveDialog = [this](QWidget*) {
            ++keyFileDialogs;
            return KeyFilePathDialog([this] { return keyFilePath; });
        };
        h.keyFileOpenDialog = [this](QWidget*) {
            ++keyFileDialogs;
            return KeyFilePathDialog([this] { return keyFilePath; });
        };
        h.showFolderPicker = [this](TFrmShell& picker) {
            picker.show();
            picker.selectFolder(pickFolder);
            picker.SbOkClick();
        };
        h.openFolder = [this](const QString& folder) { openedFolders.append(folder); };
        h.showProperties = [this](const QString& path) { properties.append(path); };
        return h;
    }

    // Sets options line n before the window is shown.
    bool setOption(int n, const QString& text)
    {
        return options.load() && options.replaceLine(n, text) && options.save();
    }
    // Options line 22: whether the password fields start masked.
    bool setMasked(bool masked)
    {
        return setOption(22, masked ? QStringLiteral("TarvoCifraNivloAlgorithmActive = True")
                                    : QStringLiteral("TarvoCifraNivloAlgorithmActive = False"));
    }
    // The file a one-row list of the mode holds: a plain file to encrypt or an encrypted one.
    QString modeFile(bool decrypt) const
    {
        return data + (decrypt ? QStringLiteral("/a.txt.Criptato") : QStringLiteral("/a.txt"));
    }
    // Line n of the options file as it stands on disk.
    QByteArray optionLine(int n) const
    {
        return readFile(program + QStringLiteral("/Tarvonel.ini")).split('\n').value(n).chopped(1);
    }

    QStringList shown() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts.append(box.text);
        return texts;
    }

    std::unique_ptr<TFrmCifrafile> open()
    {
        auto window = std::make_unique<TFrmCifrafile>(host());
        window->show();
        return window;
    }
};

template <class T> T* child(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

QToolButton* tool(const QWidget* window, const char* name)
{
    return child<QToolButton>(window, name);
}

bool waitForScan(QSignalSpy& spy)
{
    return spy.count() > 0 || spy.wait(10000);
}

QStringList rowNames(const TFrmCifrafile& window)
{
    QStringList names;
    for (int i = 0; i < window.rowCount(); ++i)
        names.append(window.rowText(i, 1));
    return names;
}

// The default locale for one test, restored when it ends.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_saved = QLocale();
};

} // namespace

class TestCifrafile : public QObject
{
    Q_OBJECT

    // Lists the files by the plain-file dialog and types the password into both fields.
    static void listAndType(Rig& rig, TFrmCifrafile& window, const QStringList& files, const QString& password,
                            bool decrypt = false)
    {
        rig.chosen = files;
        if (decrypt)
            window.TbdefileClick();
        else
            window.TbcfileClick();
        QTest::keyClicks(window.passwordField(), password);
        QTest::keyClicks(window.verifyField(), password);
    }

private slots:
    void initTestCase() { icons::ensureIconTheme(); }

    // ---------------------------------------------------------------------------------------------
    // Hand-off

    // Two plain files and a card file from the command line: the card file is passed over, two checked
    // rows in encrypt mode, and the hand-off list is emptied.
    void handOffPlainFiles()
    {
        Rig rig;
        for (const char* name : {"a.txt", "b.txt", "c.ovn"})
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + QLatin1String(name), "x"));
        rig.handOff = {rig.data + QStringLiteral("/a.txt"), rig.data + QStringLiteral("/b.txt"),
                       rig.data + QStringLiteral("/c.ovn")};
        auto window = rig.open();
        QCOMPARE(rowNames(*window), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(window->rowChecked(0));
        QVERIFY(window->rowChecked(1));
        QVERIFY(!window->decryptMode());
        QCOMPARE(window->rowText(0, 2), rig.data + QStringLiteral("/a.txt"));
        QVERIFY(rig.handOff.isEmpty());
        // Each handed-over name empties the status text; no count is shown for them.
        QCOMPARE(window->statusText(), QString());
    }

    // Files handed over are ready to run: the password typed twice and Enter encrypt them.
    void handOffThenEnter()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.txt");
        QVERIFY(writeFile(a, "uno"));
        QVERIFY(writeFile(b, "due"));
        rig.handOff = {a, b};
        auto window = rig.open();
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcde"));
        QTest::keyClicks(window->verifyField(), QStringLiteral("abcde"));
        QVERIFY(tool(window.get(), "Tbcif")->isEnabled());
        QTest::keyClick(window->verifyField(), Qt::Key_Return);
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QCOMPARE(encryptedIn(rig.data), (QStringList{"a.txt.hkj.Criptato", "b.txt.hkj.Criptato"}));
    }

    // The first usable name ends in "Criptato": a decryption list, plain names after it passed over.
    void handOffEncryptedFirst()
    {
        Rig rig;
        for (const char* name : {"c.ovn", "x.doc.Criptato", "a.txt", "y.hkj.Criptato"})
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + QLatin1String(name), "x"));
        for (const char* name : {"c.ovn", "x.doc.Criptato", "a.txt", "y.hkj.Criptato"})
            rig.handOff.append(rig.data + QLatin1Char('/') + QLatin1String(name));
        auto window = rig.open();
        QCOMPARE(rowNames(*window), (QStringList{"x.doc.Criptato", "y.hkj.Criptato"}));
        QVERIFY(window->decryptMode());
        QVERIFY(rig.handOff.isEmpty());
    }

    // A folder handed over is scanned: for plain files, or for encrypted files when every file at its
    // top level is one.
    void handOffFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("decrypt");
        QTest::newRow("plain files") << QStringList{"a.txt", "sub/b.txt", "z.Criptato"} << QStringList{"a.txt", "b.txt"}
                                     << false;
        QTest::newRow("encrypted files") << QStringList{"p.Criptato", "q.hkj.Criptato", "sub/r.Criptato", "sub/s.txt"}
                                         << QStringList{"p.Criptato", "q.hkj.Criptato", "r.Criptato"} << true;
    }
    void handOffFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, rows);
        QFETCH(bool, decrypt);
        Rig rig;
        const QString folder = rig.data + QStringLiteral("/cartella");
        for (const QString& file : files)
            QVERIFY(writeFile(folder + QLatin1Char('/') + file, "x"));
        rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::scanFinished);
        window.show();
        QVERIFY(rig.handOff.isEmpty());
        QVERIFY(waitForScan(finished));
        QStringList names = rowNames(window);
        names.sort();
        QCOMPARE(names, rows);
        QCOMPARE(window.decryptMode(), decrypt);
        for (int i = 0; i < window.rowCount(); ++i)
            QVERIFY(window.rowChecked(i));
    }

    // A plain scan of a tree holding a link loop, a link leading outside, the program folder and
    // dot-files lists the tree's own files once: no link is followed and nothing of the program folder.
    void scanOfAwkwardTree()
    {
        Rig rig;
        QTemporaryDir outside;
        QVERIFY(writeFile(outside.path() + QStringLiteral("/fuori.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/a.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/.nascosto"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/.cartella/dentro.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/sub/b.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/sub/scheda.ovn"), "x"));
        QVERIFY(writeFile(rig.program + QStringLiteral("/Temp/staged.txt"), "x"));
        QCOMPARE(::symlink("..", QFile::encodeName(rig.data + QStringLiteral("/sub/loop")).constData()), 0);
        QCOMPARE(::symlink(QFile::encodeName(outside.path()).constData(),
                           QFile::encodeName(rig.data + QStringLiteral("/fuori")).constData()),
                 0);
        QCOMPARE(::symlink(QFile::encodeName(rig.data + QStringLiteral("/a.txt")).constData(),
                           QFile::encodeName(rig.data + QStringLiteral("/link.txt")).constData()),
                 0);
        rig.pickFolder = rig.base;
        auto window = rig.open();
        QSignalSpy finished(window.get(), &TFrmCifrafile::scanFinished);
        window->TbcdirClick();
        QVERIFY(waitForScan(finished));
        QStringList paths;
        for (int i = 0; i < window->rowCount(); ++i)
            paths.append(window->rowText(i, 2));
        paths.sort();
        QCOMPARE(paths, (QStringList{rig.data + QStringLiteral("/.cartella/dentro.txt"),
                                     rig.data + QStringLiteral("/.nascosto"), rig.data + QStringLiteral("/a.txt"),
                                     rig.data + QStringLiteral("/sub/b.txt")}));
    }

    // ---------------------------------------------------------------------------------------------
    // Rows

    // The compression flag by the way a plain file comes in, at the threshold 7000 of the template.
    void compressionFlag_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("flag");
        QTest::newRow("hand-off, exactly 7000 KB") << "hand-off" << qint64(7168000) << "Si";
        QTest::newRow("hand-off, a byte more") << "hand-off" << qint64(7168001) << "No";
        QTest::newRow("dialog, exactly 7000 KB") << "dialog" << qint64(7168000) << "No";
        QTest::newRow("dialog, a byte less") << "dialog" << qint64(7167999) << "Si";
        QTest::newRow("drop, exactly 7000 KB") << "drop" << qint64(7168000) << "No";
        QTest::newRow("drop, a byte less") << "drop" << qint64(7167999) << "Si";
        QTest::newRow("scan, 7001 bytes") << "scan" << qint64(7001) << "No";
        QTest::newRow("scan, 7000 bytes") << "scan" << qint64(7000) << "Si";
    }
    void compressionFlag()
    {
        QFETCH(QString, way);
        QFETCH(qint64, size);
        QFETCH(QString, flag);
        Rig rig;
        const QString folder = rig.data + QStringLiteral("/cartella");
        const QString path = folder + QStringLiteral("/film.bin");
        QVERIFY(sizedFile(path, size));
        if (way == QLatin1String("hand-off"))
            rig.handOff = {path};
        else if (way == QLatin1String("scan"))
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::scanFinished);
        window.show();
        if (way == QLatin1String("scan")) {
            QVERIFY(waitForScan(finished));
        } else if (way == QLatin1String("dialog")) {
            rig.chosen = {path};
            window.TbcfileClick();
        } else if (way == QLatin1String("drop")) {
            window.AddDroppedNames({path});
        }
        QCOMPARE(window.rowCount(), 1);
        QCOMPARE(window.rowText(0, 5), flag);
    }

    // An encrypted file is flagged by its name, whichever way it comes in.
    void encryptedCompressionFlag_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        for (const char* way : {"hand-off", "dialog", "drop", "scan"}) {
            QTest::addRow("%s, x.doc.hkj.Criptato", way) << way << "x.doc.hkj.Criptato"
                                                         << "Si";
            QTest::addRow("%s, x.doc.Criptato", way) << way << "x.doc.Criptato"
                                                     << "No";
        }
    }
    void encryptedCompressionFlag()
    {
        QFETCH(QString, way);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        Rig rig;
        const QString folder = rig.data + QStringLiteral("/cartella");
        const QString path = folder + QLatin1Char('/') + name;
        QVERIFY(writeFile(path, pattern(300, 3)));
        if (way == QLatin1String("hand-off"))
            rig.handOff = {path};
        else if (way == QLatin1String("scan"))
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::scanFinished);
        window.show();
        if (way == QLatin1String("scan")) {
            QVERIFY(waitForScan(finished));
        } else if (way == QLatin1String("dialog")) {
            rig.chosen = {path};
            window.TbdefileClick();
        } else if (way == QLatin1String("drop")) {
            window.AddDroppedNames({path});
        }
        QCOMPARE(window.rowCount(), 1);
        QVERIFY(window.decryptMode());
        QCOMPARE(window.rowText(0, 5), flag);
    }

    // The size column where the decimal separator is a comma; 64 bytes is a rounding tie (0.0625).
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("2048 bytes") << qint64(2048) << "2Kb";
        QTest::newRow("1000 bytes") << qint64(1000) << "0,977Kb";
        QTest::newRow("64 bytes") << qint64(64) << "0,063Kb";
        QTest::newRow("1536 bytes") << qint64(1536) << "1,500Kb";
        QTest::newRow("empty") << qint64(0) << "0Kb";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        const ScopedLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
        Rig rig;
        const QString path = rig.data + QStringLiteral("/file.bin");
        QVERIFY(sizedFile(path, bytes));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->rowCount(), 1);
        QCOMPARE(window->rowText(0, 3), text);
    }

    // The size labels of the selected file, with the locale's decimal point, and the difference to the
    // threshold either way.
    void sizeLabels_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("below the threshold") << qint64(2048) << QStringList{" 2048", " 2,000", " 0,002", " 6998,00"};
        QTest::newRow("above the threshold")
            << qint64(8 * 1024 * 1024) << QStringList{" 8388608", " 8192,000", " 8,000", " 1192,00"};
    }
    void sizeLabels()
    {
        QFETCH(qint64, bytes);
        QFETCH(QStringList, labels);
        const ScopedLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
        Rig rig;
        const QString path = rig.data + QStringLiteral("/file.bin");
        QVERIFY(sizedFile(path, bytes));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QStringList shown;
        for (const char* name : {"Lab_b", "Lab_kb", "Lab_mb", "Lab_dif"})
            shown.append(child<QLabel>(window.get(), name)->text());
        QCOMPARE(shown, labels);
        QVERIFY(window->sizeChart()->isVisible());
        // Each size has its unit beside it while the chart shows, and neither stays once the list goes.
        QStringList units;
        for (const char* name : {"Lab_unit0", "Lab_unit1", "Lab_unit2", "Lab_unit3"}) {
            QVERIFY2(child<QLabel>(window.get(), name)->isVisible(), name);
            units.append(child<QLabel>(window.get(), name)->text());
        }
        QCOMPARE(units, (QStringList{"byte", "Kb", "Mb", QString::fromUtf8("Kb \u00b1")}));
        tool(window.get(), "TbAnnulla")->click();
        QVERIFY(!window->sizeChart()->isVisible());
        for (const char* name : {"Lab_unit0", "Lab_unit1", "Lab_unit2", "Lab_unit3"})
            QVERIFY2(!child<QLabel>(window.get(), name)->isVisible(), name);
    }

    // The size chart of the selected file does not show when the file's folder holds its encrypted
    // twin, the name with ".Criptato" after it compared without case: A to Z and the Latin letters
    // Windows-1252 holds in both cases fold, nothing else does; a folder so named is no twin.
    void encryptedTwinHidesChart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("twinKind");
        QTest::addColumn<bool>("chart");
        QTest::newRow("no twin") << "x"
                                 << ""
                                 << "none" << true;
        QTest::newRow("the program's own twin") << "x"
                                                << "x.Criptato"
                                                << "file" << false;
        QTest::newRow("capital suffix") << "x"
                                        << "x.CRIPTATO"
                                        << "file" << false;
        QTest::newRow("small suffix") << "x"
                                      << "x.criptato"
                                      << "file" << false;
        QTest::newRow("name in another case") << "Foto.jpg"
                                              << "foto.JPG.Criptato"
                                              << "file" << false;
        QTest::newRow("accented capital")
            << QString::fromUtf8("Élan.txt") << QString::fromUtf8("élan.txt.Criptato") << "file" << false;
        QTest::newRow("OE ligature") << QString::fromUtf8("Œuvre.txt") << QString::fromUtf8("œuvre.txt.criptato")
                                     << "file" << false;
        QTest::newRow("Kelvin sign is no K") << "k.txt" << QString::fromUtf8("\u212A.txt.Criptato") << "file" << true;
        QTest::newRow("Greek letters do not fold")
            << QString::fromUtf8("σ.txt") << QString::fromUtf8("Σ.txt.Criptato") << "file" << true;
        QTest::newRow("twin with more after it") << "x"
                                                 << "x.Criptato.old"
                                                 << "file" << true;
        QTest::newRow("a folder named as the twin") << "x"
                                                    << "x.Criptato"
                                                    << "folder" << true;
    }
    void encryptedTwinHidesChart()
    {
        QFETCH(QString, file);
        QFETCH(QString, twin);
        QFETCH(QString, twinKind);
        QFETCH(bool, chart);
        Rig rig;
        const QString path = rig.data + QLatin1Char('/') + file;
        QVERIFY(sizedFile(path, 2048));
        if (twinKind == QLatin1String("file"))
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + twin, "x"));
        else if (twinKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(rig.data + QLatin1Char('/') + twin));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->rowCount(), 1);
        QCOMPARE(window->sizeChart()->isVisible(), chart);
        QCOMPARE(child<QLabel>(window.get(), "Lab_b")->text(), chart ? QStringLiteral(" 2048") : QString());
    }

    // The "DATA" column shows the modification time as the program writes dates, "dd/mm/yy hh.mm.ss"
    // with a 24-hour clock, under any locale.
    void dateColumn_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QList<int>>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("English, early morning")
            << QLocale(QLocale::English) << QList<int>{2027, 1, 5, 2, 20, 21} << "05/01/27 02.20.21";
        QTest::newRow("English, last second of a year")
            << QLocale(QLocale::English) << QList<int>{2026, 12, 31, 23, 59, 59} << "31/12/26 23.59.59";
        QTest::newRow("C") << QLocale::c() << QList<int>{2027, 1, 5, 2, 20, 21} << "05/01/27 02.20.21";
        QTest::newRow("German, afternoon")
            << QLocale(QLocale::German, QLocale::Germany) << QList<int>{2027, 1, 5, 14, 5, 9} << "05/01/27 14.05.09";
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << QList<int>{2027, 1, 5, 2, 20, 21}
                                 << "05/01/27 02.20.21";
    }
    void dateColumn()
    {
        QFETCH(QLocale, locale);
        QFETCH(QList<int>, time);
        QFETCH(QString, text);
        const ScopedLocale scoped(locale);
        Rig rig;
        const QString path = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(path, "x"));
        QVERIFY(setModified(path, time[0], time[1], time[2], time[3], time[4], time[5]));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->rowCount(), 1);
        QCOMPARE(window->rowText(0, 4), text);
    }

    // The status texts of the list, byte for byte.
    void statusTexts_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::newRow("dialog, plain") << false << "dialog"
                                       << "File da cifrare in totale: 2";
        QTest::newRow("dialog, encrypted") << true << "dialog"
                                           << "File da decifrare in totale: 2 ";
        QTest::newRow("drop, plain") << false << "drop"
                                     << "2 File da cifrare in totale ";
        QTest::newRow("drop, encrypted") << true << "drop"
                                         << "2 File da decifrare in totale ";
        QTest::newRow("none, plain") << false << "none"
                                     << " 0 file da cifrare in totale";
        QTest::newRow("none, encrypted") << true << "none"
                                         << " 0 file da decifrare in totale";
        QTest::newRow("all, plain") << false << "all"
                                    << "2 File da cifrare in totale ";
        QTest::newRow("all, encrypted") << true << "all"
                                        << "2 File da decifrare in totale ";
        QTest::newRow("one unchecked, plain") << false << "toggle"
                                              << "File da cifrare in totale: 1";
        QTest::newRow("one unchecked, encrypted") << true << "toggle"
                                                  << "File da decifrare in totale: 1";
    }
    void statusTexts()
    {
        QFETCH(bool, decrypt);
        QFETCH(QString, action);
        QFETCH(QString, status);
        Rig rig;
        const QString suffix = decrypt ? QStringLiteral(".Criptato") : QString();
        const QStringList files{rig.data + QStringLiteral("/a.txt") + suffix,
                                rig.data + QStringLiteral("/b.txt") + suffix};
        for (const QString& file : files)
            QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        if (action == QLatin1String("drop")) {
            window->AddDroppedNames(files);
        } else {
            rig.chosen = files;
            decrypt ? window->TbdefileClick() : window->TbcfileClick();
        }
        QCOMPARE(window->rowCount(), 2);
        if (action == QLatin1String("none") || action == QLatin1String("all")) {
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
            tool(window.get(), "TbNotutti")->click();
            QVERIFY(!window->rowChecked(0) && !window->rowChecked(1));
            QVERIFY(tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(!tool(window.get(), "TbNotutti")->isEnabled());
        }
        if (action == QLatin1String("all")) {
            tool(window.get(), "TbTutti")->click();
            QVERIFY(window->rowChecked(0) && window->rowChecked(1));
            QVERIFY(!tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
        }
        if (action == QLatin1String("toggle")) {
            window->fileList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            QVERIFY(tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
        }
        QCOMPARE(window->statusText(), status);
    }

    // The finish of a scan: the folders read, the files found and the seconds with three decimals.
    // Consecutive scans of one kind add up their folders.
    void scanFinishText_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<int>("scans");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain scan") << false << 1
                                    << "^Cartelle esaminate durante la scansione: 2   File da cifrare individuati: 3  "
                                       "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        QTest::newRow("scan for encrypted files")
            << true << 1
            << "^Cartelle esaminate durante la scansione: 2  File cifrati individuati: 3  "
               "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        QTest::newRow("second plain scan")
            << false << 2
            << "^Cartelle esaminate durante la scansione: 4   File da cifrare individuati: 3  "
               "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        QTest::newRow("second scan for encrypted files")
            << true << 2
            << "^Cartelle esaminate durante la scansione: 4  File cifrati individuati: 3  "
               "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
    }
    void scanFinishText()
    {
        QFETCH(bool, encrypted);
        QFETCH(int, scans);
        QFETCH(QString, pattern);
        Rig rig;
        const QString suffix = encrypted ? QStringLiteral(".Criptato") : QString();
        const QString folder = rig.data + QStringLiteral("/cartella");
        for (const char* name : {"a.txt", "b.txt", "sub/c.txt"})
            QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name) + suffix, "x"));
        rig.pickFolder = folder;
        auto window = rig.open();
        QSignalSpy finished(window.get(), &TFrmCifrafile::scanFinished);
        for (int scan = 1; scan <= scans; ++scan) {
            encrypted ? window->TbdedirClick() : window->TbcdirClick();
            QVERIFY(finished.count() == scan || finished.wait(10000));
        }
        QCOMPARE(window->rowCount(), 3);
        QVERIFY2(QRegularExpression(pattern).match(window->statusText()).hasMatch(), qPrintable(window->statusText()));
    }

    // The same file chosen twice, in one dialog or in two, gives one row.
    void sameFileTwice()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.txt");
        QVERIFY(writeFile(a, "x"));
        QVERIFY(writeFile(b, "x"));
        auto window = rig.open();
        rig.chosen = {a, a};
        window->TbcfileClick();
        QCOMPARE(rowNames(*window), QStringList{"a.txt"});
        rig.chosen = {b, a};
        window->TbcfileClick();
        QCOMPARE(rowNames(*window), (QStringList{"a.txt", "b.txt"}));
    }

    // "Visualizza cartella" opens the selected file's folder, "Caratteristiche file" shows its properties.
    void rowCommands()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/sub/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        rig.chosen = {file};
        window->TbcfileClick();
        tool(window.get(), "Tbdir")->click();
        tool(window.get(), "TbFile")->click();
        QCOMPARE(rig.openedFolders, QStringList{rig.data + QStringLiteral("/sub")});
        QCOMPARE(rig.properties, QStringList{file});
    }

    // A refused folder dropped or handed over is not scanned.
    void refusedFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("drop");
        for (const bool drop : {true, false}) {
            const char* way = drop ? "drop" : "hand-off";
            QTest::addRow("/, %s", way) << "/" << drop;
            QTest::addRow("/usr, %s", way) << "/usr" << drop;
            QTest::addRow("program folder, %s", way) << "@Tarvonel" << drop;
        }
    }
    void refusedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, drop);
        Rig rig;
        if (folder.startsWith(QLatin1Char('@')))
            folder = rig.base + QLatin1Char('/') + folder.mid(1);
        QVERIFY(writeFile(rig.program + QStringLiteral("/Temp/dentro.txt"), "x"));
        if (!drop)
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::scanFinished);
        window.show();
        if (drop)
            window.AddDroppedNames({folder});
        QVERIFY(!window.busy());
        QVERIFY(!window.scanRunning());
        QTest::qWait(50);
        QCOMPARE(window.rowCount(), 0);
    }

    // "&Ok" of the folder picker empties the list tools first: the size labels and chart go and the row
    // tools are off. With no folder selected, or a refused one, nothing is scanned and the rows stay.
    void pickerOkClearsListTools_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("no folder selected") << "";
        QTest::newRow("refused folder") << "/";
    }
    void pickerOkClearsListTools()
    {
        QFETCH(QString, folder);
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        rig.chosen = {file};
        window->TbcfileClick();
        QVERIFY(window->sizeChart()->isVisible());
        for (const char* name : {"TbAnnulla", "Tbdir", "TbFile", "TbNotutti"})
            QVERIFY2(tool(window.get(), name)->isEnabled(), name);
        QSignalSpy finished(window.get(), &TFrmCifrafile::scanFinished);
        rig.pickFolder = folder;
        window->TbcdirClick();
        QVERIFY(!window->sizeChart()->isVisible());
        for (const char* name : {"Lab_b", "Lab_kb", "Lab_mb", "Lab_dif"})
            QVERIFY2(child<QLabel>(window.get(), name)->text().isEmpty(), name);
        for (const char* name : {"TbStop", "TbAnnulla", "Tbdir", "TbFile", "TbNotutti", "TbTutti", "Tbcif", "TbDecif"})
            QVERIFY2(!tool(window.get(), name)->isEnabled(), name);
        QVERIFY(!window->scanRunning());
        QVERIFY(!window->busy());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(rowNames(*window), QStringList{"a.txt"});
    }

    // More than 13 rows switch "Autoscroll" on.
    void autoscroll_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scroll");
        QTest::newRow("13 rows") << 13 << false;
        QTest::newRow("14 rows") << 14 << true;
    }
    void autoscroll()
    {
        QFETCH(int, rows);
        QFETCH(bool, scroll);
        Rig rig;
        for (int i = 0; i < rows; ++i) {
            rig.chosen.append(rig.data + QStringLiteral("/f%1.txt").arg(i));
            QVERIFY(writeFile(rig.chosen.last(), "x"));
        }
        auto window = rig.open();
        window->TbcfileClick();
        QCOMPARE(window->rowCount(), rows);
        auto* box = child<QCheckBox>(window.get(), "Scroll");
        QCOMPARE(box->isChecked(), scroll);
        QCOMPARE(box->isEnabled(), scroll);
    }

    // Only regular files with one name are listed, by dialog and by drop.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("drop");
        for (const char* kind : {"symbolic link", "FIFO", "two hard links"}) {
            QTest::addRow("%s, dialog", kind) << kind << false;
            QTest::addRow("%s, drop", kind) << kind << true;
        }
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, drop);
        Rig rig;
        const QString good = rig.data + QStringLiteral("/buono.txt");
        const QString target = rig.data + QStringLiteral("/bersaglio.txt");
        const QString odd = rig.data + QStringLiteral("/strano.txt");
        QVERIFY(writeFile(good, "x"));
        QVERIFY(writeFile(target, "x"));
        const QByteArray oddName = QFile::encodeName(odd);
        if (kind == QLatin1String("symbolic link"))
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), oddName.constData()), 0);
        else if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(oddName.constData(), 0600), 0);
        else
            QCOMPARE(::link(QFile::encodeName(target).constData(), oddName.constData()), 0);
        auto window = rig.open();
        if (drop) {
            window->AddDroppedNames({good, odd});
        } else {
            rig.chosen = {good, odd};
            window->TbcfileClick();
        }
        QCOMPARE(rowNames(*window), QStringList{"buono.txt"});
    }

    // A listed file that turns into a link before the run is refused again then: nothing is
    // encrypted or deleted under its name or its target's.
    void refusedAtRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("second hard link") << "two hard links";
        QTest::newRow("replaced by a symbolic link") << "symbolic link";
    }
    void refusedAtRun()
    {
        QFETCH(QString, kind);
        Rig rig;
        const QString listed = rig.data + QStringLiteral("/a.txt");
        const QString other = rig.data + QStringLiteral("/altro/b.txt");
        const QByteArray bytes = pattern(5000, 7);
        QVERIFY(writeFile(listed, bytes));
        QVERIFY(writeFile(other, bytes));
        auto window = rig.open();
        listAndType(rig, *window, {listed}, QStringLiteral("abcde"));
        QCOMPARE(window->rowCount(), 1);
        if (kind == QLatin1String("two hard links")) {
            QCOMPARE(::link(QFile::encodeName(listed).constData(),
                            QFile::encodeName(other + QStringLiteral(".2")).constData()),
                     0);
        } else {
            QVERIFY(QFile::remove(listed));
            QCOMPARE(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(listed).constData()), 0);
        }
        window->TbCifClick();
        QVERIFY(!rig.shown().contains(kEncrypted));
        QVERIFY(encryptedIn(rig.data).isEmpty());
        QVERIFY(encryptedIn(rig.data + QStringLiteral("/altro")).isEmpty());
        QCOMPARE(readFile(listed), bytes);
        QCOMPARE(readFile(other), bytes);
        QVERIFY(rig.temporary.isEmpty());
    }

    // Drops and list commands are ignored and closing is refused while a scan runs; rows already found
    // by the scan are what the list holds afterwards.
    void busyWhileScanning()
    {
        Rig rig;
        const QString folder = rig.data + QStringLiteral("/cartella");
        const QString dropped = rig.data + QStringLiteral("/lasciato.txt");
        QVERIFY(writeFile(folder + QStringLiteral("/a.txt"), "x"));
        QVERIFY(writeFile(dropped, "x"));
        rig.handOff = {folder};
        rig.chosen = {dropped};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::scanFinished);
        window.show();
        // The finish comes through the event queue: until it is handled, the scan is on.
        QVERIFY(window.busy());
        window.AddDroppedNames({dropped});
        window.TbcfileClick();
        QCOMPARE(rig.chooseCalls, 0);
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(waitForScan(finished));
        QCOMPARE(rowNames(window), QStringList{"a.txt"});
        QVERIFY(!window.busy());
        window.close();
        QVERIFY(!window.isVisible());
    }

    // ---------------------------------------------------------------------------------------------
    // Password entry

    // With no file listed the password field takes no input, the keyboard button springs back and
    // the key-file reader asks for nothing.
    void emptyListTakesNoInput()
    {
        Rig rig;
        auto window = rig.open();
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcde"));
        QCOMPARE(window->passwordField()->Length(), 0);
        QVERIFY(window->passwordField()->PlainText().empty());
        auto* virt = child<QPushButton>(window.get(), "SbVirt");
        virt->click();
        QVERIFY(!virt->isChecked());
        QVERIFY(!window->keyboard()->isVisible());
        child<QPushButton>(window.get(), "SbApri")->click();
        QCOMPARE(rig.keyFileDialogs, 0);
    }

    // With rows the keyboard button is a toggle: down shows the keyboard in place of the list, up the list.
    void keyboardToggle()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        rig.chosen = {file};
        window->TbcfileClick();
        auto* virt = child<QPushButton>(window.get(), "SbVirt");
        virt->click();
        QVERIFY(virt->isChecked());
        QVERIFY(window->keyboard()->isVisible());
        QVERIFY(!window->fileList()->isVisible());
        virt->click();
        QVERIFY(!virt->isChecked());
        QVERIFY(!window->keyboard()->isVisible());
        QVERIFY(window->fileList()->isVisible());
    }

    // Emptying the password field by keys empties the verification field too.
    void emptiedPasswordEmptiesVerification()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        listAndType(rig, *window, {file}, QStringLiteral("abcde"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window->passwordField(), Qt::Key_Backspace);
        QCOMPARE(window->passwordField()->Length(), 0);
        QCOMPARE(window->verifyField()->Length(), 0);
        QCOMPARE(window->strengthBar()->value(), 0);
        QVERIFY(!tool(window.get(), "Tbcif")->isEnabled());
    }

    // "Annulla procedura" empties the list and the fields; the password field is read-only again.
    void cancelProcedure()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        listAndType(rig, *window, {file}, QStringLiteral("abcde"));
        QToolButton* annulla = tool(window.get(), "TbAnnulla");
        QVERIFY(annulla->isEnabled());
        annulla->click();
        QCOMPARE(window->rowCount(), 0);
        QCOMPARE(window->passwordField()->Length(), 0);
        QCOMPARE(window->verifyField()->Length(), 0);
        QVERIFY(window->passwordField()->isReadOnly());
        for (const char* name : {"TbAnnulla", "TbNotutti", "Tbdir", "TbFile", "Tbcif", "TbDecif"})
            QVERIFY2(!tool(window.get(), name)->isEnabled(), name);
        QCOMPARE(readFile(file), QByteArray("x"));
    }

    // Equal entries enable the run of the list's mode; a change of either field that makes them
    // differ disables it, and one that makes them agree again enables it.
    void runButtons_data()
    {
        addModeAndMaskRows();
    }
    void runButtons()
    {
        QFETCH(bool, decrypt);
        QFETCH(bool, masked);
        Rig rig;
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.modeFile(decrypt);
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        QCOMPARE(window->passwordField()->IsMasked(), masked);
        QToolButton* run = tool(window.get(), decrypt ? "TbDecif" : "Tbcif");
        QToolButton* other = tool(window.get(), decrypt ? "Tbcif" : "TbDecif");
        rig.chosen = {file};
        decrypt ? window->TbdefileClick() : window->TbcfileClick();
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcde"));
        QVERIFY(!run->isEnabled());
        QTest::keyClicks(window->verifyField(), QStringLiteral("abcde"));
        QVERIFY(run->isEnabled());
        QVERIFY(!other->isEnabled());

        QTest::keyClicks(window->passwordField(), QStringLiteral("f"));
        QVERIFY2(!run->isEnabled(), "editing the password field after the two agreed");
        QTest::keyClick(window->passwordField(), Qt::Key_Backspace);
        QVERIFY(run->isEnabled());
        QTest::keyClicks(window->verifyField(), QStringLiteral("x"));
        QVERIFY(!run->isEnabled());
        QTest::keyClick(window->verifyField(), Qt::Key_Backspace);
        QVERIFY(run->isEnabled());
        QVERIFY(!other->isEnabled());
    }

    // Enter in the verification field: no ticked row, 173 even when the entries agree; entries that
    // differ, 157; otherwise the run.
    void enterInVerification_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("verification");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ran");
        for (const bool masked : {true, false}) {
            const char* mode = masked ? "masked" : "plain";
            QTest::addRow("nothing checked, entries agree, %s", mode)
                << masked << "abcde" << true << QStringList{kNothingSelected} << false;
            QTest::addRow("nothing checked, entries differ, %s", mode)
                << masked << "abcdx" << true << QStringList{kNothingSelected} << false;
            QTest::addRow("entries differ, %s", mode)
                << masked << "abcdx" << false << QStringList{kConfirmationMismatch} << false;
            QTest::addRow("entries agree, %s", mode) << masked << "abcde" << false << QStringList{kEncrypted} << true;
        }
        // An empty verification field: masked, Enter does nothing more; plain, the texts differ.
        QTest::newRow("empty verification, masked") << true << "" << false << QStringList{} << false;
        QTest::newRow("empty verification, plain")
            << false << "" << false << QStringList{kConfirmationMismatch} << false;
    }
    void enterInVerification()
    {
        QFETCH(bool, masked);
        QFETCH(QString, verification);
        QFETCH(bool, uncheck);
        QFETCH(QStringList, messages);
        QFETCH(bool, ran);
        Rig rig;
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "contenuto"));
        auto window = rig.open();
        rig.chosen = {file};
        window->TbcfileClick();
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcde"));
        QTest::keyClicks(window->verifyField(), verification);
        if (uncheck)
            tool(window.get(), "TbNotutti")->click();
        QTest::keyClick(window->verifyField(), Qt::Key_Return);
        QCOMPARE(rig.shown(), messages);
        QCOMPARE(QFileInfo::exists(file), !ran);
        QCOMPARE(encryptedIn(rig.data).size(), ran ? 1 : 0);
    }

    // The key-file buttons: nothing is saved from an empty password field; a cancelled open dialog or
    // a name not ending in "qkf" changes nothing.
    void keyFileNotUsed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("cancelled") << "";
        QTest::newRow("not a key file") << "chiave.txt";
        QTest::newRow("upper-case extension") << "chiave.QKF";
    }
    void keyFileNotUsed()
    {
        QFETCH(QString, name);
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        rig.chosen = {file};
        window->TbcfileClick();
        child<QPushButton>(window.get(), "SbSalva")->click();
        QCOMPARE(rig.keyFileDialogs, 0);

        if (!name.isEmpty()) {
            rig.keyFilePath = rig.base + QLatin1Char('/') + name;
            QVERIFY(writeFile(rig.keyFilePath, "qualcosa"));
        }
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcde"));
        QTest::keyClicks(window->verifyField(), QStringLiteral("abcde"));
        child<QPushButton>(window.get(), "SbApri")->click();
        QCOMPARE(rig.keyFileDialogs, 1);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(QString::fromStdString(std::string(window->passwordField()->PlainText().view())),
                 QStringLiteral("abcde"));
        QCOMPARE(QString::fromStdString(std::string(window->verifyField()->PlainText().view())),
                 QStringLiteral("abcde"));
        QVERIFY(tool(window.get(), "Tbcif")->isEnabled());
    }

    // Esc in the password field empties both fields and the bar; in the verification field only it.
    void escape()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        listAndType(rig, *window, {file}, QStringLiteral("abcdefg"));
        QVERIFY(window->strengthBar()->value() > 0);
        QVERIFY(!window->strengthBar()->caption().isEmpty());

        QTest::keyClick(window->verifyField(), Qt::Key_Escape);
        QCOMPARE(window->verifyField()->Length(), 0);
        QVERIFY(window->verifyField()->PlainText().empty());
        QCOMPARE(QString::fromStdString(std::string(window->passwordField()->PlainText().view())),
                 QStringLiteral("abcdefg"));
        QVERIFY(window->strengthBar()->value() > 0);

        QTest::keyClicks(window->verifyField(), QStringLiteral("abcdefg"));
        QTest::keyClick(window->passwordField(), Qt::Key_Escape);
        QCOMPARE(window->passwordField()->Length(), 0);
        QCOMPARE(window->verifyField()->Length(), 0);
        QVERIFY(window->passwordField()->PlainText().empty());
        QVERIFY(window->verifyField()->PlainText().empty());
        QCOMPARE(window->strengthBar()->value(), 0);
        QCOMPARE(window->strengthBar()->caption(), QString());
        QVERIFY(!tool(window.get(), "Tbcif")->isEnabled());
    }

    // A password of 4 characters: Enter does not move on and the verification field sends the focus
    // back; with 5 it does move on.
    void shortPassword()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        rig.chosen = {file};
        window->TbcfileClick();
        window->passwordField()->setFocus();
        QTest::keyClicks(window->passwordField(), QStringLiteral("abcd"));
        QTest::keyClick(window->passwordField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->passwordField());
        window->verifyField()->setFocus();
        QCOMPARE(QApplication::focusWidget(), window->passwordField());

        QTest::keyClicks(window->passwordField(), QStringLiteral("e"));
        QTest::keyClick(window->passwordField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->verifyField());
    }

    // Switching the masked mode off and on keeps both texts and the run button.
    void maskedSwitch_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::newRow("starting masked") << true;
        QTest::newRow("starting plain") << false;
    }
    void maskedSwitch()
    {
        QFETCH(bool, masked);
        Rig rig;
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        listAndType(rig, *window, {file}, QStringLiteral("Pass word!"));
        QToolButton* run = tool(window.get(), "Tbcif");
        QVERIFY(run->isEnabled());
        auto* cb1 = child<QCheckBox>(window.get(), "Cb1");
        for (int round = 0; round < 2; ++round) {
            cb1->click();
            masked = !masked;
            QCOMPARE(window->passwordField()->IsMasked(), masked);
            QCOMPARE(QString::fromStdString(std::string(window->passwordField()->PlainText().view())),
                     QStringLiteral("Pass word!"));
            QCOMPARE(QString::fromStdString(std::string(window->verifyField()->PlainText().view())),
                     QStringLiteral("Pass word!"));
            QCOMPARE(window->passwordField()->Length(), 10);
            QVERIFY(run->isEnabled());
        }
    }

    // A key file saved here and read back puts the password into both fields and enables the run of
    // the mode, in masked and plain mode.
    void keyFileRoundTrip_data()
    {
        addModeAndMaskRows();
    }
    void keyFileRoundTrip()
    {
        QFETCH(bool, decrypt);
        QFETCH(bool, masked);
        Rig rig;
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.modeFile(decrypt);
        QVERIFY(writeFile(file, "x"));
        rig.keyFilePath = rig.base + QStringLiteral("/chiavi/miascheda.qkf");
        QVERIFY(QDir().mkpath(rig.base + QStringLiteral("/chiavi")));
        auto window = rig.open();
        rig.chosen = {file};
        decrypt ? window->TbdefileClick() : window->TbcfileClick();
        QTest::keyClicks(window->passwordField(), QStringLiteral("Segreto9"));
        child<QPushButton>(window.get(), "SbSalva")->click();
        QVERIFY(QFileInfo(rig.keyFilePath).size() > 0);
        QVERIFY(rig.shown().isEmpty());

        QTest::keyClick(window->passwordField(), Qt::Key_Escape);
        QCOMPARE(window->passwordField()->Length(), 0);
        child<QPushButton>(window.get(), "SbApri")->click();
        QCOMPARE(rig.keyFileDialogs, 2);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(window->passwordField()->IsMasked(), masked);
        QCOMPARE(QString::fromStdString(std::string(window->passwordField()->PlainText().view())),
                 QStringLiteral("Segreto9"));
        QCOMPARE(QString::fromStdString(std::string(window->verifyField()->PlainText().view())),
                 QStringLiteral("Segreto9"));
        QCOMPARE(window->verifyField()->Length(), 8);
        QVERIFY(tool(window.get(), decrypt ? "TbDecif" : "Tbcif")->isEnabled());
        QVERIFY(!tool(window.get(), decrypt ? "Tbcif" : "TbDecif")->isEnabled());
    }

    // ---------------------------------------------------------------------------------------------
    // Runs

    // Two files encrypted and decrypted again: the same bytes, one temporary-list row, the list
    // emptied after each run.
    void encryptThenDecrypt()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.bin");
        const QByteArray bytesA = "Testo di prova\r\n" + pattern(20000, 1);
        const QByteArray bytesB = pattern(70000, 2);
        QVERIFY(writeFile(a, bytesA));
        QVERIFY(writeFile(b, bytesB));
        auto window = rig.open();
        listAndType(rig, *window, {a, b}, QStringLiteral("abcde"));
        QToolButton* tbcif = tool(window.get(), "Tbcif");
        QVERIFY(tbcif->isEnabled());
        tbcif->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QCOMPARE(encryptedIn(rig.data).size(), 2);
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(!QFileInfo::exists(b));
        QCOMPARE(rig.temporary.size(), 1);
        QCOMPARE(rig.temporary.value(0).first, a);
        QCOMPARE(rig.temporary.value(0).second, QStringLiteral("abcde"));
        QCOMPARE(window->rowCount(), 0);
        QCOMPARE(window->passwordField()->Length(), 0);
        QVERIFY(!window->busy());

        QStringList encrypted;
        for (const QString& name : encryptedIn(rig.data))
            encrypted.append(rig.data + QLatin1Char('/') + name);
        listAndType(rig, *window, encrypted, QStringLiteral("abcde"), true);
        QCOMPARE(window->rowCount(), 2);
        QToolButton* tbdecif = tool(window.get(), "TbDecif");
        QVERIFY(tbdecif->isEnabled());
        tbdecif->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kDecrypted}));
        QCOMPARE(readFile(a), bytesA);
        QCOMPARE(readFile(b), bytesB);
        QVERIFY(encryptedIn(rig.data).isEmpty());
        QCOMPARE(window->rowCount(), 0);
        QCOMPARE(rig.temporary.size(), 1);
    }

    // The chunk bar steps once per 8192-byte chunk of the file's data and starts again after 8192
    // chunks (64 MiB): after n chunks it shows n modulo 8192 of 8192, encrypting and decrypting.
    void chunkBar_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<qint64>("size");
        QTest::newRow("encrypt, one whole chunk") << false << qint64(8192);
        QTest::newRow("encrypt, three chunks and a byte") << false << qint64(3 * 8192 + 1);
        QTest::newRow("encrypt, a sweep and four chunks") << false << qint64(8192) * 8192 + 4 * 8192;
        QTest::newRow("decrypt, three chunks and a byte") << true << qint64(3 * 8192 + 1);
    }
    void chunkBar()
    {
        QFETCH(bool, decrypt);
        QFETCH(qint64, size);
        const qint64 chunks = (size + 8191) / 8192;
        Rig rig;
        // No compression: the chunks are those of the file itself.
        QVERIFY(rig.setOption(24, QStringLiteral("TarvoFileSizeCompression = 0")));
        const QString plain = rig.data + QStringLiteral("/dati.bin");
        QVERIFY(sizedFile(plain, size));
        auto window = rig.open();
        auto* bar = child<QProgressBar>(window.get(), "Pb5");
        QCOMPARE(bar->maximum(), 8192);
        QList<int> values;
        QList<int> maxima;
        connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
            values.append(value);
            maxima.append(bar->maximum());
        });
        listAndType(rig, *window, {plain}, QStringLiteral("abcde"));
        QCOMPARE(window->rowText(0, 5), QStringLiteral("No"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        if (decrypt) {
            values.clear();
            maxima.clear();
            listAndType(rig, *window, {plain + QStringLiteral(".Criptato")}, QStringLiteral("abcde"), true);
            tool(window.get(), "TbDecif")->click();
            QCOMPARE(rig.shown(), (QStringList{kEncrypted, kDecrypted}));
            QCOMPARE(QFileInfo(plain).size(), size);
        }
        // Each chunk is one step; the bar goes back to 0 once the run is over.
        QCOMPARE(qint64(values.size()), chunks + 1);
        for (qint64 n = 1; n <= chunks; ++n) {
            if (values[n - 1] != n % 8192)
                QFAIL(qPrintable(QStringLiteral("after %1 chunks the bar shows %2").arg(n).arg(values[n - 1])));
        }
        QCOMPARE(values.last(), 0);
        QVERIFY(std::all_of(maxima.begin(), maxima.end(), [](int maximum) { return maximum == 8192; }));
    }

    // A wrong password from the first checked row: 153, and no file changed.
    void wrongPassword()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.txt");
        QVERIFY(writeFile(a, pattern(3000, 4)));
        QVERIFY(writeFile(b, pattern(9000, 5)));
        auto window = rig.open();
        listAndType(rig, *window, {a, b}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QStringList encrypted;
        QList<QByteArray> before;
        for (const QString& name : encryptedIn(rig.data)) {
            encrypted.append(rig.data + QLatin1Char('/') + name);
            before.append(readFile(encrypted.last()));
        }
        QCOMPARE(encrypted.size(), 2);
        const QStringList filesBefore = filesIn(rig.data);

        listAndType(rig, *window, encrypted, QStringLiteral("fghij"), true);
        tool(window.get(), "TbDecif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kPasswordMismatch}));
        QCOMPARE(filesIn(rig.data), filesBefore);
        for (int i = 0; i < encrypted.size(); ++i)
            QCOMPARE(readFile(encrypted[i]), before[i]);
        QCOMPARE(window->rowCount(), 2);
        QVERIFY(window->rowChecked(0));
        QVERIFY(window->rowChecked(1));
        QVERIFY(!window->busy());
    }

    // Three files of which the third has another password: the first two are decrypted and unchecked,
    // 171, the third stays checked and the fields are empty.
    void thirdFileHasAnotherPassword()
    {
        Rig rig;
        const QStringList plain{rig.data + QStringLiteral("/a.txt"), rig.data + QStringLiteral("/b.txt"),
                                rig.data + QStringLiteral("/c.txt")};
        QList<QByteArray> bytes;
        for (int i = 0; i < 3; ++i) {
            bytes.append(pattern(4000 + 100 * std::size_t(i), 10 + unsigned(i)));
            QVERIFY(writeFile(plain[i], bytes[i]));
        }
        auto window = rig.open();
        listAndType(rig, *window, {plain[0], plain[1]}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        listAndType(rig, *window, {plain[2]}, QStringLiteral("vwxyz"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted}));
        QStringList encrypted;
        for (const QString& name : encryptedIn(rig.data))
            encrypted.append(rig.data + QLatin1Char('/') + name);
        QCOMPARE(encrypted.size(), 3);
        const QByteArray third = readFile(encrypted[2]);

        listAndType(rig, *window, encrypted, QStringLiteral("abcde"), true);
        tool(window.get(), "TbDecif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted, kEnterFilePassword}));
        QCOMPARE(readFile(plain[0]), bytes[0]);
        QCOMPARE(readFile(plain[1]), bytes[1]);
        QVERIFY(!QFileInfo::exists(plain[2]));
        QCOMPARE(readFile(encrypted[2]), third);
        QCOMPARE(window->rowCount(), 3);
        QVERIFY(!window->rowChecked(0));
        QVERIFY(!window->rowChecked(1));
        QVERIFY(window->rowChecked(2));
        QCOMPARE(window->passwordField()->Length(), 0);
        QCOMPARE(window->verifyField()->Length(), 0);
        QVERIFY(!window->busy());
    }

    // A run refused before it starts changes nothing: no ticked row (173), an empty password (160),
    // entries that differ (157).
    void refusedRuns_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verification");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<QString>("message");
        QTest::newRow("no checked row") << "abcde"
                                        << "abcde" << true << kNothingSelected;
        QTest::newRow("empty password") << ""
                                        << "" << false << kPasswordRequired;
        QTest::newRow("entries differ") << "abcde"
                                        << "abcdf" << false << kConfirmationMismatch;
    }
    void refusedRuns()
    {
        QFETCH(QString, password);
        QFETCH(QString, verification);
        QFETCH(bool, uncheck);
        QFETCH(QString, message);
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.txt");
        QVERIFY(writeFile(a, "uno"));
        QVERIFY(writeFile(b, "due"));
        auto window = rig.open();
        rig.chosen = {a, b};
        window->TbcfileClick();
        QTest::keyClicks(window->passwordField(), password);
        QTest::keyClicks(window->verifyField(), verification);
        if (uncheck)
            window->TbNotuttiClick();
        window->TbCifClick();
        QCOMPARE(rig.shown(), QStringList{message});
        QCOMPARE(filesIn(rig.data), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(readFile(a), QByteArray("uno"));
        QCOMPARE(window->rowCount(), 2);
        QCOMPARE(window->rowChecked(0), !uncheck);
        QVERIFY(rig.temporary.isEmpty());
        QVERIFY(!window->busy());
    }

    // Closing the window, drops and list commands are refused while a run goes on; the run ends as usual.
    void closeDuringRun()
    {
        Rig rig;
        const QString big = rig.data + QStringLiteral("/grande.bin");
        const QByteArray bytes = pattern(8 * 1024 * 1024, 9);
        QVERIFY(writeFile(big, bytes));
        auto window = rig.open();
        listAndType(rig, *window, {big}, QStringLiteral("abcde"));
        QCOMPARE(window->rowText(0, 5), QStringLiteral("No"));
        bool fired = false;
        bool busyAtClose = false;
        bool visibleAfterClose = false;
        const QString other = rig.data + QStringLiteral("/altro.txt");
        QVERIFY(writeFile(other, "x"));
        int rowsAfterDrop = -1;
        QTimer::singleShot(0, window.get(), [&] {
            fired = true;
            busyAtClose = window->busy();
            window->close();
            visibleAfterClose = window->isVisible();
            window->AddDroppedNames({other});
            rig.chosen = {other};
            window->TbcfileClick();
            rowsAfterDrop = window->rowCount();
        });
        tool(window.get(), "Tbcif")->click();
        QVERIFY(fired);
        QVERIFY(busyAtClose);
        QVERIFY(visibleAfterClose);
        QCOMPARE(rowsAfterDrop, 1);
        QCOMPARE(rig.chooseCalls, 1);
        QVERIFY(window->isVisible());
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QCOMPARE(encryptedIn(rig.data), QStringList{"grande.bin.Criptato"});
    }

    // ---------------------------------------------------------------------------------------------
    // Options

    // After hiding: lines 21 and 22 as chosen; after the first encryption run, lines 39 and 41, with
    // the file type registered once and never again.
    void optionsAfterHide()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.txt");
        QVERIFY(writeFile(a, "uno"));
        QVERIFY(writeFile(b, "due"));
        auto window = rig.open();
        child<QComboBox>(window.get(), "CbAlg")->setCurrentIndex(1);
        child<QCheckBox>(window.get(), "Cb1")->click();
        listAndType(rig, *window, {a}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.registrations, 1);
        listAndType(rig, *window, {b}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted}));
        QCOMPARE(rig.registrations, 1);
        window->hide();
        QCOMPARE(rig.optionLine(21), QByteArray("TarvoCifraEncryptDecryptAlgorithm = 1"));
        QCOMPARE(rig.optionLine(22), QByteArray("TarvoCifraNivloAlgorithmActive = False"));
        QCOMPARE(rig.optionLine(39), QByteArray("TarvoopziExstensionShellDouble1 = True"));
        QCOMPARE(rig.optionLine(41), QByteArray("TarvoExstensionShellpopupmenu1 = True"));

        // Shown again, the window reads line 41 and registers no more.
        const QString c = rig.data + QStringLiteral("/c.txt");
        QVERIFY(writeFile(c, "tre"));
        window->show();
        listAndType(rig, *window, {c}, QStringLiteral("abcde"));
        window->hide();
        window->show();
        QCOMPARE(window->rowCount(), 0);
        QCOMPARE(window->passwordField()->Length(), 0);
        QCOMPARE(window->verifyField()->Length(), 0);
        QCOMPARE(child<QComboBox>(window.get(), "CbAlg")->currentIndex(), 1);
        QVERIFY(!child<QCheckBox>(window.get(), "Cb1")->isChecked());
        listAndType(rig, *window, {c}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown().size(), 3);
        QCOMPARE(rig.registrations, 1);
    }

    // The cipher choice lists the three ciphers, spelled as the window shows them.
    void cipherChoice()
    {
        Rig rig;
        auto window = rig.open();
        auto* ciphers = child<QComboBox>(window.get(), "CbAlg");
        QStringList items;
        for (int i = 0; i < ciphers->count(); ++i)
            items.append(ciphers->itemText(i));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.value(0), QStringLiteral("AES Rijndael 128 Bit Block Cipher using 256 Bit Key"));
        QCOMPARE(items.value(1), QStringLiteral("Twofish 128 Bit Block Cipher using 256 Bit Key"));
        // The file key is 256 bits whichever cipher uses it; the item keeps the rest of its text.
        QCOMPARE(items.value(2), QStringLiteral("Blowfsh 64 Bit Block Cipher using 256 Bit Key"));
    }

    // Hiding without a run leaves lines 39 and 41 as they were.
    void optionsWithoutRun()
    {
        Rig rig;
        auto window = rig.open();
        window->hide();
        QCOMPARE(rig.optionLine(21), QByteArray("TarvoCifraEncryptDecryptAlgorithm = 0"));
        QCOMPARE(rig.optionLine(22), QByteArray("TarvoCifraNivloAlgorithmActive = True"));
        QCOMPARE(rig.optionLine(39), QByteArray("TarvoopziExstensionShellDouble1 = False"));
        QCOMPARE(rig.optionLine(41), QByteArray("TarvoExstensionShellpopupmenu1 = False"));
        QCOMPARE(rig.registrations, 0);
    }

    // The compression level of line 23: 0 to 3 name it, any other value leaves the text as it was.
    void compressionLevel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "0"
                           << " Massimo";
        QTest::newRow("1") << "1"
                           << " Veloce";
        QTest::newRow("2") << "2"
                           << " Normale";
        QTest::newRow("3") << "3"
                           << " Nessuno";
        QTest::newRow("7") << "7"
                           << " Normale";
        QTest::newRow("-1") << "-1"
                            << " Normale";
    }
    void compressionLevel()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        Rig rig;
        QVERIFY(rig.setOption(23, QStringLiteral("TarvoCompressionLevelAlgorithm = 2")));
        auto window = rig.open();
        auto* level = child<QLabel>(window.get(), "Lab_level");
        QCOMPARE(level->text(), QStringLiteral(" Normale"));
        window->hide();
        QVERIFY(rig.setOption(23, QStringLiteral("TarvoCompressionLevelAlgorithm = ") + value));
        window->show();
        QCOMPARE(level->text(), text);
    }

    // Line 45 other than "True" disables the masked-mode box and turns masking off, whatever line 22 says.
    void nivloControl_data()
    {
        QTest::addColumn<QString>("line45");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("True") << "TarvoNivloAlgorithmControl = True" << true;
        QTest::newRow("False") << "TarvoNivloAlgorithmControl = False" << false;
        QTest::newRow("true") << "TarvoNivloAlgorithmControl = true" << false;
    }
    void nivloControl()
    {
        QFETCH(QString, line45);
        QFETCH(bool, allowed);
        Rig rig;
        QVERIFY(rig.setOption(45, line45));
        auto window = rig.open();
        auto* cb1 = child<QCheckBox>(window.get(), "Cb1");
        QCOMPARE(cb1->isEnabled(), allowed);
        QCOMPARE(cb1->isChecked(), allowed);
        QCOMPARE(window->passwordField()->IsMasked(), allowed);
        QCOMPARE(window->verifyField()->IsMasked(), allowed);
    }

    // Line 92 "False": runs add nothing to the temporary password list.
    void temporaryListOff()
    {
        Rig rig;
        QVERIFY(rig.setOption(92, QStringLiteral("TarvoFilePasswordListTemporary = False")));
        const QString a = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(a, "uno"));
        auto window = rig.open();
        listAndType(rig, *window, {a}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QVERIFY(rig.temporary.isEmpty());
    }

    // ---------------------------------------------------------------------------------------------
    // Folder markers

    // After an encryption run of files added by dialog, a folder that then holds only encrypted files
    // gets the marker; a folder that keeps a plain file gets none.
    void folderMarkers()
    {
        Rig rig;
        rig.iconFile = rig.program + QStringLiteral("/Cifra.ico");
        QVERIFY(writeFile(rig.iconFile, "ico"));
        const QString full = rig.data + QStringLiteral("/tutti");
        const QString mixed = rig.data + QStringLiteral("/misti");
        const QStringList files{full + QStringLiteral("/a.txt"), full + QStringLiteral("/b.txt"),
                                mixed + QStringLiteral("/c.txt")};
        for (const QString& file : files)
            QVERIFY(writeFile(file, "x"));
        QVERIFY(writeFile(mixed + QStringLiteral("/resta.txt"), "x"));
        auto window = rig.open();
        listAndType(rig, *window, files, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});

        int setOnFull = 0;
        for (const auto& [program, arguments] : rig.runs) {
            QCOMPARE(QFileInfo(program).fileName(), QStringLiteral("gio"));
            QVERIFY2(!arguments.contains(mixed), qPrintable(arguments.join(QLatin1Char(' '))));
            if (arguments.value(0) == QLatin1String("set") && arguments.value(1) == full &&
                arguments.value(2) == QLatin1String("metadata::custom-icon"))
                ++setOnFull;
        }
        QCOMPARE(setOnFull, 1);
    }
};

QTEST_MAIN(TestCifrafile)
#include "TestCifrafile.moc"
