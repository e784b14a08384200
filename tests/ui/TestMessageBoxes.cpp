/*
 * Checks the message boxes a user would really see, by answering each one while it is open. A test
 * first registers an answer with answerNextBox(), then calls the presenter, which returns once the
 * box is closed. In between, the callback copies the look of the box into a Seen and presses a key
 * or clicks a button. The test then compares both the returned value and the Seen.
 */
#include "common/WidgetTestUtil.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// What a box showed: its buttons left to right, its default button, its text and how it reads it.
struct Seen
{
    // The format and icon start at values that the tests don't expect, so a callback that never
    // ran can't pass for a correct box.
    QStringList buttons;
    QString preferred;
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

QStringList buttonsLeftToRight(QMessageBox* box)
{
    // The list from the button box needn't follow the screen order, which depends on the
    // platform's layout. Sorting by x gives that order, but only once the box is laid out, so call
    // this on a shown box.
    QList<QAbstractButton*> buttons = box->findChild<QDialogButtonBox*>()->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// Looks at the next box once it is up, then answers it: with the key given, or by clicking the button
// of that caption.
void answerNextBox(Seen& seen, const std::function<void(QMessageBox*)>& answer)
{
    // The answer is copied into the callback, but seen is held by reference and must outlive the
    // box. Register this before opening the box, because the opening call waits for the answer.
    whenModal([&seen, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen.buttons = buttonsLeftToRight(box);
        seen.preferred = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        // Answering comes last, as it closes the box whose state is read above.
        answer(box);
    });
}

std::function<void(QMessageBox*)> pressKey(Qt::Key key)
{
    return [key](QMessageBox* box) { QTest::keyClick(box, key); };
}

// The caption must match in full: "Sì" doesn't click "Sì a tutti".
std::function<void(QMessageBox*)> clickButton(const QString& caption)
{
    return [caption](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == caption)
                button->click();
    };
}

const QString kYes = QString::fromUtf8("Sì");
const QString kNo = QStringLiteral("No");
// Markup in a text is shown as it stands.
const QString kText = QStringLiteral("<b>Conti.ovn</b> & <i>altro</i>");

} // namespace

// Tests the presenter with real modal boxes. The answer has to go through Qt's own key and click
// handling, so the default and cancel buttons are tested by what they do.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void noticeHasOneOk()
    {
        QtMessageBoxPresenter boxes;
        Seen seen;
        answerNextBox(seen, pressKey(Qt::Key_Return));
        boxes.show(MessageType::Error, QStringLiteral("Errore"), kText);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("Ok")});
        QCOMPARE(seen.caption, QStringLiteral("Errore"));
        QCOMPARE(seen.text, kText);
        // Equal text alone wouldn't prove that the tags are shown, since text() returns them
        // either way.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    // ask() has Yes the default, askDefaultNo() No; Enter takes the default, Esc answers No.
    void questions_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes the default, Enter") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Yes the default, Esc") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("No the default, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("No the default, Esc") << true << int(Qt::Key_Escape) << false;
    }

    // The flag selects the method and its message type together, so the two also check the
    // Question and Warning icons.
    void questions()
    {
        QFETCH(bool, defaultNo);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QtMessageBoxPresenter boxes;
        Seen seen;
        answerNextBox(seen, pressKey(Qt::Key(key)));
        const bool yes = defaultNo ? boxes.askDefaultNo(MessageType::Question, QStringLiteral("Tarvonel"), kText)
                                   : boxes.ask(MessageType::Warning, QStringLiteral("Attenzione"), kText);
        QCOMPARE(yes, answer);
        QCOMPARE(seen.buttons.size(), qsizetype(2));
        // The order isn't checked here, unlike in choice(), where it is part of the rule.
        QVERIFY(seen.buttons.contains(kYes) && seen.buttons.contains(kNo));
        QCOMPARE(seen.preferred, defaultNo ? kNo : kYes);
        QCOMPARE(seen.icon, defaultNo ? QMessageBox::Question : QMessageBox::Warning);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.text, kText);
    }

    // Here Yes is not the default, so true can only come from the click.
    void clickedYes()
    {
        QtMessageBoxPresenter boxes;
        Seen seen;
        answerNextBox(seen, clickButton(kYes));
        QVERIFY(boxes.askDefaultNo(MessageType::Warning, QStringLiteral("Tarvonel"), kText));
    }

    // choose() keeps the buttons in the order given, returns the index of the one clicked, the default
    // one's for Enter and the cancel one's for Esc.
    void choice_data()
    {
        QTest::addColumn<QString>("clicked"); // empty: a key
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << kYes << 0 << 0;
        QTest::newRow("third") << QString::fromUtf8("Sì a tutti") << 0 << 2;
        QTest::newRow("last") << QStringLiteral("No a tutti") << 0 << 3;
        // Enter and Esc both give 1 because choice() passes 1 as default and as cancel index.
        QTest::newRow("Enter") << QString() << int(Qt::Key_Return) << 1;
        QTest::newRow("Esc") << QString() << int(Qt::Key_Escape) << 1;
    }

    void choice()
    {
        QFETCH(QString, clicked);
        QFETCH(int, key);
        QFETCH(int, index);
        const QStringList buttons{kYes, kNo, QString::fromUtf8("Sì a tutti"), QStringLiteral("No a tutti")};
        QtMessageBoxPresenter boxes;
        Seen seen;
        answerNextBox(seen, clicked.isEmpty() ? pressKey(Qt::Key(key)) : clickButton(clicked));
        QCOMPARE(boxes.choose(MessageType::Question, QStringLiteral("Backup"), kText, buttons, 1, 1), index);
        // The captions were sorted by position, so equality proves the order on screen.
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.preferred, kNo);
        QCOMPARE(seen.format, Qt::PlainText);
    }

    // A cancel button apart from the default one: Esc gives the cancel one's index, Enter the default's.
    void choiceCancelApartFromDefault()
    {
        const QStringList buttons{QStringLiteral("Ok"), QStringLiteral("Annulla")};
        QtMessageBoxPresenter boxes;
        Seen seen;
        answerNextBox(seen, pressKey(Qt::Key_Escape));
        QCOMPARE(boxes.choose(MessageType::Question, QStringLiteral("Alfabeto"), kText, buttons, 0, 1), 1);
        QCOMPARE(seen.preferred, QStringLiteral("Ok"));
        // The first answer is used up by the first box, so the second needs its own. It overwrites
        // seen.
        answerNextBox(seen, pressKey(Qt::Key_Return));
        QCOMPARE(boxes.choose(MessageType::Question, QStringLiteral("Alfabeto"), kText, buttons, 0, 1), 0);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "TestMessageBoxes.moc"
