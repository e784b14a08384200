#include "files/FolderMarker.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

using namespace tarvonel;

namespace {

const QString kIcon = QStringLiteral("/opt/Tarvonel/Cifra.ico");
// The same path as a URI; it holds nothing that needs escaping, so the two differ only in the
// scheme.
const QString kIconUri = QStringLiteral("file:///opt/Tarvonel/Cifra.ico");

// A gio that records what it is asked and answers "info" with a scripted report.
struct FakeGio
{
    QList<QStringList> runs;  // program, then arguments
    QList<QStringList> reads; // likewise
    // Returned for each run; zero means success.
    int exitCode = 0;
    // No value means that gio gave no answer, which differs from a report without an icon line.
    std::optional<QByteArray> report;

    // The callback keeps a pointer to this object, so the fake must outlive the marker; the tests
    // declare it first for that reason. A change to exitCode also reaches a marker that already
    // exists.
    desktop::ProcessRunner runner()
    {
        return [this](const QString& program, const QStringList& arguments) {
            // Recorded before the exit code is returned, so failed commands are counted too.
            runs.append(QStringList{program} + arguments);
            return exitCode;
        };
    }
    FolderMarker::OutputReader reader()
    {
        return [this](const QString& program, const QStringList& arguments) {
            reads.append(QStringList{program} + arguments);
            return report;
        };
    }
};

// What gio info prints for a folder, with the custom icon when one is given.
QByteArray infoReport(const QString& folder, const QString& icon)
{
    // The folder is escaped in the uri line but stands raw in the local path line, so a line break
    // in its name starts a new line of the report.
    QByteArray text = "uri: file://" + QUrl::toPercentEncoding(folder, "/") + "\nlocal path: " + folder.toUtf8() +
                      "\nunix mount: /dev/vda / ext4 rw,relatime\nattributes:\n";
    // The icon goes in raw as well, which lets a test smuggle a second attribute line into the
    // report.
    if (!icon.isEmpty())
        text += "  metadata::custom-icon: " + icon.toUtf8() + "\n";
    return text;
}

QStringList unsetCommand(const QString& folder)
{
    return {"gio", "set", "-t", "unset", folder, "metadata::custom-icon"};
}

} // namespace

class TestFolderMarker : public QObject
{
    Q_OBJECT

private slots:
    void setPassesTheIconUri_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("uri");
        QTest::newRow("plain names") << kIcon << QStringLiteral("/home/user/Documenti") << kIconUri;
        QTest::newRow("blanks and accents")
            << QStringLiteral("/home/user/Programmi Portatili/Tarvonel/Cifra.ico")
            << QStringLiteral("/home/user/Foto dell'estate \u00e8")
            << QStringLiteral("file:///home/user/Programmi%20Portatili/Tarvonel/Cifra.ico");
        QTest::newRow("a percent sign and a hash")
            << QStringLiteral("/opt/100% #1/Cifra.ico") << QStringLiteral("/home/user/-dash")
            << QStringLiteral("file:///opt/100%25%20%231/Cifra.ico");
        QTest::newRow("non-Latin") << QStringLiteral("/opt/\u6587/Cifra.ico") << QStringLiteral("/tmp/x")
                                   << QStringLiteral("file:///opt/%E6%96%87/Cifra.ico");
    }
    void setPassesTheIconUri()
    {
        QFETCH(QString, icon);
        QFETCH(QString, folder);
        QFETCH(QString, uri);
        FakeGio gio;
        FolderMarker marker(icon, gio.runner(), gio.reader());
        QVERIFY(marker.set(folder));
        QCOMPARE(gio.runs, (QList<QStringList>{{"gio", "set", folder, "metadata::custom-icon", uri}}));
        QVERIFY(gio.reads.isEmpty());
    }

    void setReportsFailure()
    {
        FakeGio gio;
        gio.exitCode = 1; // "Setting attribute metadata::custom-icon not supported"
        FolderMarker marker(kIcon, gio.runner(), gio.reader());
        QVERIFY(!marker.set(QStringLiteral("/home/user/Documenti")));
        gio.exitCode = -1; // not installed
        QVERIFY(!marker.set(QStringLiteral("/home/user/Documenti")));
        QCOMPARE(gio.runs.size(), 2);
    }

    // Only our own icon is taken away; the query names the folder after the attribute.
    void removeOnlyOurs_data()
    {
        QTest::addColumn<QString>("current"); // the folder's custom icon as gio reports it
        QTest::addColumn<int>("unsetExit");   // the exit code of the unset
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("unsetRun");
        QTest::newRow("ours") << kIconUri << 0 << true << true;
        QTest::newRow("ours, the unset fails") << kIconUri << 1 << false << true;
        QTest::newRow("a foreign icon") << QStringLiteral("file:///usr/share/icons/folder-music.png") << 0 << false
                                        << false;
        QTest::newRow("ours in another folder")
            << QStringLiteral("file:///opt/Tarvonel/old/Cifra.ico") << 0 << false << false;
        QTest::newRow("ours with a tail") << kIconUri + QStringLiteral("x") << 0 << false << false;
        QTest::newRow("no icon") << QString() << 0 << false << false;
    }
    void removeOnlyOurs()
    {
        QFETCH(QString, current);
        QFETCH(int, unsetExit);
        QFETCH(bool, expected);
        QFETCH(bool, unsetRun);
        const QString folder = QStringLiteral("/home/user/Documenti");
        FakeGio gio;
        gio.exitCode = unsetExit;
        gio.report = infoReport(folder, current);
        FolderMarker marker(kIcon, gio.runner(), gio.reader());
        QCOMPARE(marker.remove(folder), expected);
        QCOMPARE(gio.reads, (QList<QStringList>{{"gio", "info", "-a", "metadata::custom-icon", folder}}));
        QCOMPARE(gio.runs, unsetRun ? QList<QStringList>{unsetCommand(folder)} : QList<QStringList>{});
    }

    // A report the marker cannot trust removes nothing: no answer, or two values (a foreign value holding
    // a line break that imitates ours).
    void removeDistrustsOddReports()
    {
        const QString folder = QStringLiteral("/home/user/Documenti");
        FakeGio gio;
        FolderMarker marker(kIcon, gio.runner(), gio.reader());
        gio.report = std::nullopt;
        QVERIFY(!marker.remove(folder));
        gio.report = infoReport(folder, QStringLiteral("file:///x.png\n  metadata::custom-icon: ") + kIconUri);
        QVERIFY(!marker.remove(folder));
        QCOMPARE(gio.reads.size(), 2);
        QVERIFY(gio.runs.isEmpty());
    }

    // A name gio could take for an option, a relative one, or one whose report could be forged runs nothing.
    void refusedFolders_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("folder");
        QTest::newRow("an option") << kIcon << QStringLiteral("-t");
        QTest::newRow("a relative name starting with a dash") << kIcon << QStringLiteral("--help");
        QTest::newRow("a relative name") << kIcon << QStringLiteral("Documenti");
        QTest::newRow("a dot name") << kIcon << QStringLiteral("./Documenti");
        QTest::newRow("empty") << kIcon << QString();
        QTest::newRow("a line break") << kIcon
                                      << QStringLiteral(
                                             "/tmp/a\n  metadata::custom-icon: file:///opt/Tarvonel/Cifra.ico");
        QTest::newRow("a carriage return") << kIcon << QStringLiteral("/tmp/a\rb");
        QTest::newRow("a relative icon") << QStringLiteral("Cifra.ico") << QStringLiteral("/home/user/Documenti");
        QTest::newRow("no icon") << QString() << QStringLiteral("/home/user/Documenti");
    }
    void refusedFolders()
    {
        QFETCH(QString, icon);
        QFETCH(QString, folder);
        FakeGio gio;
        gio.report = infoReport(folder, kIconUri);
        FolderMarker marker(icon, gio.runner(), gio.reader());
        QVERIFY(!marker.set(folder));
        QVERIFY(!marker.remove(folder));
        QVERIFY(gio.runs.isEmpty());
        QVERIFY(gio.reads.isEmpty());
    }

    // With the built-in runners and no gio on the PATH nothing runs and every call is false.
    void noGio()
    {
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        QVERIFY(QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty());
        FolderMarker marker(kIcon);
        const bool set = marker.set(empty.path());
        const bool removed = marker.remove(empty.path());
        qputenv("PATH", path);
        QVERIFY(!set);
        QVERIFY(!removed);
    }

    // The real gio: set, a foreign icon left alone, ours removed. It needs a GVfs metadata store, which
    // a machine without a session bus lacks.
    void realRoundTrip()
    {
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString icon = folder + QStringLiteral("/Cifra.ico");
        FolderMarker marker(icon);
        if (!marker.set(folder))
            QSKIP("gio cannot set folder metadata here (no GVfs metadata store)");
        const auto customIcon = [&]() {
            QProcess query;
            query.start(gio, {"info", "-a", "metadata::custom-icon", folder});
            if (!query.waitForFinished(30000))
                return QString();
            const QString out = QString::fromUtf8(query.readAllStandardOutput());
            const qsizetype at = out.indexOf(QStringLiteral("metadata::custom-icon: "));
            return at < 0 ? QString() : out.mid(at + 23).section(QLatin1Char('\n'), 0, 0).trimmed();
        };
        QCOMPARE(customIcon(), QStringLiteral("file://") + icon); // a temporary path needs no escapes

        const QString foreign = QStringLiteral("file:///usr/share/icons/folder-music.png");
        QCOMPARE(QProcess::execute(gio, {"set", folder, "metadata::custom-icon", foreign}), 0);
        QVERIFY(!marker.remove(folder));
        QCOMPARE(customIcon(), foreign);

        QVERIFY(marker.set(folder));
        QVERIFY(marker.remove(folder));
        QCOMPARE(customIcon(), QString());
    }
};

QTEST_GUILESS_MAIN(TestFolderMarker)
#include "TestFolderMarker.moc"
