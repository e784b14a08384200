/*
 * Runs the language window against a fake host that logs the requests made to it in one list, so
 * that their order can be compared as well as their presence. Before each test init() sets up a
 * new host and a temporary folder of pack files. The window asks for the option when it is shown,
 * not when it is built, so a test must adjust m_host before show(). Tests of a button clear the
 * log after show(), which leaves only what the click caused.
 */
#include "shell/Language.h"

#include "appdata/LanguageFakes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;

namespace {

// The plain getters language() and programDir() leave no trace in calls, so the expected lists do
// not depend on how often the window uses them.
class FakeHost : public LanguageWindowHost
{
public:
    const LanguageTable& language() const override { return table; }
    QString programDir() const override { return folder; }
    void writeOptionsFile() override { calls.append(QStringLiteral("write")); }
    // Falls back to the caller's default when a test has not put the key into options.
    QString readOption(const QString& key, const QString& defaultValue) override
    {
        calls.append(QStringLiteral("read ") + key);
        return options.value(key, defaultValue);
    }
    // The attempt is logged even when saveSucceeds makes it fail. The options stay as they were,
    // so a later read would still give the old name.
    bool saveLanguageOption(const QString& name) override
    {
        calls.append(QStringLiteral("save ") + name);
        return saveSucceeds;
    }
    void applyLanguage() override { calls.append(QStringLiteral("apply")); }
    void refreshMainStatus() override { calls.append(QStringLiteral("status")); }
    void beginModalDialog() override { calls.append(QStringLiteral("begin")); }
    void endModalDialog() override { calls.append(QStringLiteral("end")); }
    void showHelp(int context) override { calls.append(QStringLiteral("help %1").arg(context)); }

    LanguageTable table;
    QString folder;
    QHash<QString, QString> options;
    bool saveSucceeds = true;
    QStringList calls;
};

// Texts of one column from top to bottom, in the order displayed. Each row must have an item in
// that column.
QStringList rows(const QTableWidget* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts.append(list->item(row, column)->text());
    return texts;
}

} // namespace

class TestLanguageWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listsLoadablePacks();
    void findsPacksWithoutRegardToCase();
    void showWritesReadsThenBegins();
    void texts_data();
    void texts();
    void okSavesAppliesAndCloses();
    void closeChangesNothing();
    void failedSaveKeepsWindowOpen();
    void help();

private:
    // Held by pointer so that init() can replace it; the old QTemporaryDir removes its folder when
    // it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A member, so it outlives the window that each test creates as a local variable.
    FakeHost m_host;
    QTableWidget* list(TFrmLanguage& window) { return window.findChild<QTableWidget*>(QStringLiteral("Lw1")); }
    // The name must be an object name used in the window, since the callers use the result without
    // a null check.
    QPushButton* button(TFrmLanguage& window, const char* name)
    {
        return window.findChild<QPushButton*>(QLatin1String(name));
    }
};

// QTest calls this before each test function and again before each data row, so changes to m_host
// in one test do not reach the next.
void TestLanguageWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_host = FakeHost();
    m_host.folder = m_dir->path();
    m_host.options.insert(QStringLiteral("TarvoLanguagePack"), QStringLiteral("English"));
    // The first three are listed ("*.pkg" in any case); the others cannot be written back into the
    // options file, are no pack or are no file.
    for (const QString& name :
         {QStringLiteral("English.pkg"), QStringLiteral("Italiano.pkg"), QStringLiteral("SHOUT.PKG"),
          QStringLiteral("up..down.pkg"), QStringLiteral("two\nlines.pkg"), QString::fromUtf8("Ελληνικά.pkg"),
          QStringLiteral("notes.txt")}) {
        // Created empty, because the expected lists depend on the names alone.
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Matches "*.pkg" but is a directory, so it must not be listed.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Folder.pkg")));
}

void TestLanguageWindow::listsLoadablePacks()
{
    TFrmLanguage window(m_host);
    window.show();
    QTableWidget* lw1 = list(window);

    const QStringList captions = rows(lw1, 0);
    // Row 0 is a fixed Italian entry that stands apart from the files. With Italiano.pkg in the
    // folder the caption "Italiano" therefore appears twice, and three files make four rows.
    QCOMPARE(captions.first(), QStringLiteral("Italiano"));
    QStringList files = captions.mid(1);
    // Sorted so that the test does not depend on the order in which the files are listed.
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("English"), QStringLiteral("Italiano"), QStringLiteral("SHOUT")}));
    QCOMPARE(window.PackFileNames().size(), 4);

    // The option set in init() names English, so that row alone must read "Attivo" and be selected
    // at the start.
    const int english = int(captions.indexOf(QStringLiteral("English")));
    for (int row = 0; row < lw1->rowCount(); ++row)
        QCOMPARE(lw1->item(row, 1)->text(), row == english ? QStringLiteral("Attivo") : QStringLiteral("Inattivo"));
    QCOMPARE(lw1->selectedItems().first()->row(), english);
    QCOMPARE(window.ChosenName(), QStringLiteral("English"));
}

void TestLanguageWindow::findsPacksWithoutRegardToCase()
{
    m_host.folder = QStringLiteral(TARVONEL_TEST_DATA "/lang/pack-case");
    m_host.options.insert(QStringLiteral("TarvoLanguagePack"), QStringLiteral("B"));
    TFrmLanguage window(m_host);
    window.show();

    QStringList files = window.PackFileNames();
    QCOMPARE(files.takeFirst(), QStringLiteral("Italiano.pkg"));
    files.sort();
    // sort() compares character codes, so the capital B comes before the small a. The captions
    // below follow the same order; they lose the extension in either case but keep the case of the
    // name.
    QCOMPARE(files, (QStringList{QStringLiteral("B.PKG"), QStringLiteral("a.pkg")}));
    QStringList captions = rows(list(window), 0).mid(1);
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("B"), QStringLiteral("a")}));
    QCOMPARE(list(window)->selectedItems().first()->text(), QStringLiteral("B"));
}

void TestLanguageWindow::showWritesReadsThenBegins()
{
    TFrmLanguage window(m_host);
    // Building the window logs nothing; the three calls below come from show(), with the write
    // ahead of the read.
    QVERIFY(m_host.calls.isEmpty());
    window.show();
    QCOMPARE(m_host.calls, (QStringList{"write", "read TarvoLanguagePack", "begin"}));
}

void TestLanguageWindow::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    // The entries stand in the order of the list "shown" in texts(). The last is the state in row
    // 0, "Inattivo" because the option names English, whatever language the texts are in.
    QTest::newRow("Italian") << "Italiano"
                             << QStringList{"Seleziona lingua...",
                                            "&Chiudi",
                                            "&Aiuto",
                                            "&Ok",
                                            "Chiudi",
                                            "Accetta impostazioni",
                                            "Visualizza Tarvonel Guida in linea aiuto contestuale",
                                            "Selezione della lingua",
                                            "Selezionare la lingua in dotazione al programma",
                                            "LINGUA",
                                            "IMPOSTAZIONE",
                                            "Inattivo"};
    // The fourth entry remains "&Ok" here: that caption is the same with the pack as without it.
    QTest::newRow("pack") << "Relabel" << QStringList{"L447 è...", "L231 è", "L232 è", "&Ok",    "L233 è", "L234 è",
                                                      "L235 è",    "L448 è", "L449 è", "L450 è", "L451 è", "L453 è"};
}

void TestLanguageWindow::texts()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, language);
    QFETCH(QStringList, expected);

    // load() is given only a folder, so the name is set before it. The second setName() then
    // selects the language under test; in the Italian row the window must show Italian although a
    // pack has been loaded.
    m_host.table.setName(QStringLiteral("Relabel"));
    m_host.table.load(testing::languageFixtureDir());
    m_host.table.setName(language);
    TFrmLanguage window(m_host);
    window.show();
    QTableWidget* lw1 = list(window);

    const QStringList shown{window.windowTitle(),
                            button(window, "SbClose")->text(),
                            button(window, "SbHelp")->text(),
                            button(window, "SbOk")->text(),
                            button(window, "SbClose")->toolTip(),
                            button(window, "SbOk")->toolTip(),
                            button(window, "SbHelp")->statusTip(),
                            window.findChild<QLabel*>(QStringLiteral("Label20"))->text(),
                            window.findChild<QLabel*>(QStringLiteral("Label21"))->text(),
                            lw1->horizontalHeaderItem(0)->text(),
                            lw1->horizontalHeaderItem(1)->text(),
                            lw1->item(0, 1)->text()};
    QCOMPARE(shown, expected);
}

void TestLanguageWindow::okSavesAppliesAndCloses()
{
    TFrmLanguage window(m_host);
    window.show();
    // Moves the selection from English to the fixed Italian entry, so "save Italiano" below proves
    // that the chosen row is saved and not the active one.
    list(window)->selectRow(0);
    m_host.calls.clear();

    button(window, "SbOk")->click();
    // Saving comes first because the rest depends on its success; "end" answers the "begin" logged
    // by show().
    QCOMPARE(m_host.calls, (QStringList{"save Italiano", "apply", "status", "end"}));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
}

void TestLanguageWindow::closeChangesNothing()
{
    TFrmLanguage window(m_host);
    window.show();
    // A changed selection makes the check stricter: closing must drop it without a save or an
    // apply.
    list(window)->selectRow(0);
    m_host.calls.clear();

    button(window, "SbClose")->click();
    QCOMPARE(m_host.calls, QStringList{"end"});
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void TestLanguageWindow::failedSaveKeepsWindowOpen()
{
    m_host.saveSucceeds = false;
    TFrmLanguage window(m_host);
    window.show();
    m_host.calls.clear();

    button(window, "SbOk")->click();
    // No row was picked, so the preselected English is saved. After the failure neither "apply"
    // nor "status" nor "end" may follow, as the dialog is still open.
    QCOMPARE(m_host.calls, QStringList{"save English"});
    QVERIFY(window.isVisible());
    // Closing by reject() still logs "end", so begin and end stay paired after a failed save.
    window.reject();
    QCOMPARE(m_host.calls.last(), QStringLiteral("end"));
}

void TestLanguageWindow::help()
{
    TFrmLanguage window(m_host);
    window.show();
    button(window, "SbHelp")->click();
    QCOMPARE(m_host.calls.last(), QStringLiteral("help 48"));
}

QTEST_MAIN(TestLanguageWindow)
#include "TestLanguageWindow.moc"
