/*
 * Drives the file-encryption window through its public methods, tool buttons and key events, and
 * checks the rows, labels, status texts and files that result. QTest runs the private slots as
 * cases, each slot ending in _data filling the table for the case of the same name. A case builds
 * its own Rig, puts files on disk, brings them in by hand-off, dialog, drop or folder scan, and
 * compares. The first three ways fill the list before the call returns; a scan is over only when
 * ScanFinished arrives through the event loop, so those cases wait for it.
 */
#include "CifrafileRig.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace tarvonel;
using namespace tarvonel::testing;

// The file-encryption window's list: the hand-off, the open dialogs, drops, scans and the rows' texts.
class TestCifrafile : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once ahead of the other slots, so the icon theme is in place before the
    // first window is built.
    void initTestCase() { icons::ensureIconTheme(); }

    // Hand-off

    // Two plain files and a card file from the command line: the card file is passed over, two checked
    // rows in encrypt mode, and the hand-off list is emptied.
    void handOffPlainFiles()
    {
        Rig rig;
        // The card file is really written, so it is its ending and not a missing file that keeps
        // it off the list.
        for (const char* name : {"a.txt", "b.txt", "c.ovn"})
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + QLatin1String(name), "x"));
        rig.handOff = {rig.data + QStringLiteral("/a.txt"), rig.data + QStringLiteral("/b.txt"),
                       rig.data + QStringLiteral("/c.ovn")};
        auto window = rig.open();
        QCOMPARE(rowNames(*window), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(window->RowChecked(0));
        QVERIFY(window->RowChecked(1));
        QVERIFY(!window->DecryptMode());
        QCOMPARE(window->RowText(0, 2), rig.data + QStringLiteral("/a.txt"));
        // The window clears the Rig's own list while it is being shown, not a copy of it.
        QVERIFY(rig.handOff.isEmpty());
        // Each handed-over name empties the status text; no count is shown for them.
        QCOMPARE(window->StatusText(), QString());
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
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcde"));
        QTest::keyClicks(window->VerifyField(), QStringLiteral("abcde"));
        // Checked before Enter is pressed: with rows listed and both fields filled alike, the
        // encrypt button has to be on.
        QVERIFY(tool(window.get(), "Tbcif")->isEnabled());
        QTest::keyClick(window->VerifyField(), Qt::Key_Return);
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        // Three bytes are far below the compression threshold, so both files are compressed and
        // get ".hkj" before ".Criptato". The name in between stays whole, its own ending included:
        // "a.txt" becomes "a.txt.hkj.Criptato".
        QCOMPARE(encryptedIn(rig.data), (QStringList{"a.txt.hkj.Criptato", "b.txt.hkj.Criptato"}));
    }

    // The first usable name ends in "Criptato": a decryption list, plain names after it passed over.
    void handOffEncryptedFirst()
    {
        Rig rig;
        // The order is the point of the case. "c.ovn" is unusable and decides nothing,
        // "x.doc.Criptato" then sets decrypt mode, "a.txt" no longer fits and "y.hkj.Criptato"
        // does.
        for (const char* name : {"c.ovn", "x.doc.Criptato", "a.txt", "y.hkj.Criptato"})
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + QLatin1String(name), "x"));
        for (const char* name : {"c.ovn", "x.doc.Criptato", "a.txt", "y.hkj.Criptato"})
            rig.handOff.append(rig.data + QLatin1Char('/') + QLatin1String(name));
        auto window = rig.open();
        QCOMPARE(rowNames(*window), (QStringList{"x.doc.Criptato", "y.hkj.Criptato"}));
        QVERIFY(window->DecryptMode());
        QVERIFY(rig.handOff.isEmpty());
    }

    // A folder handed over is scanned: for plain files, or for encrypted files when every file at its
    // top level is one.
    void handOffFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("decrypt");
        // The top level holds "a.txt" beside "z.Criptato", so not every file there is encrypted:
        // the scan looks for plain files, enters "sub" and passes "z.Criptato" over.
        QTest::newRow("plain files") << QStringList{"a.txt", "sub/b.txt", "z.Criptato"} << QStringList{"a.txt", "b.txt"}
                                     << false;
        // Both files at the top level are encrypted, which alone sets the mode. The plain
        // "sub/s.txt" lies deeper, so it does not change the choice and is merely left off the
        // list.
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
        QSignalSpy finished(&window, &TFrmCifrafile::ScanFinished);
        window.show();
        // The list is already empty while the scan's finish is still to come; emptying it does not
        // wait for the rows.
        QVERIFY(rig.handOff.isEmpty());
        QVERIFY(waitForScan(finished));
        QStringList names = rowNames(window);
        // Sorted because a folder's files may be read in any order; the expected names are written
        // in sorted order to match.
        names.sort();
        QCOMPARE(names, rows);
        QCOMPARE(window.DecryptMode(), decrypt);
        for (int i = 0; i < window.RowCount(); ++i)
            QVERIFY(window.RowChecked(i));
    }

    // A plain scan of a tree holding a link loop, a link leading outside, the program folder and
    // dot-files lists the tree's own files once: no link is followed and nothing of the program folder.
    void scanOfAwkwardTree()
    {
        Rig rig;
        // A temporary folder of its own, so that it does not lie below rig.base, where the scan
        // would reach it without the link.
        QTemporaryDir outside;
        QVERIFY(writeFile(outside.path() + QStringLiteral("/fuori.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/a.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/.nascosto"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/.cartella/dentro.txt"), "x"));
        QVERIFY(writeFile(rig.data + QStringLiteral("/sub/b.txt"), "x"));
        // The card file is missing from the expected paths: a scan passes it over just as the
        // hand-off does.
        QVERIFY(writeFile(rig.data + QStringLiteral("/sub/scheda.ovn"), "x"));
        QVERIFY(writeFile(rig.program + QStringLiteral("/Temp/staged.txt"), "x"));
        // ".." is taken from the link's own folder, so sub/loop leads back to the data folder. A
        // scan that followed it would come round to the same files again and again.
        QCOMPARE(::symlink("..", QFile::encodeName(rig.data + QStringLiteral("/sub/loop")).constData()), 0);
        QCOMPARE(::symlink(QFile::encodeName(outside.path()).constData(),
                           QFile::encodeName(rig.data + QStringLiteral("/fuori")).constData()),
                 0);
        // This link leads to a file inside the tree. Following it would bring in "a.txt" a second
        // time under another name.
        QCOMPARE(::symlink(QFile::encodeName(rig.data + QStringLiteral("/a.txt")).constData(),
                           QFile::encodeName(rig.data + QStringLiteral("/link.txt")).constData()),
                 0);
        // The base holds both the program folder and the data folder, so Temp/staged.txt is within
        // reach of the scan and has to be left out by rule, not by luck of the starting point.
        rig.pickFolder = rig.base;
        auto window = rig.open();
        // Here the spy may come after open(), because the scan starts only with the click below.
        QSignalSpy finished(window.get(), &TFrmCifrafile::ScanFinished);
        window->TbcdirClick();
        QVERIFY(waitForScan(finished));
        QStringList paths;
        for (int i = 0; i < window->RowCount(); ++i)
            paths.append(window->RowText(i, 2));
        // A dot sorts before letters, which puts the two dot entries first in the expected list.
        paths.sort();
        QCOMPARE(paths, (QStringList{rig.data + QStringLiteral("/.cartella/dentro.txt"),
                                     rig.data + QStringLiteral("/.nascosto"), rig.data + QStringLiteral("/a.txt"),
                                     rig.data + QStringLiteral("/sub/b.txt")}));
    }

    // Rows

    // The compression flag by the way a plain file comes in, at the threshold 7000 of the template.
    void compressionFlag_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("flag");
        // The threshold of 7000 KB is 7000 * 1024 = 7168000 bytes. A handed-over file of just that
        // size is still compressed, and one byte more is not.
        QTest::newRow("hand-off, exactly 7000 KB") << "hand-off" << qint64(7168000) << "Si";
        QTest::newRow("hand-off, a byte more") << "hand-off" << qint64(7168001) << "No";
        // By dialog and by drop the size must lie below the threshold: 7168000 gives "No" and
        // 7167999 gives "Si", one byte stricter than the hand-off.
        QTest::newRow("dialog, exactly 7000 KB") << "dialog" << qint64(7168000) << "No";
        QTest::newRow("dialog, a byte less") << "dialog" << qint64(7167999) << "Si";
        QTest::newRow("drop, exactly 7000 KB") << "drop" << qint64(7168000) << "No";
        QTest::newRow("drop, a byte less") << "drop" << qint64(7167999) << "Si";
        // In a scan the same 7000 is compared with the size in bytes, not KB: 7000 bytes is still
        // "Si" and 7001 is "No". These rows pin down that each way has its own limit, so one
        // shared comparison would fail some of them.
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
        // For the hand-off and the scan the list is filled before show(), which reads it. For the
        // dialog and the drop it stays empty, and the file comes in after the window is up.
        if (way == QLatin1String("hand-off"))
            rig.handOff = {path};
        else if (way == QLatin1String("scan"))
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::ScanFinished);
        window.show();
        // Only the scan has to be waited for; the hand-off has its row once show() returns.
        if (way == QLatin1String("scan")) {
            QVERIFY(waitForScan(finished));
        } else if (way == QLatin1String("dialog")) {
            rig.chosen = {path};
            window.TbcfileClick();
        } else if (way == QLatin1String("drop")) {
            window.AddDroppedNames({path});
        }
        QCOMPARE(window.RowCount(), 1);
        QCOMPARE(window.RowText(0, 5), flag);
    }

    // An encrypted file is flagged by its name, whichever way it comes in.
    void encryptedCompressionFlag_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        // The four ways are crossed with two names, and addRow() formats the way into the row's
        // title so that the eight titles differ. "Si" goes with the ".hkj" before the suffix, "No"
        // with its absence.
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
        // These bytes are a test pattern and not the output of an encryption: the flag is expected
        // from the name alone, without a look at the content.
        QVERIFY(writeFile(path, pattern(300, 3)));
        if (way == QLatin1String("hand-off"))
            rig.handOff = {path};
        else if (way == QLatin1String("scan"))
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::ScanFinished);
        window.show();
        if (way == QLatin1String("scan")) {
            QVERIFY(waitForScan(finished));
        } else if (way == QLatin1String("dialog")) {
            rig.chosen = {path};
            window.TbdefileClick();
        } else if (way == QLatin1String("drop")) {
            window.AddDroppedNames({path});
        }
        QCOMPARE(window.RowCount(), 1);
        QVERIFY(window.DecryptMode());
        QCOMPARE(window.RowText(0, 5), flag);
    }

    // The size column where the decimal separator is a comma; 64 bytes is a rounding tie (0.0625).
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // A whole number of KB is written without decimals: 2048 / 1024 = 2 gives "2Kb", and 0
        // bytes "0Kb". Anything else gets three.
        QTest::newRow("2048 bytes") << qint64(2048) << "2Kb";
        // 1000 / 1024 = 0.9765625, rounded to 0,977.
        QTest::newRow("1000 bytes") << qint64(1000) << "0,977Kb";
        // 0.0625 lies midway between 0,062 and 0,063 and has to go up; rounding a tie to the even
        // digit would give 0,062.
        QTest::newRow("64 bytes") << qint64(64) << "0,063Kb";
        QTest::newRow("1536 bytes") << qint64(1536) << "1,500Kb";
        QTest::newRow("empty") << qint64(0) << "0Kb";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // Made before the Rig and the window, so the locale is in force while they are built and
        // is restored only after both are gone.
        const ScopedLocale italian(QLocale(QLocale::Italian, QLocale::Italy));
        Rig rig;
        const QString path = rig.data + QStringLiteral("/file.bin");
        QVERIFY(sizedFile(path, bytes));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->RowCount(), 1);
        QCOMPARE(window->RowText(0, 3), text);
    }

    // The size labels of the selected file, with the locale's decimal point, and the difference to the
    // threshold either way.
    void sizeLabels_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QStringList>("labels");
        // Bytes, KB, MB and the distance to the threshold: 2048 / 1024 = 2,000 KB, a further 1024
        // down is 0.00195, shown as 0,002 MB, and 7000 - 2 = 6998,00. Each text starts with a
        // blank.
        QTest::newRow("below the threshold") << qint64(2048) << QStringList{" 2048", " 2,000", " 0,002", " 6998,00"};
        // 8 * 1024 = 8192 KB lies above 7000, and the distance is shown without a sign: 8192 -
        // 7000 = 1192,00. The thousands are not grouped, although Italian would write a dot there.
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
        // The labels are read in the order in which the table lists their texts.
        for (const char* name : {"Lab_b", "Lab_kb", "Lab_mb", "Lab_dif"})
            shown.append(child<QLabel>(window.get(), name)->text());
        QCOMPARE(shown, labels);
        QVERIFY(window->SizeChart()->isVisible());
        // Each size has its unit beside it while the chart shows, and neither stays once the list goes.
        QStringList units;
        for (const char* name : {"Lab_unit0", "Lab_unit1", "Lab_unit2", "Lab_unit3"}) {
            QVERIFY2(child<QLabel>(window.get(), name)->isVisible(), name);
            units.append(child<QLabel>(window.get(), name)->text());
        }
        QCOMPARE(units, (QStringList{"byte", "Kb", "Mb", QString::fromUtf8("Kb \u00b1")}));
        // Cancelling the list has to take the chart and the four units away together, which the
        // checks below confirm one by one.
        tool(window.get(), "TbAnnulla")->click();
        QVERIFY(!window->SizeChart()->isVisible());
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
        // An empty twin name with kind "none" makes no second file; this is the control row in
        // which the chart does show.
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
        // Both the name and its ending differ in case here, so the whole name has to be folded and
        // not just the suffix.
        QTest::newRow("name in another case") << "Foto.jpg"
                                              << "foto.JPG.Criptato"
                                              << "file" << false;
        QTest::newRow("accented capital")
            << QString::fromUtf8("Élan.txt") << QString::fromUtf8("élan.txt.Criptato") << "file" << false;
        // The OE ligature is in Windows-1252 in both cases, so it folds although it lies outside
        // Latin-1.
        QTest::newRow("OE ligature") << QString::fromUtf8("Œuvre.txt") << QString::fromUtf8("œuvre.txt.criptato")
                                     << "file" << false;
        // Unicode lower-casing turns the Kelvin sign into "k", so a general case-insensitive
        // comparison would find a twin here. The chart has to stay.
        QTest::newRow("Kelvin sign is no K") << "k.txt" << QString::fromUtf8("\u212A.txt.Criptato") << "file" << true;
        // Windows-1252 has no capital or small sigma, so the two names count as different and the
        // chart shows.
        QTest::newRow("Greek letters do not fold")
            << QString::fromUtf8("σ.txt") << QString::fromUtf8("Σ.txt.Criptato") << "file" << true;
        // The twin's name has to end with the suffix; a match on its beginning is not enough.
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
        // The twin is on disk before the file is listed, since the chart is decided when the row
        // comes in.
        if (twinKind == QLatin1String("file"))
            QVERIFY(writeFile(rig.data + QLatin1Char('/') + twin, "x"));
        else if (twinKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(rig.data + QLatin1Char('/') + twin));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->RowCount(), 1);
        QCOMPARE(window->SizeChart()->isVisible(), chart);
        // The labels follow the chart: with a twin present the byte count is empty, not left
        // standing without its chart.
        QCOMPARE(child<QLabel>(window.get(), "Lab_b")->text(), chart ? QStringLiteral(" 2048") : QString());
    }

    // The "DATA" column shows the modification time as the program writes dates, "dd/mm/yy hh.mm.ss"
    // with a 24-hour clock, under any locale.
    void dateColumn_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QList<int>>("time");
        QTest::addColumn<QString>("text");
        // Day and month are both below 13 but differ, so a swap would show: 5 January has to read
        // 05/01 and not 01/05.
        QTest::newRow("English, early morning")
            << QLocale(QLocale::English) << QList<int>{2027, 1, 5, 2, 20, 21} << "05/01/27 02.20.21";
        // Every part is at the end of its range, and hour 23 proves the 24-hour clock; a slip of
        // one second or of the time zone would change the year.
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
        // The table gives year, month, day, hour, minute, second, in the order setModified() takes
        // them. The time is set as local time and shown as local time, so the result does not hang
        // on the machine's time zone.
        QVERIFY(setModified(path, time[0], time[1], time[2], time[3], time[4], time[5]));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        QCOMPARE(window->RowCount(), 1);
        QCOMPARE(window->RowText(0, 4), text);
    }

    // The list is as wide as its six columns need: each caption and the sizes and dates of a row show
    // whole, no column lies out of sight, and the window stays within a screen 1024 pixels wide.
    void listShowsEveryColumn()
    {
        Rig rig;
        const QString path = rig.data + QStringLiteral("/relazione annuale.pdf");
        // A large size makes a long text in its column: 123456789 / 1024 is about 120563.271 KB.
        // With a short one the width check would prove little.
        QVERIFY(sizedFile(path, 123456789));
        QVERIFY(setModified(path, 2027, 12, 28, 23, 58, 58));
        auto window = rig.open();
        rig.chosen = {path};
        window->TbcfileClick();
        // Lets pending layout and resize events through, so that the widths measured below are the
        // final ones.
        QCoreApplication::processEvents();
        auto* list = child<QTreeWidget>(window.get(), "Lw2");
        // Header and rows may use different fonts, so each text is measured with the font that
        // draws it.
        const QFontMetrics header(list->header()->font());
        const QFontMetrics rows(list->font());
        int columns = 0;
        for (int column = 0; column < list->columnCount(); ++column) {
            const int width = list->header()->sectionSize(column);
            columns += width;
            const QString caption = list->headerItem()->text(column);
            QVERIFY2(header.horizontalAdvance(caption) < width, qPrintable(caption));
            // Names and paths can be of any length and may be cut, so of the row's texts only the
            // size, the date and the flag are measured.
            if (column >= 3)
                QVERIFY2(rows.horizontalAdvance(window->RowText(0, column)) < width, qPrintable(caption));
        }
        // The viewport is what remains inside the frame and beside a vertical scroll bar; the sum
        // of the columns has to fit into that, not into the widget's outer width.
        QVERIFY2(list->viewport()->width() >= columns,
                 qPrintable(QStringLiteral("%1 < %2").arg(list->viewport()->width()).arg(columns)));
        QVERIFY(window->frameGeometry().width() <= 1024);
    }

    // The status texts of the list, byte for byte.
    void statusTexts_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::newRow("dialog, plain") << false << "dialog"
                                       << "File da cifrare in totale: 2";
        // The blank at the end belongs to the text and is missing from the plain one above. The
        // expected strings differ by mode and action in blanks, capitals and the place of the
        // number, so they cannot be derived from one another.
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
        // The number counts the checked rows, not the listed ones: one of two is left.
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
        QCOMPARE(window->RowCount(), 2);
        // "all" passes through here too, because its button comes on only after a row has been
        // unchecked.
        if (action == QLatin1String("none") || action == QLatin1String("all")) {
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
            tool(window.get(), "TbNotutti")->click();
            QVERIFY(!window->RowChecked(0) && !window->RowChecked(1));
            QVERIFY(tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(!tool(window.get(), "TbNotutti")->isEnabled());
        }
        if (action == QLatin1String("all")) {
            tool(window.get(), "TbTutti")->click();
            QVERIFY(window->RowChecked(0) && window->RowChecked(1));
            QVERIFY(!tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
        }
        if (action == QLatin1String("toggle")) {
            // Changing the item's check state makes the tree report it as it would a click. With
            // one row checked and one not, "all" and "none" both have something to do, so both
            // buttons are on.
            window->FileList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            QVERIFY(tool(window.get(), "TbTutti")->isEnabled());
            QVERIFY(tool(window.get(), "TbNotutti")->isEnabled());
        }
        QCOMPARE(window->StatusText(), status);
    }

    // The finish of a scan: the folders read, the files found and the seconds with three decimals.
    // Consecutive scans of one kind add up their folders.
    void scanFinishText_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<int>("scans");
        QTest::addColumn<QString>("pattern");
        // The folders are "cartella" itself and "sub", so 2; the files are the two at the top and
        // the one in "sub", so 3. Three blanks stand before "File da cifrare" here, but two before
        // "File cifrati" in the encrypted rows.
        QTest::newRow("plain scan") << false << 1
                                    << "^Cartelle esaminate durante la scansione: 2   File da cifrare individuati: 3  "
                                       "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        QTest::newRow("scan for encrypted files")
            << true << 1
            << "^Cartelle esaminate durante la scansione: 2  File cifrati individuati: 3  "
               "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        // The second scan reads the same two folders, which raises the folder count to 4. The
        // files stay at 3, as does the number of rows.
        QTest::newRow("second plain scan")
            << false << 2
            << "^Cartelle esaminate durante la scansione: 4   File da cifrare individuati: 3  "
               "Tempo di scansione: [0-9]+[.,][0-9]{3} secondi$";
        // The seconds vary from run to run, so only their form is checked, and either decimal sign
        // will do because this case sets no locale.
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
        QSignalSpy finished(window.get(), &TFrmCifrafile::ScanFinished);
        for (int scan = 1; scan <= scans; ++scan) {
            encrypted ? window->TbdedirClick() : window->TbcdirClick();
            // waitForScan() would not do here: after the first scan its count is above zero for
            // good, and the second would not be waited for. Comparing with the scan's number tells
            // them apart.
            QVERIFY(finished.count() == scan || finished.wait(10000));
        }
        QCOMPARE(window->RowCount(), 3);
        // On failure the status text itself is printed, since a failed match would say nothing
        // about the difference.
        QVERIFY2(QRegularExpression(pattern).match(window->StatusText()).hasMatch(), qPrintable(window->StatusText()));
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
        // The repeat lies within one answer of the dialog, so the second "a.txt" has to be checked
        // against a row added in the same call.
        rig.chosen = {a, a};
        window->TbcfileClick();
        QCOMPARE(rowNames(*window), QStringList{"a.txt"});
        // Now the repeat is a row from the earlier dialog. The list is added to, not replaced:
        // "a.txt" keeps the first place and "b.txt" comes after it.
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
        // No row is clicked first; listing the file is enough to give both commands a row to act
        // on. click() does nothing on a disabled button, so the recorded calls also prove that the
        // two are on.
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
            // The Rig's folder is not known while the table is built, so "@" marks a name to be
            // put below rig.base in the case itself.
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
        // Gives the program folder a file to find, so that an empty list means the folder was
        // refused and not that it was empty.
        QVERIFY(writeFile(rig.program + QStringLiteral("/Temp/dentro.txt"), "x"));
        if (!drop)
            rig.handOff = {folder};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::ScanFinished);
        window.show();
        if (drop)
            window.AddDroppedNames({folder});
        QVERIFY(!window.Busy());
        QVERIFY(!window.ScanRunning());
        // Events are handled for 50 ms, so rows that came in late through the queue would still be
        // seen.
        QTest::qWait(50);
        QCOMPARE(window.RowCount(), 0);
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
        QVERIFY(window->SizeChart()->isVisible());
        // The four tools are on beforehand, which makes their being off after the picker a real
        // change.
        for (const char* name : {"TbAnnulla", "Tbdir", "TbFile", "TbNotutti"})
            QVERIFY2(tool(window.get(), name)->isEnabled(), name);
        QSignalSpy finished(window.get(), &TFrmCifrafile::ScanFinished);
        // The picker hook reads this during the click below. Neither value starts a scan: with ""
        // nothing is selected, and "/" is refused.
        rig.pickFolder = folder;
        window->TbcdirClick();
        QVERIFY(!window->SizeChart()->isVisible());
        for (const char* name : {"Lab_b", "Lab_kb", "Lab_mb", "Lab_dif"})
            QVERIFY2(child<QLabel>(window.get(), name)->text().isEmpty(), name);
        // The run buttons are off as well, although the row is still in the list.
        for (const char* name : {"TbStop", "TbAnnulla", "Tbdir", "TbFile", "TbNotutti", "TbTutti", "Tbcif", "TbDecif"})
            QVERIFY2(!tool(window.get(), name)->isEnabled(), name);
        QVERIFY(!window->ScanRunning());
        QVERIFY(!window->Busy());
        // No finish is sent either, so nobody waiting for one may count on it after a refusal.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(rowNames(*window), QStringList{"a.txt"});
    }

    // More than 13 rows switch "Autoscroll" on.
    void autoscroll_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scroll");
        // The two rows sit on either side of the limit: 13 rows leave the box off and 14 switch it
        // on.
        QTest::newRow("13 rows") << 13 << false;
        QTest::newRow("14 rows") << 14 << true;
    }
    void autoscroll()
    {
        QFETCH(int, rows);
        QFETCH(bool, scroll);
        Rig rig;
        for (int i = 0; i < rows; ++i) {
            // The path goes into the dialog's answer first and the file is then written under that
            // same path, so the two cannot drift apart.
            rig.chosen.append(rig.data + QStringLiteral("/f%1.txt").arg(i));
            QVERIFY(writeFile(rig.chosen.last(), "x"));
        }
        auto window = rig.open();
        window->TbcfileClick();
        QCOMPARE(window->RowCount(), rows);
        auto* box = child<QCheckBox>(window.get(), "Scroll");
        // The box is checked and enabled together; below the limit it is neither.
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
            // The good file goes in along with the odd one, which shows that one refusal does not
            // drop the rest of the batch.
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
        // Both files get the same bytes, so the checks at the end hold whichever of them a name
        // leads to.
        const QByteArray bytes = pattern(5000, 7);
        QVERIFY(writeFile(listed, bytes));
        QVERIFY(writeFile(other, bytes));
        auto window = rig.open();
        // The file is listed while it is still an ordinary one with a single name; the change
        // comes only afterwards, so the check made on listing cannot catch it.
        listAndType(rig, *window, {listed}, QStringLiteral("abcde"));
        QCOMPARE(window->RowCount(), 1);
        if (kind == QLatin1String("two hard links")) {
            // The new name is in another folder and the listed path stays as it was. Only its link
            // count goes from 1 to 2.
            QCOMPARE(::link(QFile::encodeName(listed).constData(),
                            QFile::encodeName(other + QStringLiteral(".2")).constData()),
                     0);
        } else {
            // The listed name has to be free before symlink() can take it; the call fails on a
            // name that exists.
            QVERIFY(QFile::remove(listed));
            QCOMPARE(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(listed).constData()), 0);
        }
        window->TbCifClick();
        QVERIFY(!rig.shown().contains(kEncrypted));
        // Both folders are searched, as a run that followed the link could have written beside the
        // target instead of beside the link.
        QVERIFY(encryptedIn(rig.data).isEmpty());
        QVERIFY(encryptedIn(rig.data + QStringLiteral("/altro")).isEmpty());
        // In the symbolic-link case this reads through the link, so it also fails if the link has
        // been deleted.
        QCOMPARE(readFile(listed), bytes);
        QCOMPARE(readFile(other), bytes);
        // A refused file must leave no temporary password behind either.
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
        // Were the dialog to open during the scan, it would offer this file and a second row would
        // appear.
        rig.chosen = {dropped};
        TFrmCifrafile window(rig.host());
        QSignalSpy finished(&window, &TFrmCifrafile::ScanFinished);
        window.show();
        // The finish comes through the event queue: until it is handled, the scan is on.
        QVERIFY(window.Busy());
        window.AddDroppedNames({dropped});
        window.TbcfileClick();
        // Zero means that the command stopped before asking for files, and did not merely throw
        // the answer away.
        QCOMPARE(rig.chooseCalls, 0);
        window.close();
        // The window refuses the close event while it is busy, so it is still on screen.
        QVERIFY(window.isVisible());
        QVERIFY(waitForScan(finished));
        // Neither the drop nor the dialog command was put off until later: "lasciato.txt" is
        // absent after the finish as well.
        QCOMPARE(rowNames(window), QStringList{"a.txt"});
        QVERIFY(!window.Busy());
        // The same call now goes through, so the refusal ends with the scan.
        window.close();
        QVERIFY(!window.isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCifrafile)
#include "TestCifrafile.moc"
