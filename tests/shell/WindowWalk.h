/*
 * Drives the main window of a fixture through its commands and hands each window it reaches to a
 * callback. A modal window blocks the call that opens it, so timers started before that call find
 * the window from inside its own event loop, act on it and close it. These steps nest: a window's
 * preparation can open, look at and close another one above it. The order of the walk matters,
 * because later steps use the records, the saved file and the unlocked card that earlier ones
 * leave behind.
 */
#pragma once

#include "MainWindowFixture.h"
#include "backup/Backup.h"
#include "common/WidgetTestUtil.h"
#include "contacts/ContactsFile.h"
#include "contacts/Rubrica.h"
#include "files/Cifrafile.h"
#include "generator/Genera.h"
#include "records/Apri.h"
#include "records/Salva.h"
#include "shell/Intro.h"
#include "shell/Main.h"
#include "ui/KeyFileDialogs.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace tarvonel::testing {

// Opens every window of the program the way a user reaches it (its command, its button, the file
// dialogs and previews of the default seams) over the main window of a fixture, and hands each one,
// shown, to `look`. The windows that did not open are `missing()`.
class WindowWalk
{
public:
    using Look = std::function<void(QWidget* window, const QString& name)>;

    // The callback runs synchronously while the window is still up. It must not be empty: it is
    // called without a check, and an empty std::function throws.
    explicit WindowWalk(Look look) : m_look(std::move(look)) {}

    // What the window looked at now lays over its own content on purpose, by objectName.
    const QSet<QString>& overlays() const { return m_overlays; }
    // Filled in walk order with the names given to lookAtModal(). A missing window does not stop
    // the walk, so check this after walk() returns.
    const QStringList& missing() const { return m_missing; }

    void look(QWidget* window, const QString& name)
    {
        // Lets pending layout, show and paint events run first, so that the callback sees the
        // window after the last tab change or click has taken effect.
        QCoreApplication::processEvents();
        m_look(window, name);
    }

    // Every tab of the window's tab widgets, one after the other.
    void lookAtTabs(QWidget* window, const QString& name)
    {
        // The search is recursive, so tab widgets inside the pages of other tab widgets are found
        // too. Visibility is tested when each one's turn comes, which skips those on a page not
        // shown at that moment.
        const auto tabWidgets = window->findChildren<QTabWidget*>();
        bool looked = false;
        for (QTabWidget* tabs : tabWidgets) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                // Disabled tabs are skipped but still count in the name: with the second of three
                // tabs disabled, the names end in -tab1 and -tab3.
                if (!tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                look(window, QStringLiteral("%1-tab%2").arg(name).arg(i + 1));
                looked = true;
            }
            // Back to the page the user would see, so that the next tab widget is looked at with
            // this one as it was.
            tabs->setCurrentIndex(current);
        }
        // A window with no visible tab widget, or with no enabled tab, is still looked at once,
        // under its plain name.
        if (!looked)
            look(window, name);
    }

    // Opens a modal window through `open`, looks at it and closes it; `prepare` acts on it first (opens
    // its keyboard, or a window of its own to look at). `overlays` are what this window lays over its
    // own content.
    void lookAtModal(const std::function<void()>& open, const QString& name, bool tabs = true,
                     const std::function<void(QWidget*)>& prepare = {}, const QSet<QString>& overlays = {})
    {
        // Kept because calls nest: a window opened from `prepare` replaces the overlays with its
        // own set and must give back those of the window below before that one is looked at.
        const QSet<QString> outer = m_overlays;
        // The modal window already up, or null. When calls nest, this is the window underneath,
        // which the poll must not take for the one being opened.
        QWidget* before = QApplication::activeModalWidget();
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        // Runs inside the event loop that `open` enters for the modal window. Capturing the locals
        // by reference works because they outlive that loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == before)
                return;
            // Stopped before anything else, so that the window is handled once even though
            // `prepare` may run event loops of its own.
            poll.stop();
            seen = true;
            m_overlays = overlays;
            if (prepare)
                prepare(modal);
            if (tabs)
                lookAtTabs(modal, name);
            else
                look(modal, name);
            m_overlays = outer;
            // Rejecting ends the dialog as if cancelled, which lets the blocked `open` return
            // without accepting what was entered.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        // Expected to block until the handler above closes the window. If it returns without a new
        // modal window having been found, the name goes into the missing list.
        open();
        poll.stop();
        m_overlays = outer;
        if (!seen)
            m_missing << name;
    }

    // The whole walk: the main window without a card, with a new card of three records, saved and
    // locked, every window and dialog on the way, and the splash.
    void walk(MainWindowFixture& f)
    {
        TFrmMain& window = *f.window;
        const contacts::Contact rossi{
            QStringLiteral("ROSSI ANNA"), contacts::kListIcon, {QStringLiteral("anna@rossi.it"), QString(), QString()}};
        contacts::writeContactsFile(f.folder, contacts::contactsFilePath(f.folder, QLatin1Char('a')), {rossi},
                                    contacts::privateFileWriter());
        // Lives until the end of walk(), since its destructor deletes the folder and the
        // file-encryption and address-book steps need these files.
        QTemporaryDir userFiles;
        QStringList listed;
        for (const char* name : {"relazione annuale.pdf", "foto delle vacanze.jpg"})
            listed << writeFile(userFiles, QString::fromLatin1(name));
        // The name of the first listed file plus .Criptato, in the same folder, so that one listed
        // file has an encrypted twin and the photo has none.
        const QString encrypted = writeFile(userFiles, QStringLiteral("relazione annuale.pdf.Criptato"));

        // No card.
        lookAtTabs(&window, QStringLiteral("main-no-card"));
        lookAtModal([&] { window.Action("Opzioni")->trigger(); }, QStringLiteral("options"));
        // Opened a second time because the sound file dialog can only be reached from inside it.
        // The dialog is looked at and closed first, then the options window with the event still
        // selected.
        lookAtModal([&] { window.Action("Opzioni")->trigger(); }, QStringLiteral("options-sound"), false,
                    [&](QWidget* d) {
                        chooseSoundEvent(d);
                        lookAtModal([d] { click(d, "SbApri"); }, QStringLiteral("sound-file-dialog"), false);
                    });
        lookAtModal([&] { window.Action("Linguaggio")->trigger(); }, QStringLiteral("language"));
        lookAtModal([&] { window.Action("About")->trigger(); }, QStringLiteral("about"));
        lookAtModal([&] { window.Action("Vandrel")->trigger(); }, QStringLiteral("generator"));
        lookAtModal([&] { generator::chooseAnalysisExportFile(&window, QStringLiteral("Salva lista analisi")); },
                    QStringLiteral("generator-export-dialog"), false);
        walkFileEncryption(window, listed, encrypted);
        lookAtModal([&] { window.MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard); },
                    QStringLiteral("master-key"));
        const auto openKeyboard = [](QWidget* d) { click(d, "SbVirt"); };
        lookAtModal([&] { window.MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard); },
                    QStringLiteral("master-key-keyboard"), false, openKeyboard);
        // The first call only builds the dialog function; the second pair of parentheses runs it.
        lookAtModal([&] { KeyFileSaveDialog(&window, window.CurrentLanguageTable())(); },
                    QStringLiteral("key-file-save-dialog"), false);
        lookAtModal([&] { KeyFileOpenDialog(&window, window.CurrentLanguageTable())(); },
                    QStringLiteral("key-file-open-dialog"), false);
        const auto openCard = [&] {
            window.OpenCardDialog()->AskMasterKey([](const SecureString&) { return TFrmApri::OkOutcome::Close; });
        };
        lookAtModal(openCard, QStringLiteral("open-card"));
        lookAtModal(openCard, QStringLiteral("open-card-keyboard"), false, openKeyboard);

        // A new card with three records.
        window.Action("Nuovascheda")->trigger();
        selectGroup(window, QStringLiteral("Root"));
        addRecords(window, {{"Banca", "segreta1"}, {"Posta elettronica", "segreta2"}, {"Lavoro", "segreta3"}});
        window.RecordList()->setCurrentItem(window.RecordList()->topLevelItem(0));
        lookAtTabs(&window, QStringLiteral("main-card"));
        lookAtModal([&] { window.Action("Trovapas")->trigger(); }, QStringLiteral("search"));
        lookAtModal([&] { window.Action("Riepilog")->trigger(); }, QStringLiteral("card-summary"));
        lookAtModal([&] { window.Action("Sicarc")->trigger(); }, QStringLiteral("card-security"));
        lookAtModal([&] { window.Action("Analipas")->trigger(); }, QStringLiteral("password-analysis"));
        lookAtModal([&] { window.Action("Crealfa")->trigger(); }, QStringLiteral("personal-alphabet"), false,
                    [](QWidget* d) { click(d, "Tb1"); });
        lookAtModal([&] { window.Action("Gruppo")->trigger(); }, QStringLiteral("group-editor"));
        lookAtModal([&] { window.Action("Gruppo")->trigger(); }, QStringLiteral("group-editor-again"), false,
                    [&](QWidget* d) { lookAtModal([d] { click(d, "SbIco"); }, QStringLiteral("icon-picker"), false); });
        lookAtModal([&] { window.Action("Parametri")->trigger(); }, QStringLiteral("security-parameters"));
        lookAtModal([&] { window.Action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor"));
        lookAtModal([&] { window.Action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor-keyboard"), false,
                    openKeyboard);
        // Put straight into the card's list for the next step only.
        window.Card().Lv_list.push_back({QStringLiteral("/home/utente/Documenti/relazione annuale.pdf"), "x"});
        lookAtModal([&] { window.Action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor-again"), false,
                    [&](QWidget* d) {
                        lookAtModal([d] { click(d, "SbTempore"); }, QStringLiteral("temporary-passwords"), false);
                    });
        // Drops the whole list, not just the entry added above, before the card is printed and
        // saved.
        window.Card().Lv_list.clear();
        lookAtModal([&] { window.Action("Vediclipbo")->trigger(); }, QStringLiteral("clipboard-viewer"), false);
        lookAtModal([&] { window.Action("Inchiaro")->trigger(); }, QStringLiteral("print-clear"), false);
        lookAtModal([&] { window.Action("Protetto")->trigger(); }, QStringLiteral("print-protected"), false);

        // Saved under a Master Key: the cipher viewer shows the card file, the wizard packs it; then locked.
        whenModal([](QWidget* d) {
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText("abcde");
            d->findChild<TNivloEdit*>("Edit3")->SetPlainText("abcde");
            d->findChild<QPushButton*>("SbOk")->click();
        });
        // The handler above must already be waiting here, because the modal window can hold this
        // call until SbOk is pressed.
        window.Action("Salvaconnome")->trigger();
        lookAtModal([&] { window.Action("Riepilog")->trigger(); }, QStringLiteral("card-summary-saved"));
        lookAtModal([&] { window.Action("Vedicifratura")->trigger(); }, QStringLiteral("cipher-viewer"), false);
        walkBackup(window, f.cardPath);
        // Locking comes after all the steps that work on the open card.
        window.BloccoExecute();
        QCoreApplication::processEvents();
        look(&window, QStringLiteral("main-locked"));

        // Not a modal window: show() returns at once, so it is looked at directly, without
        // polling.
        TFrmIntro intro(IntroCallbacks{});
        intro.show();
        look(&intro, QStringLiteral("splash"));
        intro.hide();
    }

    // Does nothing if the button is absent, and QAbstractButton::click() does nothing if it is
    // disabled. Inside lookAtModal() either case shows up as a missing window.
    static void click(QWidget* window, const char* button)
    {
        if (auto* found = window->findChild<QAbstractButton*>(QString::fromLatin1(button)))
            found->click();
    }

private:
    // Gives the path back even when the write fails; a failure is only a warning in the log.
    static QString writeFile(const QTemporaryDir& dir, const QString& name)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("contenuto\n") <= 0)
            qWarning("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // The first event of the options' sound list that takes a sound of its own, selected.
    static void chooseSoundEvent(QWidget* options)
    {
        auto* events = options->findChild<QTreeWidget*>(QStringLiteral("Tw1"));
        auto* browse = options->findChild<QAbstractButton*>(QStringLiteral("SbApri"));
        if (!events || !browse)
            return;
        // The browse button tells whether an event takes a sound: the loop stops at the first item
        // whose selection enables it. If none does, the last item stays selected and the click
        // that follows opens nothing.
        for (QTreeWidgetItemIterator it(events); *it && !browse->isEnabled(); ++it)
            events->setCurrentItem(*it);
    }

    // Takes the first exact match at any depth of the tree; without a match the current group
    // stays.
    static void selectGroup(TFrmMain& window, const QString& name)
    {
        const auto items = window.GroupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (!items.isEmpty())
            window.GroupTree()->setCurrentItem(items.first());
    }

    // Types the records into the record editor, one Ok each, then closes it.
    static void addRecords(TFrmMain& window, const QList<QPair<QString, QByteArray>>& records)
    {
        // The records are captured by value because the handler runs later. The editor has to stay
        // open after each Ok, as the loop fills the same fields again.
        test::whenModal([records](QWidget* d) {
            for (const auto& [identifier, password] : records) {
                d->findChild<QLineEdit*>("EdIdent")->setText(identifier);
                d->findChild<TNivloEdit*>("Edit1")->SetPlainText(password.toStdString());
                d->findChild<QPushButton*>("SbOk")->click();
            }
            d->findChild<QPushButton*>("SbClose")->click();
        });
        window.Action("Inseriscipas")->trigger();
    }

    // Acts on the next modal window that opens over the one active now.
    static void whenModal(std::function<void(QWidget*)> act)
    {
        QWidget* before = QApplication::activeModalWidget();
        // On the heap, unlike the timer in lookAtModal(), because this function returns before the
        // window appears. It polls until a new modal window opens, so each call must be followed
        // by something that opens one, or it will act on an unrelated later window.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act, before] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != before) {
                timer->stop();
                // The deletion waits until control is back in the event loop, so the timer is not
                // destroyed inside its own handler.
                timer->deleteLater();
                act(modal);
            }
        });
        timer->start();
    }

    // The file-encryption window, empty and with files listed, its keyboard in the list's place, and the
    // windows of its tools: the open dialog, a file's properties, the folder picker, the address book
    // with its open dialog and its send window.
    void walkFileEncryption(TFrmMain& window, const QStringList& listed, const QString& encrypted)
    {
        const auto open = [&window] { window.Action("Cifrafile")->trigger(); };
        const auto listFiles = [&listed](QWidget* d) {
            if (auto* files = qobject_cast<TFrmCifrafile*>(d))
                files->AddDroppedNames(listed);
        };
        lookAtModal(open, QStringLiteral("file-encryption"), false, [&](QWidget* d) {
            lookAtModal([d] { click(d, "Tbcfile"); }, QStringLiteral("files-dialog"), false);
        });
        // The photo has no encrypted twin beside it: its row shows its sizes and their chart.
        lookAtModal(open, QStringLiteral("file-encryption-files"), false, [&](QWidget* d) {
            listFiles(d);
            // Row 1 is the photo, the second name listed. The count is checked first because there
            // may be fewer rows.
            if (auto* rows = d->findChild<QTreeWidget*>(QStringLiteral("Lw2")); rows && rows->topLevelItemCount() > 1) {
                const QRect photo = rows->visualItemRect(rows->topLevelItem(1));
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, photo.center());
                QCoreApplication::processEvents();
            }
        });
        lookAtModal(open, QStringLiteral("file-encryption-tools"), false, [&](QWidget* d) {
            listFiles(d);
            lookAtModal([d] { click(d, "TbFile"); }, QStringLiteral("file-properties"), false);
            lookAtModal([d] { click(d, "Tbcdir"); }, QStringLiteral("folder-picker"), false);
        });
        // Panel1 counts as an overlay for this opening only; the other openings of the same window
        // pass an empty set.
        lookAtModal(open, QStringLiteral("file-encryption-keyboard"), false,
                    [&](QWidget* d) {
                        listFiles(d);
                        click(d, "SbVirt");
                    },
                    {QStringLiteral("Panel1")});
        lookAtModal(open, QStringLiteral("file-encryption-address"), false, [&](QWidget* d) {
            lookAtModal([d] { click(d, "TbRub"); }, QStringLiteral("address-book"), false,
                        [&](QWidget* b) {
                            auto* book = qobject_cast<TFrmRubrica*>(b);
                            if (!book)
                                return;
                            lookAtModal([b] { click(b, "TbOpen"); }, QStringLiteral("send-list-dialog"), false);
                            QTreeWidget* contacts = book->ContactList();
                            contacts->setCurrentItem(contacts->topLevelItem(0));
                            // Setting the current item from code is not a click, so the click
                            // handlers of both lists are called by hand.
                            book->Lw2Click();
                            book->AddDroppedNames({encrypted});
                            book->Lw3Click();
                            lookAtModal([b] { click(b, "TbInvia"); }, QStringLiteral("send-window"), false);
                        });
        });
    }

    // The backup wizard's three pages, with the dialogs choosing the cards, the archive and the folder
    // to extract into.
    void walkBackup(TFrmMain& window, const QString& card)
    {
        const auto open = [&window] { window.Action("Backup")->trigger(); };
        lookAtModal(open, QStringLiteral("backup"), false);
        // Builds the preparation for a given page. The inner lambda holds its own copies of the
        // card path and page number, since it runs after this one has returned.
        const auto toPage = [this, card](int page) {
            return [this, card, page](QWidget* d) {
                auto* wizard = qobject_cast<TFrmBackup*>(d);
                if (!wizard)
                    return;
                lookAtModal([wizard] { wizard->SbAvanClick(); }, QStringLiteral("backup-cards-dialog"), false,
                            [card](QWidget* dialog) {
                                // The name Qt gives the file name field of its own, non-native
                                // file dialog.
                                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                                    name->setText(card);
                            });
                // The dialog above was closed, not accepted: the wizard chooses the card again.
                whenModal([card](QWidget* dialog) {
                    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                        // The name field has the focus, which selectFile() leaves alone.
                        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                            name->setText(card);
                        // accept() is protected in QFileDialog but public in QDialog. The call is
                        // virtual, so the file dialog's own version still runs.
                        static_cast<QDialog*>(files)->accept();
                    }
                });
                // Opens the cards dialog again, this time accepted by the waiting handler, so the
                // wizard can move on.
                wizard->SbAvanClick();
                lookAtModal([wizard] { wizard->SbdirClick(); }, QStringLiteral("backup-archive-dialog"), false);
                // toPage(2) stops after the archive dialog; toPage(3) advances once more.
                if (page == 3)
                    wizard->SbAvanClick();
            };
        };
        lookAtModal(open, QStringLiteral("backup-page2"), false, toPage(2));
        lookAtModal(open, QStringLiteral("backup-page3"), false, toPage(3));
        lookAtModal(open, QStringLiteral("backup-extract"), false, [this, card](QWidget* d) {
            auto* wizard = qobject_cast<TFrmBackup*>(d);
            if (!wizard)
                return;
            click(d, "Rb2");
            wizard->SbAvanClick();
            // The card file's own path fills the archive field, so the wizard has the name of an
            // existing file when it advances.
            wizard->ArchivePath()->setEditText(card);
            wizard->SbAvanClick();
            lookAtModal([wizard] { wizard->SbSfoClick(); }, QStringLiteral("backup-folder-dialog"), false);
        });
    }

    Look m_look;
    // Describes the window being looked at right now, so it is meant to be read from inside the
    // callback; lookAtModal() puts the previous set back afterwards.
    QSet<QString> m_overlays;
    QStringList m_missing;
};

} // namespace tarvonel::testing
