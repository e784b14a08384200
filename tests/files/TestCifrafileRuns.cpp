/*
 * Drives the file-encryption window through Qt Test and checks its widgets, the files on disk and
 * the messages it gave. Every test builds its own Rig, opens the window from it, and most list
 * files before typing, because the password field takes no input while the list is empty. Rig
 * supplies the folders, the answers to dialogs and the option lines, and it records messages,
 * registrations and program runs for the checks. What a test needs the window to read has to be
 * written before the window is shown, and rig.shown() grows over the whole test, so later checks
 * name the earlier messages too.
 */
#include "CifrafileRig.h"

using namespace tarvonel;
using namespace tarvonel::testing;

// The file-encryption window's password entry, runs, options and folder markers.
class TestCifrafileRuns : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests, so the icon theme is in place before the
    // first window is built.
    void initTestCase() { icons::ensureIconTheme(); }

    // Password entry

    // With no file listed the password field takes no input, the keyboard button springs back and
    // the key-file reader asks for nothing.
    void emptyListTakesNoInput()
    {
        // The rig is declared before the window in every test: locals go in reverse order, so the
        // window is destroyed while the rig it came from still exists.
        Rig rig;
        auto window = rig.open();
        // The keys are sent straight to the widget, so the focus plays no part: an empty field
        // afterwards means the field itself refused them.
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcde"));
        QCOMPARE(window->PasswordField()->Length(), 0);
        QVERIFY(window->PasswordField()->PlainText().empty());
        auto* virt = child<QPushButton>(window.get(), "SbVirt");
        virt->click();
        // click() toggles a checkable button before its handler runs, so an unchecked button here
        // means the handler put it back.
        QVERIFY(!virt->isChecked());
        QVERIFY(!window->Keyboard()->isVisible());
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
        // rig.chosen is the answer the next file choice gives, so it has to be set before the
        // click handler that asks for files.
        rig.chosen = {file};
        window->TbcfileClick();
        auto* virt = child<QPushButton>(window.get(), "SbVirt");
        virt->click();
        QVERIFY(virt->isChecked());
        // isVisible() is true only when the parents are shown as well, so these checks also rely
        // on rig.open() leaving the window on screen.
        QVERIFY(window->Keyboard()->isVisible());
        QVERIFY(!window->FileList()->isVisible());
        virt->click();
        QVERIFY(!virt->isChecked());
        QVERIFY(!window->Keyboard()->isVisible());
        QVERIFY(window->FileList()->isVisible());
    }

    // Emptying the password field by keys empties the verification field too.
    void emptiedPasswordEmptiesVerification()
    {
        Rig rig;
        const QString file = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        listAndType(rig, *window, {file}, QStringLiteral("abcde"));
        // Five Backspaces for the five characters of "abcde"; only the last one empties the field.
        // The verification field gets no key of its own, so its emptiness below can come only from
        // the password field's change.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window->PasswordField(), Qt::Key_Backspace);
        QCOMPARE(window->PasswordField()->Length(), 0);
        QCOMPARE(window->VerifyField()->Length(), 0);
        QCOMPARE(window->StrengthMeter()->value(), 0);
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
        // click() does nothing on a disabled button, so without this check a disabled button would
        // show up only as rows that failed to go.
        QVERIFY(annulla->isEnabled());
        annulla->click();
        QCOMPARE(window->RowCount(), 0);
        QCOMPARE(window->PasswordField()->Length(), 0);
        QCOMPARE(window->VerifyField()->Length(), 0);
        QVERIFY(window->PasswordField()->isReadOnly());
        // An empty list leaves nothing to cancel, untick or run, so these buttons must all be off.
        // The name is passed as the failure text to tell which one was not.
        for (const char* name : {"TbAnnulla", "TbNotutti", "Tbdir", "TbFile", "Tbcif", "TbDecif"})
            QVERIFY2(!tool(window.get(), name)->isEnabled(), name);
        // Cancelling drops the row only; the file on disk keeps its content.
        QCOMPARE(readFile(file), QByteArray("x"));
    }

    // Equal entries enable the run of the list's mode; a change of either field that makes them
    // differ disables it, and one that makes them agree again enables it.
    void runButtons_data() { addModeAndMaskRows(); }
    void runButtons()
    {
        // Qt Test runs this slot once for each row of the matching _data slot, and the fetched
        // names and types have to match the columns added there.
        QFETCH(bool, decrypt);
        QFETCH(bool, masked);
        Rig rig;
        // The mode is stored before the window opens, because the window takes its options when it
        // is shown. The check of IsMasked() after opening proves the setting arrived.
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.modeFile(decrypt);
        QVERIFY(writeFile(file, "x"));
        auto window = rig.open();
        QCOMPARE(window->PasswordField()->IsMasked(), masked);
        QToolButton* run = tool(window.get(), decrypt ? "TbDecif" : "Tbcif");
        QToolButton* other = tool(window.get(), decrypt ? "Tbcif" : "TbDecif");
        rig.chosen = {file};
        // Which of the two handlers lists the file decides the mode, and with it which run button
        // may become enabled; modeFile() gives a path to suit.
        decrypt ? window->TbdefileClick() : window->TbcfileClick();
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcde"));
        // With only one field filled the entries differ ("abcde" against nothing), so a password
        // alone must not enable the run.
        QVERIFY(!run->isEnabled());
        QTest::keyClicks(window->VerifyField(), QStringLiteral("abcde"));
        QVERIFY(run->isEnabled());
        QVERIFY(!other->isEnabled());

        // The password becomes "abcdef" against "abcde", and the Backspace brings it back. The
        // same is then done in the other field with "abcdex", so a comparison hooked to only one
        // of the fields would fail here.
        QTest::keyClicks(window->PasswordField(), QStringLiteral("f"));
        QVERIFY2(!run->isEnabled(), "editing the password field after the two agreed");
        QTest::keyClick(window->PasswordField(), Qt::Key_Backspace);
        QVERIFY(run->isEnabled());
        QTest::keyClicks(window->VerifyField(), QStringLiteral("x"));
        QVERIFY(!run->isEnabled());
        QTest::keyClick(window->VerifyField(), Qt::Key_Backspace);
        QVERIFY(run->isEnabled());
        QVERIFY(!other->isEnabled());
    }

    // Enter in the verification field: no ticked row, 173 even when the entries agree; entries that
    // differ, 157; otherwise the run.
    void enterInVerification_data()
    {
        // The table has ten rows: four cases in each of the two modes, then the empty
        // verification, where the modes part.
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("verification");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ran");
        for (const bool masked : {true, false}) {
            const char* mode = masked ? "masked" : "plain";
            QTest::addRow("nothing checked, entries agree, %s", mode)
                << masked << "abcde" << true << QStringList{kNothingSelected} << false;
            // Both reasons to refuse hold here, and only kNothingSelected is expected, so the
            // ticked rows have to be checked before the entries are compared.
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
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcde"));
        // An empty string sends no keys, so in the rows with an empty verification the field is
        // left as it was.
        QTest::keyClicks(window->VerifyField(), verification);
        // The ticks go after both fields are filled, so Enter meets complete entries with no
        // ticked row.
        if (uncheck)
            tool(window.get(), "TbNotutti")->click();
        QTest::keyClick(window->VerifyField(), Qt::Key_Return);
        QCOMPARE(rig.shown(), messages);
        // A run replaces the plain file by one encrypted file. Without a run the plain file is
        // still there and no encrypted one exists, so both halves are checked against the same
        // flag.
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
        // The ending is compared with regard to case: "chiave.QKF" is refused although it differs
        // from an accepted name only in its capitals.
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
        // The save button is clicked while the password field is still empty, and the count of
        // dialogs staying at 0 shows that it gives up before asking for a name.
        child<QPushButton>(window.get(), "SbSalva")->click();
        QCOMPARE(rig.keyFileDialogs, 0);

        // An empty name leaves rig.keyFilePath unset, which plays the cancelled dialog. In the
        // other rows the file really exists, so a refusal cannot be put down to a missing file.
        if (!name.isEmpty()) {
            rig.keyFilePath = rig.base + QLatin1Char('/') + name;
            QVERIFY(writeFile(rig.keyFilePath, "qualcosa"));
        }
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcde"));
        QTest::keyClicks(window->VerifyField(), QStringLiteral("abcde"));
        child<QPushButton>(window.get(), "SbApri")->click();
        // The dialog did open once, so the name is judged after the choice, and the refusal is
        // silent: no message is expected.
        QCOMPARE(rig.keyFileDialogs, 1);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(QString::fromStdString(std::string(window->PasswordField()->PlainText().view())),
                 QStringLiteral("abcde"));
        QCOMPARE(QString::fromStdString(std::string(window->VerifyField()->PlainText().view())),
                 QStringLiteral("abcde"));
        // The run staying enabled shows that both entries still agree after the refused key file.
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
        // The bar must show something first, or finding it empty at the end would prove nothing.
        QVERIFY(window->StrengthMeter()->value() > 0);
        QVERIFY(!window->StrengthMeter()->caption().isEmpty());

        // Esc goes to the verification field first, while the password is still there to be lost
        // by mistake; the password and the bar must survive it.
        QTest::keyClick(window->VerifyField(), Qt::Key_Escape);
        QCOMPARE(window->VerifyField()->Length(), 0);
        QVERIFY(window->VerifyField()->PlainText().empty());
        QCOMPARE(QString::fromStdString(std::string(window->PasswordField()->PlainText().view())),
                 QStringLiteral("abcdefg"));
        QVERIFY(window->StrengthMeter()->value() > 0);

        // The verification is typed again so that the next Esc starts with both fields filled and
        // has something to empty in each.
        QTest::keyClicks(window->VerifyField(), QStringLiteral("abcdefg"));
        QTest::keyClick(window->PasswordField(), Qt::Key_Escape);
        QCOMPARE(window->PasswordField()->Length(), 0);
        QCOMPARE(window->VerifyField()->Length(), 0);
        QVERIFY(window->PasswordField()->PlainText().empty());
        QVERIFY(window->VerifyField()->PlainText().empty());
        QCOMPARE(window->StrengthMeter()->value(), 0);
        QCOMPARE(window->StrengthMeter()->caption(), QString());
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
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        rig.chosen = {file};
        window->TbcfileClick();
        window->PasswordField()->setFocus();
        QTest::keyClicks(window->PasswordField(), QStringLiteral("abcd"));
        QTest::keyClick(window->PasswordField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->PasswordField());
        // The focus is asked for directly, as a mouse click or Tab would do. The window has to
        // send it back within this call, since the next check runs without waiting for events.
        window->VerifyField()->setFocus();
        QCOMPARE(QApplication::focusWidget(), window->PasswordField());

        // The fifth character makes "abcde", the shortest length shown to pass, so the limit lies
        // exactly between 4 and 5.
        QTest::keyClicks(window->PasswordField(), QStringLiteral("e"));
        QTest::keyClick(window->PasswordField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window->VerifyField());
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
        // The text has a space, a capital and a punctuation mark, ten characters in all, so a
        // conversion between the modes that dropped or altered one of them would show.
        listAndType(rig, *window, {file}, QStringLiteral("Pass word!"));
        QToolButton* run = tool(window.get(), "Tbcif");
        QVERIFY(run->isEnabled());
        auto* cb1 = child<QCheckBox>(window.get(), "Cb1");
        // Two rounds lead away from the starting mode and back to it, so both directions are
        // covered whichever mode the row starts with.
        for (int round = 0; round < 2; ++round) {
            cb1->click();
            // The fetched value is reused as the expected mode: a row starting with true expects
            // false after the first click and true after the second.
            masked = !masked;
            QCOMPARE(window->PasswordField()->IsMasked(), masked);
            QCOMPARE(QString::fromStdString(std::string(window->PasswordField()->PlainText().view())),
                     QStringLiteral("Pass word!"));
            QCOMPARE(QString::fromStdString(std::string(window->VerifyField()->PlainText().view())),
                     QStringLiteral("Pass word!"));
            QCOMPARE(window->PasswordField()->Length(), 10);
            // Swapping the texts between modes must not leave the entries counted as different, so
            // the run is checked after each switch.
            QVERIFY(run->isEnabled());
        }
    }

    // A key file saved here and read back puts the password into both fields and enables the run of
    // the mode, in masked and plain mode.
    void keyFileRoundTrip_data() { addModeAndMaskRows(); }
    void keyFileRoundTrip()
    {
        QFETCH(bool, decrypt);
        QFETCH(bool, masked);
        Rig rig;
        QVERIFY(rig.setMasked(masked));
        const QString file = rig.modeFile(decrypt);
        QVERIFY(writeFile(file, "x"));
        // One path serves both dialogs: the save writes to it and the open reads it back. The
        // folder is made first so that the save finds it.
        rig.keyFilePath = rig.base + QStringLiteral("/chiavi/miascheda.qkf");
        QVERIFY(QDir().mkpath(rig.base + QStringLiteral("/chiavi")));
        auto window = rig.open();
        rig.chosen = {file};
        decrypt ? window->TbdefileClick() : window->TbcfileClick();
        // Only the password field is filled here, so saving a key file must not depend on the
        // verification.
        QTest::keyClicks(window->PasswordField(), QStringLiteral("Segreto9"));
        child<QPushButton>(window.get(), "SbSalva")->click();
        QVERIFY(QFileInfo(rig.keyFilePath).size() > 0);
        QVERIFY(rig.shown().isEmpty());

        // Esc empties the fields, so the text found after the open can only have come from the
        // file.
        QTest::keyClick(window->PasswordField(), Qt::Key_Escape);
        QCOMPARE(window->PasswordField()->Length(), 0);
        child<QPushButton>(window.get(), "SbApri")->click();
        // One dialog for the save and one for the open.
        QCOMPARE(rig.keyFileDialogs, 2);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(window->PasswordField()->IsMasked(), masked);
        QCOMPARE(QString::fromStdString(std::string(window->PasswordField()->PlainText().view())),
                 QStringLiteral("Segreto9"));
        QCOMPARE(QString::fromStdString(std::string(window->VerifyField()->PlainText().view())),
                 QStringLiteral("Segreto9"));
        // "Segreto9" has eight characters, and the verification field must count eight in masked
        // mode as well, although nothing was typed into it.
        QCOMPARE(window->VerifyField()->Length(), 8);
        QVERIFY(tool(window.get(), decrypt ? "TbDecif" : "Tbcif")->isEnabled());
        QVERIFY(!tool(window.get(), decrypt ? "Tbcif" : "TbDecif")->isEnabled());
    }

    // Runs

    // Two files encrypted and decrypted again: the same bytes, one temporary-list row, the list
    // emptied after each run.
    void encryptThenDecrypt()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        const QString b = rig.data + QStringLiteral("/b.bin");
        // The text with its CR LF pair stands in front of the pattern, so a run that translated
        // line ends would change the bytes and fail the comparison below.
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
        // The two files share one password and one run, so the temporary list gets a single entry,
        // holding the first file's path and the password.
        QCOMPARE(rig.temporary.size(), 1);
        QCOMPARE(rig.temporary.value(0).first, a);
        QCOMPARE(rig.temporary.value(0).second, QStringLiteral("abcde"));
        QCOMPARE(window->RowCount(), 0);
        QCOMPARE(window->PasswordField()->Length(), 0);
        QVERIFY(!window->Busy());

        QStringList encrypted;
        for (const QString& name : encryptedIn(rig.data))
            encrypted.append(rig.data + QLatin1Char('/') + name);
        // The run emptied both fields, so the password is typed again. The last argument lists the
        // files for decryption.
        listAndType(rig, *window, encrypted, QStringLiteral("abcde"), true);
        QCOMPARE(window->RowCount(), 2);
        QToolButton* tbdecif = tool(window.get(), "TbDecif");
        QVERIFY(tbdecif->isEnabled());
        tbdecif->click();
        // Messages add up over the test: the first entry is still the one from the encryption.
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kDecrypted}));
        QCOMPARE(readFile(a), bytesA);
        QCOMPARE(readFile(b), bytesB);
        QVERIFY(encryptedIn(rig.data).isEmpty());
        QCOMPARE(window->RowCount(), 0);
        // Still one entry: decrypting added none of its own.
        QCOMPARE(rig.temporary.size(), 1);
    }

    // The sizes of the file shown before a run go with their chart after it: no figure stays without its
    // unit under the compression options.
    void sizesGoWithTheChartAfterARun()
    {
        Rig rig;
        const QString a = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(a, pattern(20000, 1)));
        auto window = rig.open();
        listAndType(rig, *window, {a}, QStringLiteral("abcde"));
        const QStringList sizes{QStringLiteral("Lab_b"), QStringLiteral("Lab_kb"), QStringLiteral("Lab_mb"),
                                QStringLiteral("Lab_dif")};
        // The labels must hold figures before the run, otherwise finding them empty afterwards
        // would prove nothing. Trimming here keeps a blank-only text from passing as a figure.
        for (const QString& name : sizes)
            QVERIFY2(!window->findChild<QLabel*>(name)->text().trimmed().isEmpty(), qPrintable(name));
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("Chart1"))->isVisible());
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        // No trimming this time: the text has to be truly empty, so leftover blanks would fail.
        for (const QString& name : sizes)
            QVERIFY2(window->findChild<QLabel*>(name)->text().isEmpty(), qPrintable(name));
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("Chart1"))->isVisible());
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("Lab_unit3"))->isVisible());
    }

    // The chunk bar steps once per 8192-byte chunk of the file's data and starts again after 8192
    // chunks (64 MiB): after n chunks it shows n modulo 8192 of 8192, encrypting and decrypting.
    void chunkBar_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<qint64>("size");
        QTest::newRow("encrypt, one whole chunk") << false << qint64(8192);
        QTest::newRow("encrypt, three chunks and a byte") << false << qint64(3 * 8192 + 1);
        // 8192 * 8192 + 4 * 8192 is 67141632 bytes, or 8196 chunks: the bar shows 0 at chunk 8192,
        // 1 at chunk 8193 and 4 at the last one. The first factor is cast so that the sum is
        // worked out in 64 bits.
        QTest::newRow("encrypt, a sweep and four chunks") << false << qint64(8192) * 8192 + 4 * 8192;
        QTest::newRow("decrypt, three chunks and a byte") << true << qint64(3 * 8192 + 1);
    }
    void chunkBar()
    {
        QFETCH(bool, decrypt);
        QFETCH(qint64, size);
        // Rounds up, because a last partial chunk is a step too: 24577 bytes give (24577 + 8191) /
        // 8192 = 4, while exactly 8192 bytes give 1.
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
        // Every change of the bar is recorded along with the maximum in force at that moment. The
        // connection is made after opening, so whatever the bar did while the window was set up is
        // not counted.
        connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
            values.append(value);
            maxima.append(bar->maximum());
        });
        listAndType(rig, *window, {plain}, QStringLiteral("abcde"));
        // Column 5 has to read "No" before the run: compressed data would have another length and
        // the expected number of steps would no longer hold.
        QCOMPARE(window->RowText(0, 5), QStringLiteral("No"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        if (decrypt) {
            // The steps of the encryption are dropped, so the checks below see only the
            // decryption.
            values.clear();
            maxima.clear();
            // The encrypted file keeps the full plain name and adds ".Criptato".
            listAndType(rig, *window, {plain + QStringLiteral(".Criptato")}, QStringLiteral("abcde"), true);
            tool(window.get(), "TbDecif")->click();
            QCOMPARE(rig.shown(), (QStringList{kEncrypted, kDecrypted}));
            QCOMPARE(QFileInfo(plain).size(), size);
        }
        // Each chunk is one step; the bar goes back to 0 once the run is over.
        QCOMPARE(qint64(values.size()), chunks + 1);
        for (qint64 n = 1; n <= chunks; ++n) {
            // A plain comparison with QFAIL names the first chunk that went wrong, out of up to
            // 8196 of them.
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
        // The two lists run in step: before[i] holds the bytes of encrypted[i] as they were ahead
        // of the refused run.
        QStringList encrypted;
        QList<QByteArray> before;
        for (const QString& name : encryptedIn(rig.data)) {
            encrypted.append(rig.data + QLatin1Char('/') + name);
            before.append(readFile(encrypted.last()));
        }
        QCOMPARE(encrypted.size(), 2);
        // The names are kept as well as the contents, so a file left behind by the failed run
        // would be noticed, not only a changed one.
        const QStringList filesBefore = filesIn(rig.data);

        listAndType(rig, *window, encrypted, QStringLiteral("fghij"), true);
        tool(window.get(), "TbDecif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kPasswordMismatch}));
        QCOMPARE(filesIn(rig.data), filesBefore);
        for (int i = 0; i < encrypted.size(); ++i)
            QCOMPARE(readFile(encrypted[i]), before[i]);
        // Unlike a finished run, which empties the list, this one leaves both rows listed and
        // ticked.
        QCOMPARE(window->RowCount(), 2);
        QVERIFY(window->RowChecked(0));
        QVERIFY(window->RowChecked(1));
        QVERIFY(!window->Busy());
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
            // Length and content both depend on the index, so files restored under each other's
            // names would not compare equal.
            bytes.append(pattern(4000 + 100 * std::size_t(i), 10 + unsigned(i)));
            QVERIFY(writeFile(plain[i], bytes[i]));
        }
        auto window = rig.open();
        // A run has one password for all its rows, so the file with the other password needs an
        // encryption run of its own.
        listAndType(rig, *window, {plain[0], plain[1]}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        listAndType(rig, *window, {plain[2]}, QStringLiteral("vwxyz"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted}));
        QStringList encrypted;
        for (const QString& name : encryptedIn(rig.data))
            encrypted.append(rig.data + QLatin1Char('/') + name);
        QCOMPARE(encrypted.size(), 3);
        // The test counts on encryptedIn() giving the names in order a, b, c, so that index 2 is
        // the file encrypted with "vwxyz".
        const QByteArray third = readFile(encrypted[2]);

        listAndType(rig, *window, encrypted, QStringLiteral("abcde"), true);
        tool(window.get(), "TbDecif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted, kEnterFilePassword}));
        QCOMPARE(readFile(plain[0]), bytes[0]);
        QCOMPARE(readFile(plain[1]), bytes[1]);
        QVERIFY(!QFileInfo::exists(plain[2]));
        QCOMPARE(readFile(encrypted[2]), third);
        // The finished rows stay in the list and lose only their tick, so the ticks now mark what
        // is left to do. The emptied fields make room for the third file's password.
        QCOMPARE(window->RowCount(), 3);
        QVERIFY(!window->RowChecked(0));
        QVERIFY(!window->RowChecked(1));
        QVERIFY(window->RowChecked(2));
        QCOMPARE(window->PasswordField()->Length(), 0);
        QCOMPARE(window->VerifyField()->Length(), 0);
        QVERIFY(!window->Busy());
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
        // Two empty entries are equal, so no mismatch can be reported here: the missing password
        // has to be noticed on its own.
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
        QTest::keyClicks(window->PasswordField(), password);
        QTest::keyClicks(window->VerifyField(), verification);
        if (uncheck)
            window->TbNotuttiClick();
        // The handler is called directly, because the button is disabled while the entries differ
        // and click() would then do nothing. The handler therefore has to make its own checks.
        window->TbCifClick();
        QCOMPARE(rig.shown(), QStringList{message});
        QCOMPARE(filesIn(rig.data), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(readFile(a), QByteArray("uno"));
        QCOMPARE(window->RowCount(), 2);
        // The refused run leaves the ticks as they were: gone only in the row that cleared them
        // itself.
        QCOMPARE(window->RowChecked(0), !uncheck);
        QVERIFY(rig.temporary.isEmpty());
        QVERIFY(!window->Busy());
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
        QCOMPARE(window->RowText(0, 5), QStringLiteral("No"));
        bool fired = false;
        bool busyAtClose = false;
        bool visibleAfterClose = false;
        const QString other = rig.data + QStringLiteral("/altro.txt");
        QVERIFY(writeFile(other, "x"));
        // The count starts at -1, a value RowCount() should not give, so a callback that never ran
        // cannot pass for a good result.
        int rowsAfterDrop = -1;
        // The timer is queued before the run starts and fires once events are handled. As click()
        // returns only after the run, the callback executes inside it, provided the run lets
        // events through; fired and busyAtClose confirm this.
        QTimer::singleShot(0, window.get(), [&] {
            fired = true;
            busyAtClose = window->Busy();
            window->close();
            visibleAfterClose = window->isVisible();
            window->AddDroppedNames({other});
            rig.chosen = {other};
            window->TbcfileClick();
            rowsAfterDrop = window->RowCount();
        });
        tool(window.get(), "Tbcif")->click();
        QVERIFY(fired);
        QVERIFY(busyAtClose);
        QVERIFY(visibleAfterClose);
        // One row is the big file alone: neither the drop nor the list command got the second file
        // in.
        QCOMPARE(rowsAfterDrop, 1);
        // The single choice is the one made while listing the big file; the command given during
        // the run was refused before it asked for files.
        QCOMPARE(rig.chooseCalls, 1);
        QVERIFY(window->isVisible());
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QCOMPARE(encryptedIn(rig.data), QStringList{"grande.bin.Criptato"});
    }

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
        // Both settings are changed from their starting values, so the lines checked after hiding
        // cannot match by having been left alone.
        child<QComboBox>(window.get(), "CbAlg")->setCurrentIndex(1);
        child<QCheckBox>(window.get(), "Cb1")->click();
        listAndType(rig, *window, {a}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        // The first encryption run registers the file type. The second one, in the same showing of
        // the window, must leave the count at 1.
        QCOMPARE(rig.registrations, 1);
        listAndType(rig, *window, {b}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), (QStringList{kEncrypted, kEncrypted}));
        QCOMPARE(rig.registrations, 1);
        // The option lines are read after hiding, since that is when the window stores its
        // choices.
        window->hide();
        QCOMPARE(rig.optionLine(21), QByteArray("TarvoCifraEncryptDecryptAlgorithm = 1"));
        QCOMPARE(rig.optionLine(22), QByteArray("TarvoCifraNivloAlgorithmActive = False"));
        QCOMPARE(rig.optionLine(39), QByteArray("TarvoopziExstensionShellDouble1 = True"));
        QCOMPARE(rig.optionLine(41), QByteArray("TarvoExstensionShellpopupmenu1 = True"));

        // Shown again, the window reads line 41 and registers no more.
        const QString c = rig.data + QStringLiteral("/c.txt");
        QVERIFY(writeFile(c, "tre"));
        window->show();
        // The file is listed and the password typed without a run, so the next hiding has rows and
        // texts to clear away.
        listAndType(rig, *window, {c}, QStringLiteral("abcde"));
        window->hide();
        window->show();
        QCOMPARE(window->RowCount(), 0);
        QCOMPARE(window->PasswordField()->Length(), 0);
        QCOMPARE(window->VerifyField()->Length(), 0);
        // The list and the entries are gone after hiding, but the cipher and the masking choice
        // come back as they were stored.
        QCOMPARE(child<QComboBox>(window.get(), "CbAlg")->currentIndex(), 1);
        QVERIFY(!child<QCheckBox>(window.get(), "Cb1")->isChecked());
        listAndType(rig, *window, {c}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown().size(), 3);
        // Three encryption runs over two showings of the window, and still a single registration.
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
        // The window was not touched, so hiding writes the starting choices: the first cipher, and
        // masking on.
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
        // Level 2 gives a known starting text, so a value that names no level can be seen to keep
        // it. " Normale" is thus expected for 7 and -1 because nothing replaced it, but for 2
        // because that level is named so.
        QVERIFY(rig.setOption(23, QStringLiteral("TarvoCompressionLevelAlgorithm = 2")));
        auto window = rig.open();
        auto* level = child<QLabel>(window.get(), "Lab_level");
        QCOMPARE(level->text(), QStringLiteral(" Normale"));
        window->hide();
        // The line is changed while the window is hidden, because hiding writes options and
        // showing reads them: this value is then the one the window finds.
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
        // Only the exact spelling "True" allows masking; "true" in small letters counts as a
        // refusal.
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
        QCOMPARE(window->PasswordField()->IsMasked(), allowed);
        QCOMPARE(window->VerifyField()->IsMasked(), allowed);
    }

    // Line 92 "False": runs add nothing to the temporary password list.
    void temporaryListOff()
    {
        Rig rig;
        // Set before the window opens. With this line left alone, the same kind of run adds an
        // entry, as encryptThenDecrypt() shows.
        QVERIFY(rig.setOption(92, QStringLiteral("TarvoFilePasswordListTemporary = False")));
        const QString a = rig.data + QStringLiteral("/a.txt");
        QVERIFY(writeFile(a, "uno"));
        auto window = rig.open();
        listAndType(rig, *window, {a}, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});
        QVERIFY(rig.temporary.isEmpty());
    }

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
        // This file is never listed, so it stays plain and keeps its folder from qualifying for
        // the marker.
        QVERIFY(writeFile(mixed + QStringLiteral("/resta.txt"), "x"));
        auto window = rig.open();
        listAndType(rig, *window, files, QStringLiteral("abcde"));
        tool(window.get(), "Tbcif")->click();
        QCOMPARE(rig.shown(), QStringList{kEncrypted});

        int setOnFull = 0;
        for (const auto& [program, arguments] : rig.runs) {
            // Only the file name is compared, so the program may have been started by a full path.
            QCOMPARE(QFileInfo(program).fileName(), QStringLiteral("gio"));
            // contains() looks for an argument equal to the folder's path, so no recorded call may
            // name the mixed folder as its target.
            QVERIFY2(!arguments.contains(mixed), qPrintable(arguments.join(QLatin1Char(' '))));
            // value() gives an empty string for a missing argument, so shorter calls are passed
            // over without reading beyond the list.
            if (arguments.value(0) == QLatin1String("set") && arguments.value(1) == full &&
                arguments.value(2) == QLatin1String("metadata::custom-icon"))
                ++setOnFull;
        }
        // The folder held two encrypted files but is marked once: the marker goes by folder and
        // not by file.
        QCOMPARE(setOnFull, 1);
    }
};

// Supplies main(), which creates the application object the widgets need and runs the test slots.
// The moc include after it is needed because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestCifrafileRuns)
#include "TestCifrafileRuns.moc"
