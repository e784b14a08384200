/*
 * Gives the window tests a private folder tree and a FileEncryptionHost whose hooks answer from,
 * or write into, the Rig's fields instead of opening dialogs or starting programs. A test fills in
 * the answers (chosen, pickFolder, handOff), opens the window, acts on it and then reads back
 * files, message texts and recorded calls. The hooks point at the Rig, so it has to outlive the
 * windows made from it. The free functions make and read files, find widgets by object name and
 * wait for scans.
 */
#pragma once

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

namespace tarvonel::testing {

inline const QString kNothingSelected = QStringLiteral("Attenzione: non vi sono elementi in selezione!");
inline const QString kEncrypted = QString::fromUtf8("La selezione è stata sottoposta al processo di cifratura!");
inline const QString kDecrypted = QString::fromUtf8("La selezione è stata sottoposta al processo di decifrazione");
inline const QString kPasswordMismatch = QStringLiteral("Attenzione: la password non corrisponde!");
inline const QString kEnterFilePassword =
    QStringLiteral("Attenzione: inserire adesso la password per i file in esame!");
inline const QString kConfirmationMismatch = QStringLiteral("Attenzione: la password di verifica non corrisponde");
inline const QString kPasswordRequired = QString::fromUtf8("Attenzione: è necessario digitare la password!");

// Makes missing parent folders first and replaces a file already there. True means that write()
// took the whole array, so an empty array succeeds with 0 == 0.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of the given size; its content does not matter to the list, so a sparse one will do.
inline bool sizedFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A missing file and an empty one both give an empty array, so a comparison with non-empty bytes
// also proves that the file exists.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray pattern(std::size_t size, unsigned seed)
{
    return QByteArray::fromStdString(test::patternBytes(size, seed));
}

// The names of a folder's files, sorted.
inline QStringList filesIn(const QString& folder)
{
    // Hidden has to be asked for, since QDir leaves dot-files out otherwise. Subfolders are not
    // entered.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets a file's modification time to the given local time, with the C library alone.
inline bool setModified(const QString& path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // The C library counts years from 1900 and months from 0: 5 January 2027 goes in as 127, 0, 5.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime() work out whether daylight saving applies; a fixed 0 would move summer times
    // by an hour.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    // Access and modification time are both set, to a whole second.
    const timespec times[2] = {{when, 0}, {when, 0}};
    return when != -1 && ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// QDir matches name filters without regard to case unless told otherwise, and looks at this one
// folder: a case with files in two folders has to ask twice.
inline QStringList encryptedIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.Criptato")}, QDir::Files, QDir::Name);
}

// The rows of a case run in both list modes, masked and plain.
inline void addModeAndMaskRows()
{
    // The values below follow this column order: "encrypt, masked" is decrypt false, masked true.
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
    // Members are built in the order written, and that order matters: base needs tmp, program
    // needs base, options needs program, messages needs the three before it. They go in reverse,
    // so the folder is removed last.
    QTemporaryDir tmp;
    // The canonical path has no links in it, so paths built from it can be compared as text with
    // those the window shows.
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
    // Stands for the command line's names. It must be filled before the window is shown, and the
    // window empties this same list.
    QStringList handOff;

    QStringList chosen; // what the open dialog gives
    int chooseCalls = 0;
    // Empty stands for pressing "&Ok" with no folder selected.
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
        // The folder comes before ensureExists(), because the options object works in it and
        // optionLine() reads Tarvonel.ini from there.
        QDir().mkpath(program);
        QDir().mkpath(data);
        (void)options.ensureExists();
    }

    // The lambdas capture this and read the fields when called, so a test may still change an
    // answer such as chosen after the window is open.
    FileEncryptionHost host()
    {
        FileEncryptionHost h{program, options, language, messages, handOff};
        h.words = [](int, int) { return std::vector<std::string>{"ape", "arco", "casa", "dado"}; };
        h.showPasswordStrength = [](StrengthBar& bar, std::string_view password, int) {
            // Eight bits are counted for each byte: "abcde" gives "40 Bit Key ", with the blank at
            // the end.
            bar.setCaption(QStringLiteral("%1 Bit Key ").arg(8 * password.size()));
        };
        h.addTemporaryPassword = [this](const QString& path, const SecureString& password) {
            // Keeps a plain copy, which a test can still compare once the window has let go of its
            // own.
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
            // Counted apart from the answer, so a dialog that gave no files can be told from one
            // that was not opened.
            ++chooseCalls;
            return chosen;
        };
        h.KeyFileSaveDialog = [this](QWidget*) {
            ++keyFileDialogs;
            return KeyFilePathDialog([this] { return keyFilePath; });
        };
        h.KeyFileOpenDialog = [this](QWidget*) {
            ++keyFileDialogs;
            return KeyFilePathDialog([this] { return keyFilePath; });
        };
        h.showFolderPicker = [this](TFrmShell& picker) {
            picker.show();
            // The folder is selected before "&Ok" is pressed, and all of it happens inside the
            // hook call, with no user or event loop needed.
            picker.SelectFolder(pickFolder);
            picker.SbOkClick();
        };
        h.openFolder = [this](const QString& folder) { openedFolders.append(folder); };
        h.showProperties = [this](const QString& path) { properties.append(path); };
        return h;
    }

    // Sets options line n before the window is shown.
    bool setOption(int n, const QString& text)
    {
        // Stops at the first step that fails, so nothing is saved after a failed load or a line
        // that was not replaced.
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
        // Lines count from 0. The line must hold at least one character, as chopped(1) takes off
        // the last one, the carriage return of a CRLF ending.
        return readFile(program + QStringLiteral("/Tarvonel.ini")).split('\n').value(n).chopped(1);
    }

    // Texts in the order shown; comparing the whole list also proves that no further box came up.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts.append(box.text);
        return texts;
    }

    // The window is already shown on return, so a spy made afterwards misses what show() sends.
    // Cases that hand over a folder to scan build the window themselves.
    std::unique_ptr<TFrmCifrafile> open()
    {
        auto window = std::make_unique<TFrmCifrafile>(host());
        window->show();
        return window;
    }
};

// Searches all levels below the window and gives null unless both type and object name fit.
template <class T> T* child(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

inline QToolButton* tool(const QWidget* window, const char* name)
{
    return child<QToolButton>(window, name);
}

// The count is looked at first because wait() reports only signals that arrive after it is called;
// a scan already finished would otherwise cost ten seconds and fail.
inline bool waitForScan(QSignalSpy& spy)
{
    return spy.count() > 0 || spy.wait(10000);
}

// Column 0 carries the check box, 1 the name, 2 the full path, 3 the size, 4 the date and 5 the
// compression flag.
inline QStringList rowNames(const TFrmCifrafile& window)
{
    QStringList names;
    for (int i = 0; i < window.RowCount(); ++i)
        names.append(window.RowText(i, 1));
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
    // Initialised before the constructor's body runs, so it holds the old default and not the new
    // one.
    QLocale m_saved = QLocale();
};

// Lists the files by the plain-file dialog and types the password into both fields.
inline void listAndType(Rig& rig, TFrmCifrafile& window, const QStringList& files, const QString& password,
                        bool decrypt = false)
{
    // Has to be set before the click, since the dialog hook answers at once.
    rig.chosen = files;
    if (decrypt)
        window.TbdefileClick();
    else
        window.TbcfileClick();
    QTest::keyClicks(window.PasswordField(), password);
    QTest::keyClicks(window.VerifyField(), password);
}

} // namespace tarvonel::testing
