/*
 * Runs the printed alphabet report through a scripted print preview and compares the outcome with
 * a hand-made substitution matrix. A Rig supplies the host callbacks: a fixed clock, a log of the
 * modal calls and a PreviewScript that plays the user, either printing to a PDF in a temporary
 * folder or cancelling. A test sets up the script, builds TFrmStalfa from host() and calls
 * previewAlphabet(). It then judges the returned flags, the text and page data of the PDF, the
 * file's mode, or what the script's inside callback saw in the dialog.
 */
#include "records/Stalfa.h"

#include "ReportTestSupport.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "appdata/LanguageFakes.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Letters stand for their ROT13 partner in the other case and digits d for 9 - d, except: A is "<",
// B is "&" (texts that markup would swallow), z is empty and 5 is a soft hyphen.
AlphabetMatrix fixtureMatrix()
{
    AlphabetMatrix matrix;
    for (int i = 0; i < 26; ++i) {
        matrix.upper[std::size_t(i)] = QString(QChar('a' + (i + 13) % 26));
        matrix.lower[std::size_t(i)] = QString(QChar('A' + (i + 13) % 26));
    }
    for (int i = 0; i < 10; ++i)
        matrix.digits[std::size_t(i)] = QString(QChar('9' - i));
    matrix.upper[0] = QStringLiteral("<");
    matrix.upper[1] = QStringLiteral("&");
    // An empty entry leaves the substitute row with 25 characters for 26 letters, so the
    // lower-case check further down expects a text that ends in L, with no M.
    matrix.lower[25] = QString();
    matrix.digits[5] = QString(QChar(0x00AD));
    return matrix;
}

// The line of the PDF text that holds exactly these characters, one a cell, in this order; -1 when
// none does. pdftotext spaces the cells of a narrow table unevenly, so the spacing is not compared.
int lineOfRow(const QStringList& lines, const QString& characters)
{
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Stripping whitespace turns "A  B C" into "ABC". The whole line must then be equal, so
        // one stray or missing character gives -1 instead of a near match.
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        if (line == characters)
            return i;
    }
    return -1;
}

// Must outlive the report built from host(), because the callbacks capture this. The tests declare
// the Rig before the report, so it is destroyed after it.
struct Rig
{
    LanguageTable language;
    QStringList modal;
    QTemporaryDir dir;
    PreviewScript script;

    AlphabetReportHost host()
    {
        AlphabetReportHost h{language};
        h.beginModalDialog = [this] { modal << QStringLiteral("begin"); };
        h.endModalDialog = [this] { modal << QStringLiteral("end"); };
        // A fixed time makes the printed date predictable: 14:07:30 on 5 March appears as
        // "05/03/2024 14.07", without the seconds.
        h.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30)); };
        h.runPreview = script.runner();
        return h;
    }
};

} // namespace

class TestStalfa : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        icons::ensureIconTheme();
        // Under this umask a file requested with 0666 is created as 0644, so the 0600 checked
        // later has to come from the printing code and not from the environment of the run.
        umask(022);
    }
    void printsTheMatrixOnAPortraitPage();
    void cancelledPreviewPrintsNothing();
    void callersTextsAreShown();
    void textsInAnotherLanguage();
    void previewLayout();
};

void TestStalfa::printsTheMatrixOnAPortraitPage()
{
    if (!havePdfTools())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    Rig r;
    r.script.pdf = r.dir.filePath(QStringLiteral("alphabet.pdf"));
    TFrmStalfa report(r.host());
    const ReportPrintResult result = report.previewAlphabet(fixtureMatrix(), nullptr);
    QVERIFY(result.printed);
    QVERIFY(!result.failed);
    QVERIFY(r.script.previewPages >= 1);
    // Drawing the preview must not create the PDF; the file may appear once the print itself is
    // asked for.
    QVERIFY(!r.script.fileBeforePrint);
    QCOMPARE(r.modal, (QStringList{"begin", "end"}));

    const QStringList lines = pdfLines(r.script.pdf);
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* text : {"Tarvonel Ombrisca Ver 3.0.1", "MATRICE ALFABETO PERSONALE",
                             "STAMPATO IL 05/03/2024 14.07", "Lettere maiuscole", "Lettere minuscole", "Numeri"})
        QVERIFY2(all.contains(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + QLatin1Char('\n') + all));

    // Each section: its plain characters on one line, their substitutes on the next, in the same order.
    const int upper = lineOfRow(lines, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QVERIFY2(upper >= 0, qPrintable(all));
    // upper + 1 demands the very next line, which ties the substitutes to their letters. Finding <
    // and & in front shows that both were printed as text.
    QCOMPARE(lineOfRow(lines, QStringLiteral("<&pqrstuvwxyzabcdefghijklm")), upper + 1);
    const int lower = lineOfRow(lines, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QVERIFY2(lower > upper, qPrintable(all));
    QCOMPARE(lineOfRow(lines, QStringLiteral("NOPQRSTUVWXYZABCDEFGHIJKL")), lower + 1);
    const int digits = lineOfRow(lines, QStringLiteral("0123456789"));
    QVERIFY2(digits > lower, qPrintable(all));
    // The soft hyphen under 5 prints as its mark instead of vanishing.
    QCOMPARE(lineOfRow(lines, QStringLiteral("98765\u229F3210")), digits + 1);

    const PdfInfo info = pdfInfo(r.script.pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY2(isA4(info.pageSize, false),
             qPrintable(QStringLiteral("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(r.script.pdf).constData(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 compares as 0600.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
}

void TestStalfa::cancelledPreviewPrintsNothing()
{
    Rig r;
    r.script.pdf = r.dir.filePath(QStringLiteral("never.pdf"));
    r.script.action = PreviewAction::Cancel;
    TFrmStalfa report(r.host());
    const ReportPrintResult result = report.previewAlphabet(fixtureMatrix(), nullptr);
    QVERIFY(!result.printed);
    // Cancelling is an outcome of its own: neither printed nor failed is set, although the pages
    // were drawn.
    QVERIFY(!result.failed);
    QVERIFY(r.script.previewPages >= 1);
    QVERIFY(!QFile::exists(r.script.pdf));
}

void TestStalfa::callersTextsAreShown()
{
    Rig r;
    r.script.pdf = r.dir.filePath(QStringLiteral("own.pdf"));
    r.script.action = PreviewAction::Cancel;
    QString title;
    QString shown;
    r.script.inside = [&](QPrintPreviewDialog& dialog) {
        title = dialog.windowTitle();
        // The document is looked up by object name among the dialog's children. If it is not
        // found, shown stays empty and the text checks below fail.
        if (auto* document = dialog.findChild<QTextDocument*>(QStringLiteral("Rpalfa")))
            shown = document->toPlainText();
    };
    // Markup in a caller's text has to come through literally: parsed as HTML, "H &amp;" would
    // read "H &" and the search for it would fail.
    const AlphabetReportTexts texts{QStringLiteral("T <b>"), QStringLiteral("H &amp;"), QStringLiteral("D"),
                                    QStringLiteral("U"),     QStringLiteral("L"),       QStringLiteral("N")};
    TFrmStalfa report(r.host());
    report.previewAlphabet(texts, fixtureMatrix(), nullptr);
    QCOMPARE(title, texts.title);
    for (const QString& text : {texts.heading, texts.date, texts.upper, texts.lower, texts.digits})
        QVERIFY2(shown.contains(text), qPrintable(text + QLatin1Char('\n') + shown));
}

void TestStalfa::textsInAnotherLanguage()
{
    // With no name set and nothing loaded, the table answers with the Italian texts.
    LanguageTable italian;
    const QDateTime when(QDate(2024, 12, 31), QTime(9, 5));
    const AlphabetReportTexts own = alphabetReportTexts(italian, when);
    QCOMPARE(own.title, QStringLiteral("Anteprima sostituzione caratteri"));
    QCOMPARE(own.date, QStringLiteral("STAMPATO IL 31/12/2024 09.05"));

    LanguageTable language;
    language.setName(QStringLiteral("Relabel"));
    QCOMPARE(language.load(testing::languageFixtureDir()).outcome, LanguageTable::Outcome::Relabel);
    const AlphabetReportTexts texts = alphabetReportTexts(language, when);
    // The six expected texts carry different numbers, so two captions taken from each other's
    // entry would fail here.
    QCOMPARE(texts.title, QStringLiteral("L653 \u00E8"));
    QCOMPARE(texts.heading, QStringLiteral("L647 \u00E8"));
    QCOMPARE(texts.date, QStringLiteral("L648 \u00E8 31/12/2024 09.05"));
    QCOMPARE(texts.upper, QStringLiteral("L649 \u00E8"));
    QCOMPARE(texts.lower, QStringLiteral("L650 \u00E8"));
    QCOMPARE(texts.digits, QStringLiteral("L273 \u00E8"));
}

void TestStalfa::previewLayout()
{
    for (const double scale : {1.0, 1.25}) {
        ScaledApplicationFont font(scale);
        Rig r;
        r.script.pdf = r.dir.filePath(QStringLiteral("layout.pdf"));
        r.script.action = PreviewAction::Cancel;
        QStringList faults;
        QString title;
        r.script.inside = [&](QPrintPreviewDialog& dialog) {
            title = dialog.windowTitle();
            faults = LayoutCheck().faults(&dialog);
            // A failing QVERIFY returns from the lambda alone; the report call still runs to its
            // end. A scale of 1.25 gives a file name ending in 125.
            QVERIFY(saveScreenshot(&dialog, QStringLiteral("alphabet-report-preview-%1.png").arg(scale * 100)));
        };
        TFrmStalfa report(r.host());
        report.previewAlphabet(fixtureMatrix(), nullptr);
        // The title also proves that the callback ran; otherwise an empty fault list would pass
        // without a dialog having been examined.
        QCOMPARE(title, QStringLiteral("Anteprima sostituzione caratteri"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

// The .moc include has to follow because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestStalfa)
#include "TestStalfa.moc"
