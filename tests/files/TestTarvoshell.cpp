#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "files/Tarvoshell.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <unistd.h>

using namespace tarvonel;

namespace {

// Compares each name with the one before it, ignoring case, so "Bin" may precede "etc". Equal
// names pass, as only a greater predecessor fails.
bool sortedUnderRoot(const QTreeView* tree)
{
    // While the model is still empty this index is invalid and no rows are counted, so the answer
    // is false.
    const QModelIndex root = tree->model()->index(0, 0);
    const int rows = tree->model()->rowCount(root);
    for (int row = 1; row < rows; ++row) {
        if (tree->model()
                ->index(row - 1, 0, root)
                .data()
                .toString()
                .compare(tree->model()->index(row, 0, root).data().toString(), Qt::CaseInsensitive) > 0)
            return false;
    }
    // With fewer than two rows no pair was compared, which would otherwise look sorted before the
    // folders have arrived.
    return rows > 1;
}

} // namespace

class TestTarvoshell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_base;
    QString m_program;
    LanguageTable m_language;

private slots:
    void initTestCase()
    {
        icons::ensureIconTheme();
        QVERIFY(m_tmp.isValid());
        // Resolves links in the temporary path itself, so that usr-link is the only link in the
        // paths built from it.
        m_base = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_program = m_base + QStringLiteral("/Tarvonel");
        // mkpath() creates missing parents too, so this one call makes the program folder as well.
        QVERIFY(QDir().mkpath(m_program + QStringLiteral("/Temp")));
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/Documenti")));
        // The link's own path lies below m_base, where a plain folder is accepted; its row can be
        // refused only by looking at the target. symlink() returns 0 on success.
        QCOMPARE(::symlink("/usr", QFile::encodeName(m_base + QStringLiteral("/usr-link")).constData()), 0);
    }

    // It opens on the home folder, not on the program folder.
    void startsInHome()
    {
        TFrmShell picker(m_program, m_language);
        QCOMPARE(picker.SelectedFolder(), QDir::homePath());
        picker.SelectFolder(m_base);
        picker.show();
        QCOMPARE(picker.SelectedFolder(), QDir::homePath());
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("Label2"))->toolTip(), QDir::homePath());
    }

    // "&Ok" first empties the caller's list tools; then, on a refused folder, it hands nothing over and
    // keeps the picker open; on any other folder the caller gets the folder and the picker closes.
    void okOnFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("/") << "/" << false;
        QTest::newRow("/usr") << "/usr" << false;
        QTest::newRow("/etc") << "/etc" << false;
        QTest::newRow("program folder") << "@Tarvonel" << false;
        QTest::newRow("below the program folder") << "@Tarvonel/Temp" << false;
        QTest::newRow("link to /usr") << "@usr-link" << false;
        QTest::newRow("a plain folder") << "@Documenti" << true;
        QTest::newRow("the folder holding the program folder") << "@" << true;
    }
    void okOnFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, accepted);
        if (folder.startsWith(QLatin1Char('@')))
            folder = QDir::cleanPath(m_base + QLatin1Char('/') + folder.mid(1));
        TFrmShell picker(m_program, m_language);
        QStringList handed;
        QStringList steps;
        picker.SetListToolsClearer([&] { steps.append(QStringLiteral("clear")); });
        picker.SetFolderHandler([&](const QString& chosen) {
            handed.append(chosen);
            steps.append(QStringLiteral("scan"));
        });
        picker.show();
        picker.SelectFolder(folder);
        QCOMPARE(picker.SelectedFolder(), folder);
        picker.SbOkClick();
        QCOMPARE(handed, accepted ? QStringList{folder} : QStringList{});
        QCOMPARE(steps, accepted ? (QStringList{"clear", "scan"}) : QStringList{"clear"});
        QCOMPARE(picker.ChosenFolder(), accepted ? folder : QString());
        QCOMPARE(picker.isVisible(), !accepted);
        QCOMPARE(picker.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // With no folder selected "&Ok" empties the list tools and closes the picker with nothing handed
    // over, for either caller.
    void okWithoutFolder_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("file encryption") << "a";
        QTest::newRow("address book") << "b";
    }
    void okWithoutFolder()
    {
        QFETCH(QString, form);
        TFrmShell picker(m_program, m_language);
        picker.Lab_form = form;
        int cleared = 0;
        QStringList handed;
        picker.SetListToolsClearer([&] { ++cleared; });
        picker.SetFolderHandler([&](const QString& chosen) { handed.append(chosen); });
        picker.show();
        picker.SelectFolder(QString());
        QCOMPARE(picker.SelectedFolder(), QString());
        picker.SbOkClick();
        QCOMPARE(cleared, 1);
        QVERIFY(handed.isEmpty());
        QCOMPARE(picker.ChosenFolder(), QString());
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Rejected));
    }

    // Enter in the tree is "&Ok"; "&Chiudi" hands nothing over.
    void enterAndClose()
    {
        const QString folder = m_base + QStringLiteral("/Documenti");
        TFrmShell picker(m_program, m_language);
        QStringList handed;
        picker.SetFolderHandler([&](const QString& chosen) { handed.append(chosen); });
        picker.show();
        picker.SelectFolder(folder);
        QTest::keyClick(picker.findChild<QTreeView*>(QStringLiteral("ShellTreeView1")), Qt::Key_Return);
        QCOMPARE(handed, QStringList{folder});
        QVERIFY(!picker.isVisible());

        handed.clear();
        picker.show();
        picker.SelectFolder(folder);
        picker.findChild<QPushButton*>(QStringLiteral("SbClose"))->click();
        QVERIFY(handed.isEmpty());
        QVERIFY(!picker.isVisible());
    }

    // The prompt, buttons and tree fit at the desktop font and at 1.25 times its size.
    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop font") << 1.0 << "folder-picker.png";
        QTest::newRow("larger font") << 1.25 << "folder-picker-large-font.png";
    }
    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, file);
        const test::ScaledApplicationFont font(scale);
        TFrmShell picker(m_program, m_language);
        picker.SetPrompt(QStringLiteral("Selezionare la cartella da decifrare:"));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The model sorts the folders it gathers a moment later; the picture is better taken after.
        auto* tree = picker.findChild<QTreeView*>(QStringLiteral("ShellTreeView1"));
        (void)QTest::qWaitFor([tree] { return sortedUnderRoot(tree); }, 5000);
        QVERIFY(test::saveScreenshot(&picker, file));
        const QStringList faults = test::LayoutCheck().faults(&picker);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Widgets need a QApplication, which this main provides.
QTEST_MAIN(TestTarvoshell)
#include "TestTarvoshell.moc"
