// The keyboard in the dialogs, opened through the main window: the order in which Tab visits their
// controls, Enter on the default button and Esc from a plain field.
#include "ActiveWindow.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "contacts/Rubrica.h"
#include "files/Cifrafile.h"
#include "records/Salva.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// The first control Tab reaches in `window`: the first of its focus chain that takes the focus by Tab.
QWidget* firstStop(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy() &&
            w->window() == window)
            return w;
    }
    return nullptr;
}

// The names of the controls Tab visits from the first until it comes back to it.
QStringList tabWalk(QWidget* window)
{
    QStringList names;
    if (!makeActive(window))
        return names;
    QWidget* first = firstStop(window);
    if (!first)
        return names;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 100; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        // A part of a control (a tab widget's bar) is named as the control.
        while (focus->objectName().isEmpty() && focus->parentWidget() && focus->parentWidget() != window)
            focus = focus->parentWidget();
        names << focus->objectName();
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        // Back at the first, or held where it was (a field that keeps the focus while it is unfit).
        if (QApplication::focusWidget() == first || QApplication::focusWidget() == before)
            break;
    }
    return names;
}

// A card with its root group chosen, as the record editor needs.
void openCard(TFrmMain& window)
{
    window.Action("Nuovascheda")->trigger();
    const auto roots = window.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!roots.isEmpty())
        window.GroupTree()->setCurrentItem(roots.first());
}

// Opens a window of the main window, runs `act` in it and closes it; false when it did not open.
bool inWindow(TFrmMain& main, const QString& window, const std::function<void(QWidget*)>& act)
{
    bool opened = false;
    whenModal([&](QWidget* d) {
        opened = true;
        act(d);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
            dialog->reject();
    });
    if (window == QLatin1String("master key"))
        main.MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard);
    else
        main.Action(window)->trigger();
    return opened;
}

} // namespace

class TestDialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void tabVisitsTheControlsInReadingOrder_data();
    void tabVisitsTheControlsInReadingOrder();
    void enterPressesTheDefaultAndEscCloses_data();
    void enterPressesTheDefaultAndEscCloses();
};

void TestDialogKeyboard::tabVisitsTheControlsInReadingOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("order");

    // The record from top to bottom (its group and icon buttons are its fields), the password with its
    // masked mode, the dictionary it is rated against, then the button row from left to right. Tab
    // enters a group of radio buttons at the chosen one.
    QTest::newRow("record editor") << "Inseriscipas"
                                   << ""
                                   << QStringList{"SbGrp",  "SbIco",     "Edparola", "EdIdent", "EdSito", "EdUser",
                                                  "Edit1",  "Cb1",       "Cbx3",     "Rb1",     "Svand",  "SbSalva",
                                                  "SbVirt", "SbTempore", "SbOk",     "SbClose", "SbHelp"};
    // Tab leaves the list of languages, whose arrows move among its rows.
    QTest::newRow("language") << "Linguaggio"
                              << "" << QStringList{"Lw1", "SbOk", "SbClose", "SbHelp"};
    // The verification takes no focus while the key is shorter than five characters.
    QTest::newRow("master key") << "master key"
                                << "" << QStringList{"Cbx3", "Rb1", "Cb1", "Edit1"};
    QTest::newRow("master key, key typed")
        << "master key"
        << "key" << QStringList{"Cbx3",    "Rb1",    "Cb1",  "Edit1",   "Edit3", "Svand",
                                "SbSalva", "SbVirt", "SbOk", "SbClose", "SbHelp"};
    // The list and the cipher above, the password below them; the tool bars take no focus.
    QTest::newRow("file encryption") << "Cifrafile"
                                     << "" << QStringList{"Lw2", "CbAlg", "Cbx3", "Rb1", "Cb1", "Edit1"};
    QTest::newRow("file encryption, files listed, key typed")
        << "Cifrafile"
        << "files, key" << QStringList{"Lw2",     "CbAlg",  "Cbx3",   "Rb1",   "Cb1",  "Edit1",   "Edit3",
                                       "SbSalva", "SbApri", "SbVirt", "Svand", "SbOk", "SbClose", "SbHelp"};
    // The contact's fields are filled in their order: an empty name keeps the focus.
    QTest::newRow("address book") << "Cifrafile"
                                  << "address book" << QStringList{"Edit7"};
    QTest::newRow("address book, fields filled")
        << "Cifrafile"
        << "address book, filled"
        << QStringList{"Edit7", "EdUno", "Edue", "Edtre", "FTSet", "Lw2", "Lw3", "SbOk", "SbClose", "SbHelp"};
}

void TestDialogKeyboard::tabVisitsTheControlsInReadingOrder()
{
    QFETCH(QString, window);
    QFETCH(QString, state);
    QFETCH(QStringList, order);
    MainWindowFixture f;
    f.window->show();
    QVERIFY(makeActive(f.window.get()));
    if (window == QLatin1String("Inseriscipas"))
        openCard(*f.window);
    QStringList walked;
    QTemporaryDir folder;
    const bool opened = inWindow(*f.window, window, [&](QWidget* d) {
        if (state.startsWith(QLatin1String("files"))) {
            QFile plain(folder.filePath(QStringLiteral("relazione.txt")));
            if (plain.open(QIODevice::WriteOnly) && plain.write("contenuto\n") > 0) {
                plain.close();
                qobject_cast<TFrmCifrafile*>(d)->AddDroppedNames({plain.fileName()});
            }
        }
        if (state.contains(QLatin1String("key")))
            d->findChild<TNivloEdit*>(QStringLiteral("Edit1"))->SetPlainText("abcde");
        if (state.startsWith(QLatin1String("address book"))) {
            whenModal([&](QWidget* book) {
                if (state.endsWith(QLatin1String("filled"))) {
                    for (const char* name : {"Edit7", "EdUno", "Edue", "Edtre"})
                        book->findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("rossi@posta.it"));
                }
                walked = tabWalk(book);
                qobject_cast<QDialog*>(book)->reject();
            });
            d->findChild<QToolButton*>(QStringLiteral("TbRub"))->click();
            return;
        }
        walked = tabWalk(d);
    });
    QVERIFY(opened);
    QCOMPARE(walked, order);
}

void TestDialogKeyboard::enterPressesTheDefaultAndEscCloses_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // the control with the focus
    QTest::addColumn<QString>("typed");   // its text before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clicked"); // the button the key clicks, if any
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("left"); // the control's text after the key

    const int enter = Qt::Key_Return;
    const int esc = Qt::Key_Escape;
    QTest::newRow("language: Enter in the list") << "Linguaggio"
                                                 << "Lw1"
                                                 << "" << enter << "SbOk" << true << "";
    QTest::newRow("language: keypad Enter in the list") << "Linguaggio"
                                                        << "Lw1"
                                                        << "" << int(Qt::Key_Enter) << "SbOk" << true << "";
    QTest::newRow("language: Esc in the list") << "Linguaggio"
                                               << "Lw1"
                                               << "" << esc << "" << true << "";
    QTest::newRow("language: Enter on Chiudi") << "Linguaggio"
                                               << "SbClose"
                                               << "" << enter << "SbClose" << true << "";
    QTest::newRow("options: Enter in a number field") << "Opzioni"
                                                      << "Edit1"
                                                      << "5" << enter << "SbOk" << true << "5";
    QTest::newRow("options: Esc in a number field") << "Opzioni"
                                                    << "Edit1"
                                                    << "5" << esc << "" << true << "5";
    QTest::newRow("options: Enter on a check box") << "Opzioni"
                                                   << "Cb3"
                                                   << "" << enter << "SbOk" << true << "";
    QTest::newRow("options: Esc in the empty word field") << "Opzioni"
                                                          << "EdRic"
                                                          << "" << esc << "" << true << "";
    // The word field keeps its own keys: Esc empties the word typed, Enter looks it up.
    QTest::newRow("options: Esc in the word field empties the word") << "Opzioni"
                                                                     << "EdRic"
                                                                     << "casa" << esc << "" << false << "";
    QTest::newRow("options: Enter in the word field looks it up") << "Opzioni"
                                                                  << "EdRic"
                                                                  << "casa" << enter << "" << false << "casa";
    QTest::newRow("options: Enter on Chiudi") << "Opzioni"
                                              << "SbClose"
                                              << "" << enter << "SbClose" << true << "";
    QTest::newRow("security parameters: Enter in the cipher list") << "Parametri"
                                                                   << "CbAlg"
                                                                   << "" << enter << "SbOk" << true << "";
    QTest::newRow("security parameters: Esc in the cipher list") << "Parametri"
                                                                 << "CbAlg"
                                                                 << "" << esc << "" << true << "";
    QTest::newRow("security parameters: Enter on Chiudi") << "Parametri"
                                                          << "SbClose"
                                                          << "" << enter << "SbClose" << true << "";
}

void TestDialogKeyboard::enterPressesTheDefaultAndEscCloses()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, clicked);
    QFETCH(bool, closes);
    QFETCH(QString, left);
    MainWindowFixture f;
    f.window->show();
    QVERIFY(makeActive(f.window.get()));
    if (window == QLatin1String("Parametri"))
        openCard(*f.window);
    const QStringList buttons{QStringLiteral("SbOk"), QStringLiteral("SbClose"), QStringLiteral("SbHelp")};
    QStringList pressed;
    bool stayed = false;
    QString after;
    const bool opened = inWindow(*f.window, window, [&](QWidget* d) {
        auto* target = d->findChild<QWidget*>(control);
        if (!target)
            return;
        // The control's page of a tab widget comes to the front.
        for (QWidget* w = target; w && w != d; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setText(typed);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QString& name : buttons) {
            if (auto* button = d->findChild<QPushButton*>(name))
                spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
            else
                spies.push_back(nullptr);
        }
        if (!makeActive(d))
            return;
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        for (std::size_t i = 0; i < spies.size(); ++i) {
            if (spies[i] && !spies[i]->isEmpty())
                pressed << buttons.at(qsizetype(i));
        }
        stayed = d->isVisible();
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            after = edit->text();
    });
    QVERIFY(opened);
    QCOMPARE(pressed, clicked.isEmpty() ? QStringList() : QStringList{clicked});
    QCOMPARE(!stayed, closes);
    QCOMPARE(after, left);
}

QTEST_MAIN(TestDialogKeyboard)
#include "TestDialogKeyboard.moc"
