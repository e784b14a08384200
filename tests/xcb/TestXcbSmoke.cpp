// Every window once on a real X server (the xcb platform, under Xvfb): what the server shows of each
// window is read back from it, saved for a person to look at, and refused when it is one flat colour
// (a window that never painted). Offscreen tests cannot see this: they read Qt's own rendering.
#include "XcbLooker.h"
#include "appdata/LanguageFakes.h"
#include "backup/Backup.h"
#include "common/WidgetTestUtil.h"
#include "contacts/ContactsFile.h"
#include "contacts/Inviafile.h"
#include "contacts/Rubrica.h"
#include "files/Cifrafile.h"
#include "shell/MainWindowFixture.h"
#include "records/Apri.h"
#include "records/Clipbo.h"
#include "records/Salva.h"
#include "shell/DataModule.h"
#include "shell/Intro.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

void addRecords(TFrmMain& window, const QList<QPair<QString, QByteArray>>& records)
{
    whenModal([records](QWidget* d) {
        for (const auto& [identifier, password] : records) {
            d->findChild<QLineEdit*>("EdIdent")->setText(identifier);
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText(password.toStdString());
            d->findChild<QPushButton*>("SbOk")->click();
        }
        d->findChild<QPushButton*>("SbClose")->click();
    });
    window.Action("Inseriscipas")->trigger();
}

void click(QWidget* window, const char* button)
{
    if (auto* found = window->findChild<QAbstractButton*>(QString::fromLatin1(button)))
        found->click();
}

// A personal alphabet of two-character lines: each letter and digit written as the next one.
QStringList shiftedAlphabet()
{
    const QString plain = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QStringList lines;
    for (qsizetype i = 0; i < plain.size(); ++i)
        lines << QString(plain.at(i)) + plain.at((i + 1) % plain.size());
    return lines;
}

// Files of a user's folder to list: two plain ones and an encrypted one for the send list.
struct UserFiles
{
    QTemporaryDir dir;
    QStringList plain;
    QString encrypted;

    UserFiles()
    {
        for (const char* name : {"relazione annuale.pdf", "foto delle vacanze.jpg"})
            plain << write(QString::fromLatin1(name));
        encrypted = write(QStringLiteral("relazione annuale.pdf.Criptato"));
    }

    QString write(const QString& name) const
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("contenuto\n") <= 0)
            qWarning("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }
};

// The send window over the address book with a contact chosen: as it opens, with a subject and a message
// typed (which the server must show), and moved as a user does. Its size is fixed.
void lookAtSendWindow(Looker& looker, TFrmRubrica* book)
{
    const QString name = QStringLiteral("send-window");
    const auto typeAndMove = [&looker, name](QWidget* d) {
        auto* send = qobject_cast<TFrmInvia*>(d);
        if (!send) {
            looker.fault(name, QStringLiteral("another window opened"));
            return;
        }
        if (send->ContactCombo()->currentText().isEmpty() || send->AttachmentList()->count() != 1)
            looker.fault(name, QStringLiteral("no contact or no attachment handed over"));
        const QImage opened = looker.look(send, name + QStringLiteral("-opened"));
        QTest::keyClicks(send->SubjectField(), QStringLiteral("relazione"));
        QTest::keyClicks(send->MessageField(), QStringLiteral("in allegato la relazione annuale"));
        if (looker.look(send, name + QStringLiteral("-typed")) == opened)
            looker.fault(name, QStringLiteral("the typed text did not reach the X server"));
        send->move(send->pos() + QPoint(40, 30));
    };
    looker.lookAtModal([book] { click(book, "TbInvia"); }, name, typeAndMove);
}

// The file-encryption window: empty, with files listed, with its keyboard, and the windows of its tools
// (the folder picker, a file's properties, the address book and its send window).
void lookAtFileEncryption(Looker& looker, TFrmMain& window, const UserFiles& files)
{
    const auto open = [&window] { window.Action("Cifrafile")->trigger(); };
    const auto listFiles = [&files](QWidget* d) {
        if (auto* fileWindow = qobject_cast<TFrmCifrafile*>(d))
            fileWindow->AddDroppedNames(files.plain);
    };
    looker.lookAtModal(open, QStringLiteral("Cifrafile"));
    looker.lookAtModal(open, QStringLiteral("file-encryption-files"), [&](QWidget* d) {
        listFiles(d);
        looker.lookAtModal([d] { click(d, "TbFile"); }, QStringLiteral("file-properties"));
        looker.lookAtModal([d] { click(d, "Tbcdir"); }, QStringLiteral("folder-picker"));
    });
    looker.lookAtModal(open, QStringLiteral("file-encryption-keyboard"), [&](QWidget* d) {
        listFiles(d);
        click(d, "SbVirt");
    });
    // The address book with its contact chosen and an encrypted file dropped into its send list.
    const auto fillBook = [&looker, &files](QWidget* b) {
        auto* book = qobject_cast<TFrmRubrica*>(b);
        if (!book) {
            looker.fault(QStringLiteral("address-book"), QStringLiteral("another window opened"));
            return;
        }
        QTreeWidget* contacts = book->ContactList();
        contacts->setCurrentItem(contacts->topLevelItem(0));
        book->Lw2Click();
        book->AddDroppedNames({files.encrypted});
        // The dropped row clicked, as a user does before "Invia lista".
        book->Lw3Click();
        lookAtSendWindow(looker, book);
    };
    looker.lookAtModal(open, QStringLiteral("file-encryption-address"), [&](QWidget* d) {
        looker.lookAtModal([d] { click(d, "TbRub"); }, QStringLiteral("address-book"), fillBook);
    });
}

// The backup wizard's three pages: the cards to pack are chosen in the open dialog of page 1.
void lookAtBackup(Looker& looker, TFrmMain& window, const QString& card)
{
    const auto open = [&window] { window.Action("Backup")->trigger(); };
    looker.lookAtModal(open, QStringLiteral("Backup"));
    const auto toPage = [&looker, card](int page, const QString& name) {
        return [&looker, card, page, name](QWidget* d) {
            auto* wizard = qobject_cast<TFrmBackup*>(d);
            if (!wizard)
                return;
            QTimer choose;
            choose.setInterval(10);
            QObject::connect(&choose, &QTimer::timeout, [&choose, card] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    choose.stop();
                    // The name field has the focus, where selectFile() leaves the typed text alone.
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(card);
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
            choose.start();
            wizard->SbAvanClick();
            if (page == 3)
                wizard->SbAvanClick();
            if (wizard->CurrentPage() != page)
                looker.fault(name, QStringLiteral("the wizard stayed on page %1").arg(wizard->CurrentPage()));
        };
    };
    looker.lookAtModal(open, QStringLiteral("backup-page2"), toPage(2, QStringLiteral("backup-page2")));
    looker.lookAtModal(open, QStringLiteral("backup-page3"), toPage(3, QStringLiteral("backup-page3")));
}

} // namespace

class TestXcbSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void everyWindowPaints()
    {
        Looker looker;
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        const contacts::Contact rossi{
            QStringLiteral("ROSSI ANNA"), contacts::kListIcon, {QStringLiteral("anna@rossi.it"), QString(), QString()}};
        QVERIFY(contacts::writeContactsFile(f.folder, contacts::contactsFilePath(f.folder, QLatin1Char('a')), {rossi},
                                            contacts::privateFileWriter()));
        const UserFiles files;
        window.show();
        looker.look(&window, QStringLiteral("main-no-card"));
        for (const char* command : {"Opzioni", "Linguaggio", "About", "Vandrel"})
            looker.lookAtModal([&] { window.Action(command)->trigger(); }, QString::fromLatin1(command));
        lookAtFileEncryption(looker, window, files);
        looker.lookAtModal([&] { window.MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard); },
                           QStringLiteral("master-key"));
        looker.lookAtModal(
            [&] {
                window.OpenCardDialog()->AskMasterKey([](const SecureString&) { return TFrmApri::OkOutcome::Close; });
            },
            QStringLiteral("open-card"));

        window.Action("Nuovascheda")->trigger();
        const auto roots = window.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!roots.isEmpty())
            window.GroupTree()->setCurrentItem(roots.first());
        addRecords(window, {{"Banca", "segreta1"}, {"Posta", "segreta2"}});
        window.RecordList()->setCurrentItem(window.RecordList()->topLevelItem(0));
        looker.look(&window, QStringLiteral("main-card"));
        for (const char* command :
             {"Trovapas", "Riepilog", "Sicarc", "Analipas", "Crealfa", "Gruppo", "Parametri", "Inseriscipas"})
            looker.lookAtModal([&] { window.Action(command)->trigger(); }, QString::fromLatin1(command));
        looker.lookAtModal(
            [&] { window.Action("Gruppo")->trigger(); }, QStringLiteral("group-editor-icons"),
            [&](QWidget* d) { looker.lookAtModal([d] { click(d, "SbIco"); }, QStringLiteral("icon-picker")); });
        window.Card().Lv_list.push_back({QStringLiteral("/home/utente/Documenti/relazione annuale.pdf"), "x"});
        looker.lookAtModal([&] { window.Action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor-list"),
                           [&](QWidget* d) {
                               looker.lookAtModal([d] { click(d, "SbTempore"); },
                                                  QStringLiteral("temporary-passwords"));
                           });
        window.Card().Lv_list.clear();
        {
            TFrmClipbo viewer(
                window.CurrentLanguageTable(), [](int) {}, &window);
            viewer.show();
            looker.look(&viewer, QStringLiteral("clipboard-viewer"));
        }
        // The card printed in clear and through a personal alphabet.
        window.Card().Listalfa = shiftedAlphabet();
        window.Session().MarkChanged();
        // The previews ask to be maximised, which takes a window manager: here they get the screen's size.
        const auto fillScreen = [](QWidget* d) { d->setGeometry(d->screen()->availableGeometry()); };
        looker.lookAtModal([&] { window.Action("Inchiaro")->trigger(); }, QStringLiteral("print-clear"), fillScreen);
        looker.lookAtModal([&] { window.Action("Protetto")->trigger(); }, QStringLiteral("print-protected"),
                           fillScreen);

        // Saved under a Master Key: the cipher viewer shows the card file, and the wizard packs it.
        whenModal([](QWidget* d) {
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText("abcde");
            d->findChild<TNivloEdit*>("Edit3")->SetPlainText("abcde");
            d->findChild<QPushButton*>("SbOk")->click();
        });
        window.Action("Salvaconnome")->trigger();
        looker.lookAtModal([&] { window.Action("Vedicifratura")->trigger(); }, QStringLiteral("Vedicifratura"));
        lookAtBackup(looker, window, f.cardPath);

        window.BloccoExecute();
        QVERIFY(window.State().Lab_lok);
        looker.look(&window, QStringLiteral("main-locked"));

        TFrmIntro intro(IntroCallbacks{});
        intro.show();
        looker.look(&intro, QStringLiteral("splash"));
        intro.hide();
        window.close();

        for (const QString& fault : looker.faults())
            qWarning().noquote() << fault;
        QVERIFY2(looker.faults().isEmpty(), "windows above did not paint on the X server");
        QCOMPARE(looker.looked().size(), qsizetype(39));
    }

    // The check refuses a window that paints one colour and passes one that shows its text.
    void checkFindsAFlatWindow()
    {
        QWidget flat;
        flat.setAutoFillBackground(true);
        QPalette palette = flat.palette();
        palette.setColor(QPalette::Window, Qt::black);
        flat.setPalette(palette);
        flat.resize(200, 100);
        flat.show();
        QVERIFY(isFlat(shownByServer(&flat)));

        QPushButton shows(QStringLiteral("Chiudi"));
        shows.resize(200, 100);
        shows.show();
        QVERIFY(!isFlat(shownByServer(&shows)));
    }
};

QTEST_MAIN(TestXcbSmoke)
#include "TestXcbSmoke.moc"
