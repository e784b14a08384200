#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "files/FileProperties.h"
#include "files/ShellHelpers.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

using namespace tarvonel;

class TestFileProperties : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_file;
    // Left as constructed; the tests expect Italian texts from it, such as the window title. Being
    // a member, it outlives the dialogs that are given it.
    LanguageTable m_language;

private slots:
    // A 12-byte file with mode 0640, last read on 2001-02-03 04:05:06 UTC and written on
    // 2010-11-12 13:14:15 UTC; the dates are shown in UTC here.
    void initTestCase()
    {
        // Has to come before tzset, which reads it. In another zone the expected hours would
        // shift, for example 04:05:06 to 05:05:06 one hour east.
        qputenv("TZ", "UTC");
        tzset();
        icons::ensureIconTheme();
        QVERIFY(m_tmp.isValid());
        m_file = m_tmp.path() + QStringLiteral("/Relazione annuale.txt");
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("hello world\n"), 12);
        // Writes the buffered bytes out now; done after utime, that write would set the
        // modification time to the present.
        file.close();
        // Set explicitly, because the mode of a new file depends on the umask of whoever runs the
        // tests.
        QCOMPARE(::chmod(QFile::encodeName(m_file).constData(), 0640), 0);
        const struct utimbuf times
        {
            // Access time first, then modification time, in seconds since 1970 UTC.
            981173106, 1289567655
        };
        // A later read of the contents may move the access time again, so the very next test is
        // the one that checks it.
        QCOMPARE(::utime(QFile::encodeName(m_file).constData(), &times), 0);
    }

    void showsValues()
    {
        TFrmProperties dialog(m_file, m_language);
        QCOMPARE(dialog.shown("Lab_nome"), QStringLiteral("Relazione annuale.txt"));
        QCOMPARE(dialog.shown("Lab_cartella"), m_tmp.path());
        QCOMPARE(dialog.shown("Lab_size"), QStringLiteral("12 byte"));
        // Day before month: this is 3 February.
        QCOMPARE(dialog.shown("Lab_accesso"), QStringLiteral("03/02/2001 04:05:06"));
        QCOMPARE(dialog.shown("Lab_modifica"), QStringLiteral("12/11/2010 13:14:15"));
        // State and type only have to be filled in, so their wording is left open here.
        QVERIFY(!dialog.shown("Lab_stato").isEmpty());
        QVERIFY(!dialog.shown("Lab_tipo").isEmpty());
        QCOMPARE(dialog.shown("Lab_permessi"), QStringLiteral("rw-r-----"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Caratteristiche file"));
    }

    // A link shows itself, not the file it leads to; a missing file shows its name and nothing else.
    void linkAndMissing()
    {
        const QString link = m_tmp.path() + QStringLiteral("/link");
        QVERIFY(QFile::link(m_file, link));
        TFrmProperties linked(link, m_language);
        QCOMPARE(linked.shown("Lab_tipo"), QStringLiteral("Collegamento simbolico"));
        // The size of a symbolic link is the length in bytes of the path it stores, hence the
        // encoded name and not the 12 bytes of the file.
        QCOMPARE(linked.shown("Lab_size"), QStringLiteral("%1 byte").arg(QFile::encodeName(m_file).size()));

        TFrmProperties missing(m_tmp.path() + QStringLiteral("/gone.txt"), m_language);
        QCOMPARE(missing.shown("Lab_nome"), QStringLiteral("gone.txt"));
        QCOMPARE(missing.shown("Lab_size"), QString());
        QCOMPARE(missing.shown("Lab_permessi"), QString());
    }

    // The shell helper opens the dialog modally over its parent and returns once it is closed.
    void showFileProperties()
    {
        QWidget parent;
        QString shownName;
        // Registered first, because ShowFileProperties blocks until its dialog closes and nothing
        // after it would run in time.
        test::whenModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<TFrmProperties*>(modal))
                shownName = dialog->shown("Lab_nome");
            // Closes whatever modal window came up, even one of another type. The call then still
            // returns, and the empty shownName fails the comparison instead of hanging the run.
            modal->close();
        });
        ShowFileProperties(m_file, m_language, &parent);
        QCOMPARE(shownName, QStringLiteral("Relazione annuale.txt"));
    }

    // A drop gives its local files in order and leaves out everything else.
    void droppedFiles()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                      QUrl(QStringLiteral("https://example.org/x")), QUrl::fromLocalFile(m_file),
                      QUrl(QStringLiteral("sftp://host/home/c.txt"))});
        const TDropFiles drop(&data);
        QCOMPARE(drop.GetCount(), 2);
        QCOMPARE(drop.GetFileName(0), QStringLiteral("/tmp/a b.txt"));
        // Third in the drop but second in the list: skipped entries leave no gaps in the
        // numbering.
        QCOMPARE(drop.GetFileName(1), m_file);
        // An index past the end gives an empty string.
        QCOMPARE(drop.GetFileName(2), QString());

        // Plain text that looks like a path is not taken for a file; only URLs count.
        QMimeData text;
        text.setText(QStringLiteral("/etc/passwd"));
        QCOMPARE(TDropFiles(&text).GetCount(), 0);
        QCOMPARE(TDropFiles(nullptr).GetCount(), 0);
    }

    void fileIcon() { QVERIFY(!SmallFileIcon(m_file).isNull()); }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop font") << 1.0 << "file-properties.png";
        QTest::newRow("larger font") << 1.25 << "file-properties-large-font.png";
    }
    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, file);
        // Declared before the dialog, so the scaled font is in force while its widgets are built.
        const test::ScaledApplicationFont font(scale);
        TFrmProperties dialog(m_file, m_language);
        dialog.show();
        // The picture and the layout check need a window that is really on screen, with its final
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(test::saveScreenshot(&dialog, file));
        const QStringList faults = test::LayoutCheck().faults(&dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestFileProperties)
#include "TestFileProperties.moc"
