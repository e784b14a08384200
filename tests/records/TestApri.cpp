#include "CardDialogTestSupport.h"
#include "common/WidgetTestUtil.h"
#include "records/Apri.h"
#include "ui/NivloEdit.h"

#include <QTest>
#include <QToolTip>

using namespace tarvonel;
using namespace tarvonel::test;

class TestApri : public QObject
{
    Q_OBJECT

private slots:
    void keyFieldShowsTheTypingHint_data();
    void keyFieldShowsTheTypingHint();
};

void TestApri::keyFieldShowsTheTypingHint_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Italian")
        << QString() << "Premere Esc per annullare la digitazione\nDigitare la password seguita dal tasto Invio";
    QTest::newRow("pack lines shown as they stand") << "Markup"
                                                    << "<b>Esc</b>\n<i>Invio</i>";
}

void TestApri::keyFieldShowsTheTypingHint()
{
    QFETCH(QString, pack);
    QFETCH(QString, shown);
    CardDialogRig rig;
    if (!pack.isEmpty()) {
        REQUIRE_FIXTURE_KEY();
        QVERIFY(rig.usePack(pack));
    }
    TFrmApri dialog(rig.host());
    QString attached;
    QString balloon;
    auto inspect = [&] {
        // The field takes the focus at show.
        QTRY_VERIFY(dialog.keyField()->hasFocus());
        attached = dialog.keyField()->toolTip();
        QTRY_VERIFY(!QToolTip::text().isEmpty());
        balloon = QToolTip::text();
    };
    whenModal([&](QWidget*) {
        inspect();
        dialog.reject();
    });
    dialog.askMasterKey({});
    QCOMPARE(shownToolTip(attached), shown);
    QCOMPARE(balloon, attached);
}

QTEST_MAIN(TestApri)
#include "TestApri.moc"
