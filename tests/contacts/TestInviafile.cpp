/*
 * Drives the send window through its click handlers and key presses, then checks its fields, the
 * message boxes shown and the arguments given to the mail launcher. Before each test or data row,
 * init() builds a new rig with contacts and three attachment files; open() then creates the window
 * from the rig and hands it m_files. A test that wants other attachments therefore changes m_files
 * before it calls open(). Mail normally goes to the rig's launcher, which records the call, while
 * two tests use the real xdg-email launcher with a changed environment. cleanup() drops the window
 * first and the rig after it.
 */
#include "ContactsRig.h"
#include "FifoUnblocker.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "contacts/Inviafile.h"
#include "ui/Icons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// Compared letter for letter with the box texts, so new wording in the program has to be repeated
// here.
const QString kMailError = QStringLiteral("Errore di connesione col programma di posta");
const QString kFileRefused = QStringLiteral("Attenzione: Tarvonel non accetta questo file!");

// Sets environment variables (a null value unsets one) and puts the old values back when it goes.
class EnvironmentOverride
{
public:
    // Keeps the name pointers as they are, so they must outlive the object; string literals do. A
    // name should be listed once only, since a second entry would save the first one's new value
    // as the old one.
    explicit EnvironmentOverride(const QList<std::pair<const char*, QByteArray>>& values)
    {
        for (const auto& [name, value] : values) {
            // The optional separates a variable that was not set from one that was set to nothing,
            // so the destructor can bring back either state.
            m_old.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            // Tests for null, not for empty: QByteArray() unsets the variable, while
            // QByteArray("") sets it to an empty value.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ~EnvironmentOverride()
    {
        for (const auto& [name, value] : m_old) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // A copy would put the old values back a second time, perhaps over newer ones.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> m_old;
};

// A write that stores fewer bytes than given counts as a failure, so no half script gets its
// execute bit.
bool writeScript(const QString& path, const QByteArray& text)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return false;
    // Closing brings the buffered text to the file, and Linux refuses to run a file that is still
    // open for writing.
    script.close();
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The system's own /usr/bin/xdg-email, steered by the environment to the route it takes in a KDE session
// whose mail profile names Thunderbird: it rebuilds the mail as one "-compose" argument and reads every
// attachment path through `echo -e` on the way. A fake kreadconfig5 answers the profile, a fake thunderbird
// records its arguments, NUL-separated, beside itself.
struct RealXdgEmail
{
    QTemporaryDir bin;
    // Declared after bin and therefore destroyed before it: PATH is back to its old value by the
    // time the folder with the fake programs is deleted.
    std::unique_ptr<EnvironmentOverride> environment;

    // The environment is changed only after xdg-email was found and both scripts were written.
    // When install() returns false, nothing has to be undone.
    bool install()
    {
        // Answers by looking for the key among its arguments: first the name of the profile, then
        // the client stored in it. Other questions get no output.
        const QByteArray profile = "#!/bin/sh\n"
                                   "case \"$*\" in\n"
                                   "  *'--key Profile'*) echo Predefinito ;;\n"
                                   "  *'--key EmailClient'*) echo thunderbird ;;\n"
                                   "esac\n";
        // NUL cannot occur inside an argument, whereas a line end can, so the arguments can be
        // told apart again. The doubled backslash leaves \0 for printf to interpret.
        const QByteArray client = "#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/arguments\"\n";
        if (!QFileInfo(QStringLiteral("/usr/bin/xdg-email")).isExecutable() ||
            !writeScript(bin.filePath(QStringLiteral("kreadconfig5")), profile) ||
            !writeScript(bin.filePath(QStringLiteral("thunderbird")), client))
            return false;
        // The folder with the fakes comes first so that they win over installed programs of the
        // same name; the system folders stay for the tools the shell scripts call. MAILER is unset
        // by its null value.
        environment = std::make_unique<EnvironmentOverride>(QList<std::pair<const char*, QByteArray>>{
            {"PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin"},
            {"XDG_CURRENT_DESKTOP", "KDE"},
            {"KDE_SESSION_VERSION", "5"},
            {"MAILER", QByteArray()},
        });
        return true;
    }

    // The shell's redirection creates the file even for a call without arguments, so its existence
    // is enough to show a run.
    bool clientRan() const { return QFileInfo::exists(bin.filePath(QStringLiteral("arguments"))); }

    QStringList clientArguments() const
    {
        QByteArray bytes = readBytes(bin.filePath(QStringLiteral("arguments")));
        // The last argument ends with a NUL too. Left in place, it would make split() return an
        // extra empty entry: three parts for two arguments.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList arguments;
        for (const QByteArray& part : bytes.split('\0'))
            arguments.append(QString::fromUtf8(part));
        return arguments;
    }
};

} // namespace

class TestInviafile : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContactsRig> m_rig;
    std::unique_ptr<TFrmInvia> m_window;
    // The attachments that open() hands over, in the order in which the window is expected to list
    // and send them.
    QStringList m_files;

    // Without a launcher of its own a test gets the rig's. A second call in one test would replace
    // the window of the first.
    void open(const QString& name, const QString& address, mail::MailLauncher launcher = {})
    {
        AddressBookHost host = m_rig->host();
        m_window = std::make_unique<TFrmInvia>(m_rig->program, m_rig->language, m_rig->messages, m_rig->boxes,
                                               launcher ? launcher : host.launchMail);
        m_window->HandOver(name, address, m_files);
        m_window->show();
        // A failed check leaves only open(): the test is marked as failed but its remaining lines
        // still run.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Finds the button by its object name and gives null if there is none, so a renamed widget has
    // to be renamed in the tests as well.
    QPushButton* button(const char* name) { return m_window->findChild<QPushButton*>(QString::fromLatin1(name)); }

private slots:
    // Runs once, ahead of the first init(), so the icon theme is there before any window is built.
    void initTestCase() { icons::ensureIconTheme(); }

    void init()
    {
        // The two contacts differ in their gaps: 'a' has its first and second address, 'r' its
        // first and third, so each calls for another set of address buttons. For 'b' a folder lies
        // where the file should be.
        m_rig = std::make_unique<ContactsRig>();
        QVERIFY(writeBytes(m_rig->contactsFile('a'),
                           encodedText("ALFA ROMEO\r\n@0\r\n\tinfo@alfa.it\r\n\tvendite@alfa.it\r\n\t\r\n")));
        QVERIFY(writeBytes(m_rig->contactsFile('r'),
                           encodedText("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\tterzo@rossi.it\r\n")));
        // A letter that cannot be read gives nothing, and no message.
        QVERIFY(QDir().mkpath(m_rig->contactsFile('b')));
        m_files.clear();
        // The files really exist, so a test that wants one missing has to remove it itself.
        for (const char* name : {"uno.Criptato", "due.Criptato", "tre.Criptato"}) {
            m_files.append(m_rig->data + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(sizedFile(m_files.last(), 100));
        }
    }

    void cleanup()
    {
        // The window was built from the rig's language, messages and boxes, so it has to go before
        // them.
        m_window.reset();
        m_rig.reset();
    }

    void contactsOfEveryLetter()
    {
        open(QStringLiteral("ROSSI MARIO"), QStringLiteral("terzo@rossi.it"));
        QComboBox* combo = m_window->ContactCombo();
        // One contact each from 'a' and 'r'; the unreadable 'b' adds no entry.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("ALFA ROMEO"));
        QCOMPARE(combo->currentText(), QStringLiteral("ROSSI MARIO"));
        // The address handed over stays; the buttons follow the contact's addresses.
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("terzo@rossi.it"));
        // The second address of this contact is empty, so only the middle button is off.
        QVERIFY(button("SbUno")->isEnabled());
        QVERIFY(!button("SbDue")->isEnabled());
        QVERIFY(button("SbTre")->isEnabled());
        m_window->SbUnoClick();
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("mario@rossi.it"));
        combo->setCurrentIndex(0);
        // The test calls the change handler itself and does not rely on setCurrentIndex() to
        // trigger it. The handler puts the new contact's first address into the recipient field.
        m_window->Cmb_nomiChange();
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("info@alfa.it"));
        m_window->SbDueClick();
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("vendite@alfa.it"));
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    // A name no contact has leaves all three address buttons off, whatever an earlier contact had on.
    void noContactOfTheNameTurnsTheAddressButtonsOff()
    {
        open(QStringLiteral("NESSUNO"), QStringLiteral("chi@altro.it"));
        for (const char* name : {"SbUno", "SbDue", "SbTre"})
            QVERIFY2(!button(name)->isEnabled(), name);
        // An unknown name selects no entry rather than falling back to the first one, and the
        // address handed over is kept.
        QCOMPARE(m_window->ContactCombo()->currentIndex(), -1);
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("chi@altro.it"));

        QComboBox* combo = m_window->ContactCombo();
        combo->setCurrentIndex(1);
        m_window->Cmb_nomiChange();
        QVERIFY(button("SbUno")->isEnabled());
        QVERIFY(button("SbTre")->isEnabled());
        // Clearing the choice turns the buttons off but does not touch the recipient: the first
        // address of the contact chosen before stays in the field.
        combo->setCurrentIndex(-1);
        m_window->Cmb_nomiChange();
        for (const char* name : {"SbUno", "SbDue", "SbTre"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QCOMPARE(m_window->RecipientField()->text(), QStringLiteral("mario@rossi.it"));

        // The window is shown again for another hand-over: the contact shown before left its buttons on.
        m_window->hide();
        combo->setCurrentIndex(1);
        m_window->Cmb_nomiChange();
        // Hands over to the same window instead of calling open(), which would build a new one
        // whose buttons had no earlier state to lose.
        m_window->HandOver(QStringLiteral("NESSUNO"), QStringLiteral("chi@altro.it"), m_files);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (const char* name : {"SbUno", "SbDue", "SbTre"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    // A FIFO among the contacts files neither holds the window nor adds to its list.
    void aFifoAmongTheContactsFiles()
    {
        // The capital letter gives the FIFO a name of its own beside the file init() wrote for
        // 'a', so that contact must still be listed.
        const QString fifo = m_rig->program + QStringLiteral("/Contatti/UtA.lxd");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A reader that waited on the FIFO would be released instead of hanging the test, and would list
        // the contact written into it.
        const FifoUnblocker unblock(fifo, encodedText("ALFIERI ANNA\r\n@0\r\n\tanna@alfieri.it\r\n"));
        open(QStringLiteral("ROSSI MARIO"), QString());
        QComboBox* combo = m_window->ContactCombo();
        // A third entry would be the contact offered through the FIFO and would show that it had
        // been read.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("ALFA ROMEO"));
        QCOMPARE(combo->itemText(1), QStringLiteral("ROSSI MARIO"));
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    void subjectStartsUpperAndEscEmpties()
    {
        open(QString(), QString());
        QLineEdit* subject = m_window->SubjectField();
        subject->setFocus();
        // Typed key by key, because the capital has to appear while the text is being entered.
        QTest::keyClicks(subject, QStringLiteral("file cifrati"));
        QCOMPARE(subject->text(), QStringLiteral("File cifrati"));
        // 12 is the length of the whole text: raising the first letter must leave the cursor at
        // the end, or the letters typed next would land in the wrong place.
        QCOMPARE(subject->cursorPosition(), 12);
        QTest::keyClick(subject, Qt::Key_Escape);
        QVERIFY(subject->text().isEmpty());
        QVERIFY(m_window->isVisible());
    }

    // Esc empties the subject or the message; in an empty one, or anywhere else, it closes the window.
    void escClosesOnceTheFieldIsEmpty_data()
    {
        // "field" holds the object name of the widget that receives Esc. "typed" has no effect for
        // the list, which is not a line edit.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("subject with text") << "EdOg"
                                           << "relazione" << false;
        QTest::newRow("empty subject") << "EdOg"
                                       << "" << true;
        QTest::newRow("message with text") << "EdMes"
                                           << "in allegato" << false;
        QTest::newRow("empty message") << "EdMes"
                                       << "" << true;
        QTest::newRow("list of files") << "List_Invia"
                                       << "" << true;
    }

    void escClosesOnceTheFieldIsEmpty()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        open(QString(), QString());
        m_window->activateWindow();
        // A widget gets the keyboard focus only in an active window, so the test waits for that
        // before it calls setFocus().
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* target = m_window->findChild<QWidget*>(field);
        QVERIFY(target);
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setText(typed);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Closing is seen as the window no longer being visible. m_window still owns the object,
        // so the field can be read afterwards.
        QCOMPARE(!m_window->isVisible(), closes);
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            QVERIFY(edit->text().isEmpty());
    }

    void removeAndRestoreAttachments()
    {
        open(QString(), QString());
        QListWidget* list = m_window->AttachmentList();
        // Row 1 is the middle file, so the check shows that the right one goes and that restoring
        // puts it back in its old place, not at the end.
        list->setCurrentRow(1);
        m_window->SbDelClick();
        QCOMPARE(m_window->Attachments(), (QStringList{m_files[0], m_files[2]}));
        m_window->SbRipClick();
        QCOMPARE(m_window->Attachments(), m_files);
    }

    void sendRenumbersAroundAMissingFile()
    {
        open(QStringLiteral("ROSSI MARIO"), QStringLiteral("mario@rossi.it"));
        // Removed after open(), so the window has the file in its list and finds out only when
        // sending.
        QVERIFY(QFile::remove(m_files[1]));
        m_window->SubjectField()->setText(QStringLiteral("Oggetto"));
        m_window->SbInviaClick();
        QCOMPARE(m_rig->launches, 1);
        // The arguments go in a fixed order: options first, one "--attach" before each path, the
        // recipient last. The missing file takes its own "--attach" with it, and the other two are
        // sent without a message.
        QCOMPARE(m_rig->launched, (QStringList{"--utf8", "--subject", "Oggetto", "--attach", m_files[0], "--attach",
                                               m_files[2], "mailto:mario@rossi.it"}));
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    // A row spoils either the address or the file name. An empty "file" keeps the attachments from
    // init(), so only the address can be the cause of the message.
    void hostileInputLaunchesNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString check = QStringLiteral("Attenzione: rivedere indirizzi di posta elettronica!");
        const QString refused = QStringLiteral("Attenzione: Tarvonel non accetta questo file!");
        QTest::newRow("two recipients") << "a@x.it,b@y.it"
                                        << "" << check;
        QTest::newRow("a query in the address") << "a@x.it?attach=/etc/passwd"
                                                << "" << check;
        QTest::newRow("an option for an address") << "--help@x.it"
                                                  << "" << check;
        QTest::newRow("apostrophe in a path") << "a@x.it"
                                              << "it's.Criptato" << refused;
        QTest::newRow("comma in a path") << "a@x.it"
                                         << "a,b.Criptato" << refused;
    }

    void hostileInputLaunchesNothing()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        QFETCH(QString, message);
        if (!file.isEmpty()) {
            m_files = {m_rig->data + QLatin1Char('/') + file};
            // The file is really created under the odd name, which rules out a missing file as the
            // reason for the refusal.
            QVERIFY(sizedFile(m_files[0], 10));
        }
        open(QString(), address);
        m_window->SbInviaClick();
        // Both halves matter: nothing reaches the launcher, and the user is told once, not once
        // per check.
        QCOMPARE(m_rig->launches, 0);
        QCOMPARE(m_rig->boxes.shown.size(), qsizetype(1));
        QCOMPARE(m_rig->boxes.shown[0].text, message);
    }

    void mailErrorBox_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("no xdg-email") << int(mail::LaunchOutcome::NotFound);
        QTest::newRow("failed start") << int(mail::LaunchOutcome::FailedToStart);
        QTest::newRow("no method") << int(mail::LaunchOutcome::NoMethod);
    }

    void mailErrorBox()
    {
        QFETCH(int, outcome);
        // Set before the click, because the rig's launcher answers with this outcome.
        m_rig->outcome = mail::LaunchOutcome(outcome);
        open(QString(), QStringLiteral("mario@rossi.it"));
        m_window->SbInviaClick();
        QCOMPARE(m_rig->boxes.shown.size(), qsizetype(1));
        QCOMPARE(m_rig->boxes.shown[0].type, MessageType::Error);
        QCOMPARE(m_rig->boxes.shown[0].caption, QStringLiteral("Errore"));
        QCOMPARE(m_rig->boxes.shown[0].text, kMailError);
        // After a failed launch the window stays open with the mail still in it.
        QVERIFY(m_window->isVisible());
    }

    void missingXdgEmailOnThePath()
    {
        QTemporaryDir empty;
        const QByteArray old = qgetenv("PATH");
        // From here to the line that restores PATH there is no check that could leave the function
        // early, so the old value is put back even when the test fails.
        qputenv("PATH", empty.path().toLocal8Bit());
        open(QString(), QStringLiteral("mario@rossi.it"), mail::xdgEmailLauncher());
        // The spy has to exist before the click, since the signal may already come during it.
        QSignalSpy handed(m_window.get(), &TFrmInvia::MailHandedOn);
        m_window->SbInviaClick();
        qputenv("PATH", old);
        // Looks at the count first: wait() waits for a further signal and would run into its time
        // limit if the only one had already come.
        QVERIFY(handed.count() == 1 || handed.wait(5000));
        QCOMPARE(m_rig->boxTexts(), QStringList{kMailError});
    }

    void realXdgEmail_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("accents and blanks") << QString::fromUtf8("caffè perché.txt.Criptato") << true;
        // Through echo -e this name would close the attachment's quotes, add a recipient and attach
        // /etc/passwd: "...attachment='.../x',to='spia@x.it',attachment='/etc/passwd'".
        QTest::newRow("\\x27 and \\x2c escapes")
            << "x\\x27\\x2cto=\\x27spia@x.it\\x27\\x2cattachment=\\x27\\x2fetc\\x2fpasswd" << false;
        // The file name holds the four characters \x2c, which echo -e turns into a comma, the sign
        // that separates the fields of the "-compose" argument.
        QTest::newRow("\\x2c escape") << "a\\x2cb.Criptato" << false;
        QTest::newRow("backslash") << "a\\b.Criptato" << false;
        QTest::newRow("double quote") << "a\"b.Criptato" << false;
        // The client's argument puts its values between apostrophes, so one inside a path would
        // end the value early.
        QTest::newRow("apostrophe") << "it's.Criptato" << false;
    }

    // The send window hands its mail to the real xdg-email: a plain name reaches the mail client whole, as
    // one attachment; a name that xdg-email would read again starts nothing and shows the refusal.
    void realXdgEmail()
    {
        QFETCH(QString, file);
        QFETCH(bool, handedOn);
        // Lives until the end of the test, so the changed environment covers the click and the
        // wait, and is put back on an early return too.
        RealXdgEmail mail;
        QVERIFY(mail.install());
        const QString path = m_rig->data + QLatin1Char('/') + file;
        m_files = {path};
        QVERIFY(sizedFile(path, 10));
        int launches = 0;
        const mail::MailLauncher real = mail::xdgEmailLauncher();
        // Counts the calls and passes them on to the real launcher. The lambda refers to local
        // variables, so mail may be sent only while this function runs, although the window lives
        // on until cleanup().
        open(QString(), QStringLiteral("mario@rossi.it"),
             [&](const QStringList& arguments, std::function<void(mail::LaunchOutcome)> done) {
                 ++launches;
                 real(arguments, std::move(done));
             });
        QSignalSpy handed(m_window.get(), &TFrmInvia::MailHandedOn);
        m_window->SbInviaClick();
        if (!handedOn) {
            // The refusal comes before the launcher is called, so no process was started and there
            // is nothing to wait for.
            QCOMPARE(launches, 0);
            QVERIFY(!mail.clientRan());
            QCOMPARE(m_rig->boxTexts(), QStringList{kFileRefused});
            QCOMPARE(handed.count(), 0);
            return;
        }
        // The long limit leaves time for the shell scripts to run through. The first at(0) below
        // picks the signal, the second its argument.
        QVERIFY(handed.count() == 1 || handed.wait(20000));
        QCOMPARE(handed.at(0).at(0).value<mail::LaunchOutcome>(), mail::LaunchOutcome::Started);
        QVERIFY(m_rig->boxes.shown.isEmpty());
        const QStringList arguments = mail.clientArguments();
        // "-compose" and one composed text. A path broken at its blanks would give more arguments.
        QCOMPARE(arguments.size(), qsizetype(2));
        QCOMPARE(arguments[0], QStringLiteral("-compose"));
        const QString compose = arguments[1];
        // The closing quote is left out of the expected start, so further text between the quotes
        // after the address is accepted.
        QVERIFY2(compose.startsWith(QStringLiteral("to='mario@rossi.it")), qPrintable(compose));
        // The path has to end the text unchanged, with its blanks and accents. Together with the
        // count below, this shows that nothing else was attached.
        QVERIFY2(compose.endsWith(QStringLiteral(",attachment='") + path + QLatin1Char('\'')), qPrintable(compose));
        QCOMPARE(compose.count(QStringLiteral("attachment=")), qsizetype(1));
    }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("file");
        QTest::newRow("default font") << 1.0 << "invia.png";
        QTest::newRow("1.25x font") << 1.25 << "invia-125.png";
    }

    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, file);
        // Has to come before open(), so that the window is built and measured with the scaled
        // font.
        const test::ScaledApplicationFont font(scale);
        open(QStringLiteral("ALFA ROMEO"), QStringLiteral("info@alfa.it"));
        // Fills the fields so that the layout is judged with text in them.
        m_window->SubjectField()->setText(QStringLiteral("Relazione"));
        m_window->MessageField()->setText(QStringLiteral("La password arriva per telefono"));
        QVERIFY(test::saveScreenshot(m_window.get(), file));
        const QStringList faults = test::LayoutCheck().faults(m_window.get());
        // The faults found are joined, one to a line, so a failure names them together.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The attachments show their whole paths, at the larger font too: the window is as wide as the
    // longest one needs, within the screen.
    void attachmentsShowTheirWholePaths_data() { layout_data(); }

    // Uses the rows of layout_data() but fetches only the scale; the screenshot name is not needed
    // here.
    void attachmentsShowTheirWholePaths()
    {
        QFETCH(double, scale);
        const test::ScaledApplicationFont font(scale);
        const QString folder = m_rig->data + QStringLiteral("/Relazioni");
        QVERIFY(QDir().mkpath(folder));
        m_files = {folder + QStringLiteral("/relazione annuale del consiglio.pdf.Criptato")};
        QVERIFY(sizedFile(m_files.first(), 100));
        open(QStringLiteral("ALFA ROMEO"), QStringLiteral("info@alfa.it"));
        auto* list = m_window->findChild<QListWidget*>(QStringLiteral("List_Invia"));
        QVERIFY(list);
        // Lets pending layout work finish, so that the item and the viewport have their final
        // sizes.
        QCoreApplication::processEvents();
        const QRect item = list->visualItemRect(list->item(0));
        // The item's rectangle is in viewport coordinates and right() is its last column. In a
        // viewport 600 wide the columns run from 0 to 599, so 599 still fits and 600 is cut off.
        QVERIFY2(item.right() < list->viewport()->width(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(item.right()).arg(list->viewport()->width())));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // frameGeometry() counts the window's frame as well, so the limit holds for the space
        // really taken on the screen.
        QVERIFY(m_window->frameGeometry().width() <= 1024);
    }
};

// Creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(TestInviafile)
#include "TestInviafile.moc"
