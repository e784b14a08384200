/*
 * Drives the send window the way a user would and compares what it shows, what it hands to the
 * mail launcher and which message boxes come up. init builds a fresh rig with contacts and three
 * attachment files, open hands a name, an address and those files to a new window, and cleanup
 * takes both down. The rig records launches and boxes, so a test prepares the rig, opens, calls
 * the slots behind the buttons and then reads the record.
 */
#include "ContactsRig.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "contacts/Inviafile.h"
#include "ui/Icons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

const QString kMailError = QStringLiteral("Errore di connesione col programma di posta");

} // namespace

class TestInviafile : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContactsRig> m_rig;
    std::unique_ptr<TFrmInvia> m_window;
    // open passes this list on, so a test that wants other attachments has to change it before
    // calling open.
    QStringList m_files;

    // An empty launcher selects the one from the rig, which counts launches and stores their
    // arguments. The check at the end returns from open alone when it fails; the calling test goes
    // on.
    void open(const QString& name, const QString& address, mail::MailLauncher launcher = {})
    {
        AddressBookHost host = m_rig->host();
        m_window = std::make_unique<TFrmInvia>(m_rig->program, m_rig->language, m_rig->messages, m_rig->boxes,
                                               launcher ? launcher : host.launchMail);
        m_window->HandOver(name, address, m_files);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QPushButton* button(const char* name) { return m_window->findChild<QPushButton*>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { icons::ensureIconTheme(); }

    void init()
    {
        if (!fixtureKeyMatches())
            QSKIP("the contacts fixtures are encoded with the default key byte 73");
        m_rig = std::make_unique<ContactsRig>();
        // A contact is a name line, an '@' line and three address lines led by a tab; an unused
        // address keeps its line. ALFA ROMEO fills slots one and two, ROSSI MARIO one and three,
        // which leaves a gap in the middle for the button test.
        QVERIFY(writeBytes(m_rig->contactsFile('a'),
                           encodedText("ALFA ROMEO\r\n@0\r\n\tinfo@alfa.it\r\n\tvendite@alfa.it\r\n\t\r\n")));
        QVERIFY(writeBytes(m_rig->contactsFile('r'),
                           encodedText("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\tterzo@rossi.it\r\n")));
        // A letter that cannot be read gives nothing, and no message.
        QVERIFY(QDir().mkpath(m_rig->contactsFile('b')));
        m_files.clear();
        for (const char* name : {"uno.Criptato", "due.Criptato", "tre.Criptato"}) {
            m_files.append(m_rig->data + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(sizedFile(m_files.last(), 100));
        }
    }

    void cleanup()
    {
        m_window.reset();
        m_rig.reset();
    }

    void contactsOfEveryLetter()
    {
        open(QStringLiteral("ROSSI MARIO"), QStringLiteral("terzo@rossi.it"));
        QComboBox* combo = m_window->contactCombo();
        // Two entries, one from the letter a and one from r; the folder in place of the letter b
        // adds none.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("ALFA ROMEO"));
        QCOMPARE(combo->currentText(), QStringLiteral("ROSSI MARIO"));
        // The address handed over stays; the buttons follow the contact's addresses.
        QCOMPARE(m_window->recipientField()->text(), QStringLiteral("terzo@rossi.it"));
        QVERIFY(button("SbUno")->isEnabled());
        QVERIFY(!button("SbDue")->isEnabled());
        QVERIFY(button("SbTre")->isEnabled());
        m_window->SbUnoClick();
        QCOMPARE(m_window->recipientField()->text(), QStringLiteral("mario@rossi.it"));
        // The combo box slot is called by hand after the index is set, and puts the first address
        // of the chosen contact into the recipient field.
        combo->setCurrentIndex(0);
        m_window->Cmb_nomiChange();
        QCOMPARE(m_window->recipientField()->text(), QStringLiteral("info@alfa.it"));
        m_window->SbDueClick();
        QCOMPARE(m_window->recipientField()->text(), QStringLiteral("vendite@alfa.it"));
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    void subjectStartsUpperAndEscEmpties()
    {
        open(QString(), QString());
        QLineEdit* subject = m_window->subjectField();
        subject->setFocus();
        QTest::keyClicks(subject, QStringLiteral("file cifrati"));
        QCOMPARE(subject->text(), QStringLiteral("File cifrati"));
        // The text has twelve characters, so position 12 shows that swapping f for F left the
        // cursor at the end.
        QCOMPARE(subject->cursorPosition(), 12);
        QTest::keyClick(subject, Qt::Key_Escape);
        QVERIFY(subject->text().isEmpty());
        // Escape is used up by the field and does not close the window.
        QVERIFY(m_window->isVisible());
    }

    void removeAndRestoreAttachments()
    {
        open(QString(), QString());
        QListWidget* list = m_window->attachmentList();
        list->setCurrentRow(1);
        m_window->SbDelClick();
        QCOMPARE(m_window->attachments(), (QStringList{m_files[0], m_files[2]}));
        m_window->SbRipClick();
        QCOMPARE(m_window->attachments(), m_files);
    }

    void sendRenumbersAroundAMissingFile()
    {
        open(QStringLiteral("ROSSI MARIO"), QStringLiteral("mario@rossi.it"));
        // Removed after the window took the list, so the file has to be looked for again at the
        // moment of sending.
        QVERIFY(QFile::remove(m_files[1]));
        m_window->subjectField()->setText(QStringLiteral("Oggetto"));
        m_window->SbInviaClick();
        QCOMPARE(m_rig->launches, 1);
        QCOMPARE(m_rig->launched, (QStringList{"--utf8", "--subject", "Oggetto", "--attach", m_files[0], "--attach",
                                               m_files[2], "mailto:mario@rossi.it"}));
        QVERIFY(m_rig->boxes.shown.isEmpty());
    }

    void hostileInputLaunchesNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString check = QStringLiteral("Attenzione: rivedere indirizzi di posta elettronica!");
        const QString refused = QStringLiteral("Attenzione: Tarvonel non accetta questo file!");
        // An empty file column keeps the three attachments from init, so that the address is the
        // one thing to refuse.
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
            // The file must exist: a missing one is left out quietly before the paths are judged,
            // and no box would appear.
            QVERIFY(sizedFile(m_files[0], 10));
        }
        open(QString(), address);
        m_window->SbInviaClick();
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
        // Set before the click, since the rig's launcher answers with this value; three different
        // outcomes lead to one and the same box.
        m_rig->outcome = mail::LaunchOutcome(outcome);
        open(QString(), QStringLiteral("mario@rossi.it"));
        m_window->SbInviaClick();
        QCOMPARE(m_rig->boxes.shown.size(), qsizetype(1));
        QCOMPARE(m_rig->boxes.shown[0].type, MessageType::Error);
        QCOMPARE(m_rig->boxes.shown[0].caption, QStringLiteral("Errore"));
        QCOMPARE(m_rig->boxes.shown[0].text, kMailError);
        QVERIFY(m_window->isVisible());
    }

    void missingXdgEmailOnThePath()
    {
        QTemporaryDir empty;
        const QByteArray old = qgetenv("PATH");
        qputenv("PATH", empty.path().toLocal8Bit());
        open(QString(), QStringLiteral("mario@rossi.it"), mail::xdgEmailLauncher());
        // The spy is in place before the click, because the launcher may report during the click
        // itself; the check below accepts that as well as a report within the next five seconds.
        QSignalSpy handed(m_window.get(), &TFrmInvia::mailHandedOn);
        m_window->SbInviaClick();
        // PATH goes back before the next check that can leave this function, so a failure does not
        // carry the empty folder over to later tests.
        qputenv("PATH", old);
        QVERIFY(handed.count() == 1 || handed.wait(5000));
        QCOMPARE(m_rig->boxTexts(), QStringList{kMailError});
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
        // Built before open, so that the window is laid out with the scaled font from the start,
        // and kept until the test ends.
        const test::ScaledApplicationFont font(scale);
        open(QStringLiteral("ALFA ROMEO"), QStringLiteral("info@alfa.it"));
        m_window->subjectField()->setText(QStringLiteral("Relazione"));
        m_window->messageField()->setText(QStringLiteral("La password arriva per telefono"));
        QVERIFY(test::saveScreenshot(m_window.get(), file));
        const QStringList faults = test::LayoutCheck().faults(m_window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestInviafile)
#include "TestInviafile.moc"
