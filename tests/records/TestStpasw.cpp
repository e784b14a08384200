/*
 * Drives the four print commands of the password report against a small card with known records,
 * through a scripted preview that prints to a PDF or cancels. The Rig owns the card, keys,
 * messages, clipboard and script, and host() hands them to TFrmStpasw, so a test changes the Rig
 * and then reads back the effects. Expected protected texts follow from a ROT13 alphabet and two
 * substitution rules implemented here. The PDF is read with the poppler tools where content
 * matters, and tests that need them are skipped when they are missing. Two tests call the text and
 * document builders directly, without a preview.
 */
#include "records/Stpasw.h"

#include "ClipboardTestSupport.h"
#include "ReportTestSupport.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "ui/Icons.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>

#include <sys/stat.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// A personal alphabet made by hand for these tests: every letter stands for its ROT13 partner in the
// other case (A gives n, n gives A), every digit d for 9 - d.
QStringList rot13Alphabet()
{
    // Gives 62 lines of two characters, the plain one first and its substitute second: "An", "aN",
    // "09", "54". Characters such as "." and "-" get no line, and that is where the two rules
    // below differ.
    QStringList lines;
    for (char c = 'A'; c <= 'Z'; ++c)
        lines << QString(QChar(c)) + QChar('a' + (c - 'A' + 13) % 26);
    for (char c = 'a'; c <= 'z'; ++c)
        lines << QString(QChar(c)) + QChar('A' + (c - 'a' + 13) % 26);
    for (char c = '0'; c <= '9'; ++c)
        lines << QString(QChar(c)) + QChar('9' - (c - '0'));
    return lines;
}

// The two rules, written here from their description: each character is compared with the first
// character of every line; the dropping rule appends the rest of each matching line (a character
// without a line adds nothing), the keeping rule appends the character and lets each matching line
// replace it with the rest of the line.
QString dropping(const QStringList& alphabet, const QString& text)
{
    // With the ROT13 lines, "Ab1.x" becomes "nO8K": the dot matches no line and disappears. Two
    // lines for the same character would both add their rest.
    QString out;
    for (QChar c : text) {
        for (const QString& line : alphabet) {
            if (!line.isEmpty() && line[0] == c)
                out += line.mid(1);
        }
    }
    return out;
}

QString keeping(const QStringList& alphabet, const QString& text)
{
    QString out;
    for (QChar c : text) {
        out += c;
        for (const QString& line : alphabet) {
            if (!line.isEmpty() && line[0] == c) {
                // The character was appended first, so a match has to take it off again before
                // adding its substitute. For "Ab1.x" this gives "nO8.K"; the dot finds no line and
                // stays.
                out.chop(1);
                out += line.mid(1);
            }
        }
    }
    return out;
}

// Root > Lavoro, Root > Casa; Lavoro holds "Banca" and "Posta", Casa "Forum", in the card order
// Banca, Forum, Posta. Lavoro is the group shown.
struct Rig
{
    Rig()
    {
        // The record key has to exist before add() runs, since add() encrypts the password with
        // it.
        keys.MakeRecordKey();
        card.Tw2 = {{0, QStringLiteral("Root")}, {1, QStringLiteral("Lavoro")}, {1, QStringLiteral("Casa")}};
        card.ListBox11 = {97, 5, 6};
        add(1, "Banca", "www.banca.it", "mario.rossi@mail", "Ab1.x");
        add(2, "Forum", "forum.org", "luigi", "Zz9-Q");
        add(1, "Posta", "------", "------", "pw");
        card.Listalfa = rot13Alphabet();
        card.selectedGroup = 1;
        // Comes after the records and the selected group are in place, as the list is filled from
        // the card's state at this point.
        card.FillRecordList();
        // Non-empty content lets a test see whether a print emptied the clipboard.
        clipboard.content = QStringLiteral("copied before the print");
    }

    void add(int group, const char* identifier, const char* site, const char* user, const char* password)
    {
        TPasswordRecord record;
        record.IDENTIFICATIVO = QString::fromUtf8(identifier);
        record.URL = QString::fromUtf8(site);
        record.USER_NAME = QString::fromUtf8(user);
        record.PASSWORD = keys.EncryptWithRecordKey(password);
        record.ABX = group;
        // The group number doubles as an index into Tw2, so the tree must be set before records
        // are added and group must be a valid position: 1 gives "Lavoro", 2 gives "Casa".
        record.GRUPPI = card.Tw2[std::size_t(group)].text;
        // The seconds are the number of records already on the card, padded to two digits, so a
        // record added after two others ends in ".02".
        record.DATA = QStringLiteral("01/02/24 10.20.%1").arg(card.Lv_pas1.size(), 2, 10, QLatin1Char('0'));
        card.AppendRecord(record);
    }

    PasswordPrintHost host()
    {
        PasswordPrintHost h{card, keys, sounds.language, sounds.messages, clipboard};
        // Read when the report asks, not when the host is built, so a test may still change
        // lineThirtySix after constructing the report.
        h.clearClipboardAfterPrint = [this] { return lineThirtySix; };
        h.dropping = [this](const QString& text) { return dropping(card.Listalfa, text); };
        h.keeping = [this](const QString& text) { return keeping(card.Listalfa, text); };
        h.beginModalDialog = [this] { modal << QStringLiteral("begin"); };
        h.endModalDialog = [this] { modal << QStringLiteral("end"); };
        h.runPreview = script.runner();
        return h;
    }

    QString pdfPath(const QString& name) const { return dir.filePath(name); }

    KeyStore keys;
    CardData card;
    SoundRig sounds;
    FakeClipboard clipboard;
    bool lineThirtySix = true;
    QStringList modal;
    QTemporaryDir dir;
    PreviewScript script;
};

// Lets one data-driven test reach the four entry points: Inchiaro and Protetto print the whole
// card, In1 and Inmodalitprotetta1 the selected group, the second of each pair with substituted
// texts.
enum class Command { Inchiaro, Protetto, In1, Inmodalitprotetta1 };

bool run(TFrmStpasw& report, Command command)
{
    switch (command) {
    case Command::Inchiaro:
        return report.InchiaroExecute(nullptr);
    case Command::Protetto:
        return report.ProtettoExecute(nullptr);
    case Command::In1:
        return report.In1Click(nullptr);
    case Command::Inmodalitprotetta1:
        return report.Inmodalitprotetta1Click(nullptr);
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

QStringList cellTexts(QTextDocument& document, int row)
{
    QStringList texts;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        // Child frames that are not tables, and tables with too few rows, are passed over, so a
        // row past the end gives an empty list instead of an invalid cell.
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table || row >= table->rows())
            continue;
        for (int column = 0; column < table->columns(); ++column) {
            QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
            // Selecting from the first to the last position of the cell yields its characters
            // without formatting. Markup that had been parsed would therefore be missing from the
            // result.
            cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            texts << cursor.selectedText();
        }
    }
    return texts;
}

const QStringList kHeadings = {QStringLiteral("IDENTIFICATIVI"), QStringLiteral("SITO WEB"), QStringLiteral("USERNAME"),
                               QStringLiteral("PASSWORD")};

} // namespace

// QFETCH and addColumn need these types registered as metatypes. The macro has to stand outside
// any namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(tarvonel::test::PreviewAction)

class TestStpasw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        icons::ensureIconTheme();
        umask(022);
    }
    void printsTheRecordsOfEachCommand_data();
    void printsTheRecordsOfEachCommand();
    void emptyCardPrintsTheHeadingsOnOnePage();
    void longCardRepeatsTheHeadingsOnEveryPage();
    void pdfFileIsOwnerOnly_data();
    void pdfFileIsOwnerOnly();
    void afterPrintClearsTheClipboardOnlyWhenPrinted_data();
    void afterPrintClearsTheClipboardOnlyWhenPrinted();
    void passwordThatDoesNotDecryptShowsNoPreview();
    void reportGoesWhenThePreviewCloses();
    void textsArePlainText();
    void headingsInAnotherLanguage();
    void previewLayout();
};

void TestStpasw::printsTheRecordsOfEachCommand_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<QStringList>>("rows");
    // Texts that must not occur anywhere in the PDF. The protected rows list the clear values and
    // also the user name as the other rule would give it, so using the wrong rule is caught:
    // "ZNEVBEBFFVZNVY" belongs to the card print, "ZNEVB.EBFFV@ZNVY" to the group print.
    QTest::addColumn<QStringList>("absent");

    // Protected, the card print drops what the alphabet has no line for from the user names
    // ("------" prints as nothing); the group print keeps it in place. Passwords keep it in both.
    QTest::newRow("card in clear") << Command::Inchiaro
                                   << QList<QStringList>{{"Banca", "www.banca.it", "mario.rossi@mail", "Ab1.x"},
                                                         {"Forum", "forum.org", "luigi", "Zz9-Q"},
                                                         {"Posta", "------", "------", "pw"}}
                                   << QStringList{"ZNEVB", "nO8.K"};
    QTest::newRow("card protected") << Command::Protetto
                                    << QList<QStringList>{{"Banca", "www.banca.it", "ZNEVBEBFFVZNVY", "nO8.K"},
                                                          {"Forum", "forum.org", "YHVTV", "mM0-d"},
                                                          {"Posta", "------", "", "CJ"}}
                                    << QStringList{"mario", "Ab1.x", "luigi", "Zz9-Q", "ZNEVB.EBFFV@ZNVY"};
    QTest::newRow("group in clear") << Command::In1
                                    << QList<QStringList>{{"Banca", "www.banca.it", "mario.rossi@mail", "Ab1.x"},
                                                          {"Posta", "------", "------", "pw"}}
                                    << QStringList{"Forum", "luigi"};
    QTest::newRow("group protected") << Command::Inmodalitprotetta1
                                     << QList<QStringList>{{"Banca", "www.banca.it", "ZNEVB.EBFFV@ZNVY", "nO8.K"},
                                                           {"Posta", "------", "------", "CJ"}}
                                     << QStringList{"Forum", "mario", "Ab1.x", "ZNEVBEBFFVZNVY"};
}

void TestStpasw::printsTheRecordsOfEachCommand()
{
    if (!havePdfTools())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    QFETCH(Command, command);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, absent);

    Rig r;
    r.script.pdf = r.pdfPath(QStringLiteral("report.pdf"));
    TFrmStpasw report(r.host());
    QVERIFY(run(report, command));
    QCOMPARE(r.script.runs, 1);
    QVERIFY(r.script.previewPages >= 1);
    QVERIFY2(!r.script.fileBeforePrint, "the preview's own drawing wrote the file");
    // Checked before the second print further down, because the list is not reset between prints.
    QCOMPARE(r.modal, (QStringList{"begin", "end"}));

    const QStringList lines = pdfLines(r.script.pdf);
    const int headings = lineOfCells(lines, kHeadings);
    QVERIFY2(headings >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    int previous = headings;
    for (const QStringList& row : rows) {
        const int line = lineOfCells(lines, row);
        // Starting from the heading line and asking for a strictly later line each time proves
        // both that the row exists and that the records keep their card order.
        QVERIFY2(line > previous, qPrintable(row.join(QLatin1Char('|')) + QStringLiteral("\n") + lines.join('\n')));
        previous = line;
    }
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QString& text : absent)
        QVERIFY2(!all.contains(text), qPrintable(text));

    const PdfInfo info = pdfInfo(r.script.pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY2(isA4(info.pageSize, true),
             qPrintable(QStringLiteral("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));

    // The next print starts from the card again: nothing of this one stays in it.
    r.script.pdf = r.pdfPath(QStringLiteral("second.pdf"));
    // The same report object now prints the group in clear. Substituted texts left over from a
    // protected print would break the Banca row, and records left from a whole-card print would
    // bring Forum back.
    QVERIFY(report.In1Click(nullptr));
    const QStringList second = pdfLines(r.script.pdf);
    QVERIFY(lineOfCells(second, {"Banca", "www.banca.it", "mario.rossi@mail", "Ab1.x"}) >= 0);
    QCOMPARE(lineOfCells(second, {"Forum", "forum.org", "luigi", "Zz9-Q"}), -1);
}

void TestStpasw::emptyCardPrintsTheHeadingsOnOnePage()
{
    if (!havePdfTools())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    Rig r;
    r.card.Lv_pas1.clear();
    // The records were cleared directly, so the index and then the list are rebuilt by hand to
    // keep them in step with the empty card.
    r.card.RebuildListIndex();
    r.card.FillRecordList();
    r.script.pdf = r.pdfPath(QStringLiteral("empty.pdf"));
    TFrmStpasw report(r.host());
    // An empty card is no error: the command still returns true and writes a page.
    QVERIFY(report.InchiaroExecute(nullptr));

    const QStringList lines = pdfLines(r.script.pdf);
    QVERIFY2(lineOfCells(lines, kHeadings) >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Tarvonel Ombrisca Ver 3.0.1")));
    const PdfInfo info = pdfInfo(r.script.pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY(isA4(info.pageSize, true));
}

void TestStpasw::longCardRepeatsTheHeadingsOnEveryPage()
{
    if (!havePdfTools())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    Rig r;
    for (int i = 0; i < 80; ++i)
        r.add(2, qPrintable(QStringLiteral("Voce %1").arg(i, 2, 10, QLatin1Char('0'))), "example.org", "utente",
              "segreto");
    r.script.pdf = r.pdfPath(QStringLiteral("long.pdf"));
    TFrmStpasw report(r.host());
    QVERIFY(report.InchiaroExecute(nullptr));

    const int pages = pdfInfo(r.script.pdf).pages;
    QVERIFY(pages >= 2);
    int records = 0;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines =
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), r.script.pdf, QStringLiteral("-")})
                .split(QLatin1Char('\n'));
        QVERIFY2(lineOfCells(lines, kHeadings) >= 0, qPrintable(QString::number(page)));
        for (int i = 0; i < 80; ++i) {
            const QString id = QStringLiteral("Voce %1").arg(i, 2, 10, QLatin1Char('0'));
            // Counts a record once for each page it is found on: a lost one lowers the total below
            // 80, one printed on two pages raises it.
            records += lineOfCells(lines, {id, "example.org", "utente", "segreto"}) >= 0 ? 1 : 0;
        }
    }
    QCOMPARE(records, 80);
}

void TestStpasw::pdfFileIsOwnerOnly_data()
{
    QTest::addColumn<bool>("existedBefore");
    QTest::newRow("new file") << false;
    QTest::newRow("file that was readable by all") << true;
}

void TestStpasw::pdfFileIsOwnerOnly()
{
    QFETCH(bool, existedBefore);
    Rig r;
    r.script.pdf = r.pdfPath(QStringLiteral("owner.pdf"));
    if (existedBefore) {
        QFile old(r.script.pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file that the print replaces");
        old.close();
        // Writing over an existing file normally keeps its mode, so this case would stay at 0644
        // unless the print sets 0600 itself. The explicit chmod makes the starting mode
        // independent of the umask.
        QVERIFY(::chmod(QFile::encodeName(r.script.pdf).constData(), 0644) == 0);
    }
    TFrmStpasw report(r.host());
    QVERIFY(report.InchiaroExecute(nullptr));

    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(r.script.pdf).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QFile pdf(r.script.pdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The header at the very start shows that the PDF replaced the older text instead of being
    // added after it.
    QVERIFY(pdf.readAll().startsWith("%PDF-"));
}

void TestStpasw::afterPrintClearsTheClipboardOnlyWhenPrinted_data()
{
    QTest::addColumn<bool>("lineThirtySix");
    QTest::addColumn<PreviewAction>("action");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("clears");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    const QStringList failed{QStringLiteral("Impossibile eseguire l'operazione!")};
    QTest::newRow("printed, option on") << true << PreviewAction::Print << false << true << 1 << none;
    QTest::newRow("printed, option off") << false << PreviewAction::Print << false << true << 0 << none;
    QTest::newRow("preview drawn, then cancelled") << true << PreviewAction::Cancel << false << false << 0 << none;
    // Shares the false result with the cancelled case; the message box is what tells a failed
    // print from a cancelled one.
    QTest::newRow("print refused by the file") << true << PreviewAction::Print << true << false << 0 << failed;
}

void TestStpasw::afterPrintClearsTheClipboardOnlyWhenPrinted()
{
    QFETCH(bool, lineThirtySix);
    QFETCH(PreviewAction, action);
    QFETCH(bool, unwritable);
    QFETCH(bool, printed);
    QFETCH(int, clears);
    QFETCH(QStringList, messages);

    Rig r;
    r.lineThirtySix = lineThirtySix;
    r.script.action = action;
    // A missing folder makes the file impossible to create even for root, for whom permission bits
    // would be no obstacle.
    r.script.pdf =
        unwritable ? r.pdfPath(QStringLiteral("no-such-folder/report.pdf")) : r.pdfPath(QStringLiteral("r.pdf"));
    TFrmStpasw report(r.host());
    QCOMPARE(report.InchiaroExecute(nullptr), printed);
    QVERIFY(r.script.previewPages >= 1);
    QCOMPARE(r.clipboard.clears(), clears);
    // The content is checked next to the counter: it must be empty after the one clear and
    // untouched in the other cases.
    QCOMPARE(r.clipboard.content.isEmpty(), clears == 1);
    QStringList shown;
    for (const auto& box : r.sounds.boxes.shown)
        shown << box.text;
    QCOMPARE(shown, messages);
    QCOMPARE(QFile::exists(r.script.pdf), printed);
}

void TestStpasw::passwordThatDoesNotDecryptShowsNoPreview()
{
    Rig r;
    // Index 2 is Posta, which belongs to the selected group Lavoro as well as to the card, so the
    // group commands meet the bad password too. Forum at index 1 would be outside their selection.
    r.card.Lv_pas1[2].PASSWORD = "not a cipher text";
    r.script.pdf = r.pdfPath(QStringLiteral("never.pdf"));
    TFrmStpasw report(r.host());
    for (Command command : {Command::Inchiaro, Command::Protetto, Command::In1, Command::Inmodalitprotetta1}) {
        // Emptied on each pass so that the size check counts the boxes of one command. The same
        // report object serves all four, so a failure must not spoil the next command.
        r.sounds.boxes.shown.clear();
        QVERIFY(!run(report, command));
        QCOMPARE(r.sounds.boxes.shown.size(), 1);
        QCOMPARE(r.sounds.boxes.shown[0].text, QStringLiteral("Impossibile eseguire l'operazione!"));
    }
    // No preview run and no modal call means that the passwords are decrypted before the dialog is
    // prepared; one bad record stops the whole report.
    QCOMPARE(r.script.runs, 0);
    QVERIFY(r.modal.isEmpty());
    QCOMPARE(r.clipboard.clears(), 0);
    QVERIFY(!QFile::exists(r.script.pdf));
}

void TestStpasw::reportGoesWhenThePreviewCloses()
{
    Rig r;
    r.script.pdf = r.pdfPath(QStringLiteral("gone.pdf"));
    // A QPointer turns null when its object is destroyed, which makes the end of the document
    // observable without owning it.
    QPointer<QTextDocument> shown;
    QString plain;
    r.script.inside = [&](QPrintPreviewDialog& dialog) {
        shown = dialog.findChild<QTextDocument*>(QStringLiteral("Repasw"));
        if (shown)
            plain = shown->toPlainText();
    };
    for (PreviewAction action : {PreviewAction::Cancel, PreviewAction::Print}) {
        r.script.action = action;
        shown = nullptr;
        plain.clear();
        TFrmStpasw report(r.host());
        report.InchiaroExecute(nullptr);
        // Proves that the document was really found and held a clear password; without this, the
        // null check below would also pass if the lookup had failed.
        QVERIFY(plain.contains(QStringLiteral("Ab1.x")));
        // The report object is still in scope here, so the document must have gone with the
        // preview and not merely with the form.
        QVERIFY(shown.isNull());
    }
}

void TestStpasw::textsArePlainText()
{
    const QString markup = QStringLiteral("<b>Banca</b> &amp; <i>x</i>");
    // Tags and entities are placed in all four columns. If a cell were parsed as HTML, "a&lt;b"
    // would come back as "a<b" and the comparison would fail.
    const std::vector<PasswordReportLine> lines{
        {markup, QStringLiteral("<a href=\"x\">sito</a>"), QStringLiteral("a&lt;b"), QStringLiteral("p<br>w\u00AD!")}};
    LanguageTable italian;
    std::unique_ptr<QTextDocument> document = buildPasswordReport(passwordReportTexts(italian), lines);
    QCOMPARE(cellTexts(*document, 0), kHeadings);
    // A soft hyphen would vanish on paper: it prints as a mark of its own.
    QCOMPARE(cellTexts(*document, 1), (QStringList{markup, QStringLiteral("<a href=\"x\">sito</a>"),
                                                   QStringLiteral("a&lt;b"), QStringLiteral("p<br>w\u229F!")}));
}

void TestStpasw::headingsInAnotherLanguage()
{
    LanguageTable language;
    language.setName(QStringLiteral("Relabel"));
    QCOMPARE(language.load(testing::languageFixtureDir()).outcome, LanguageTable::Outcome::Relabel);
    const PasswordReportTexts texts = passwordReportTexts(language);
    QCOMPARE(texts.title, QStringLiteral("L653 \u00E8"));
    QCOMPARE(texts.edition, QStringLiteral("L651 \u00E8"));
    // Without records the document still has its heading row, which is what row 0 reads.
    std::unique_ptr<QTextDocument> document = buildPasswordReport(texts, {});
    QCOMPARE(cellTexts(*document, 0), (QStringList{QStringLiteral("L95 \u00E8"), QStringLiteral("L96 \u00E8"),
                                                   QStringLiteral("L586 \u00C8"), QStringLiteral("L587 \u00C8")}));
}

void TestStpasw::previewLayout()
{
    for (const double scale : {1.0, 1.25}) {
        ScaledApplicationFont font(scale);
        Rig r;
        r.script.pdf = r.pdfPath(QStringLiteral("layout.pdf"));
        r.script.action = PreviewAction::Cancel;
        QStringList faults;
        QString title;
        r.script.inside = [&](QPrintPreviewDialog& dialog) {
            title = dialog.windowTitle();
            // Collected while the dialog is open and judged after the command returns, so a layout
            // fault does not interrupt the preview.
            faults = LayoutCheck().faults(&dialog);
            QVERIFY(saveScreenshot(&dialog, QStringLiteral("password-report-preview-%1.png").arg(scale * 100)));
        };
        TFrmStpasw report(r.host());
        report.ProtettoExecute(nullptr);
        // Stays empty if the callback did not run, so an untouched fault list cannot pass for a
        // good layout.
        QCOMPARE(title, QStringLiteral("Anteprima e stampa password"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestStpasw)
#include "TestStpasw.moc"
