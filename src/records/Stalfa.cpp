/*
 * Lays out the personal alphabet as a printable text document and runs it through the report
 * preview. The short previewAlphabet() collects the texts for the current language and time, then
 * passes them to the longer one, which builds the document and shows it between the host's two
 * modal dialog calls. A single cursor writes the document from top to bottom, so the order of the
 * insert calls is the order on paper.
 */
#include "Stalfa.h"

#include "ui/Icons.h"
#include "appdata/LanguageTable.h"

#include <QBrush>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <span>

namespace tarvonel {

namespace {

constexpr char kProductTitle[] = "Tarvonel Ombrisca Ver 3.0.1";
constexpr int kReportPicture = 11;
const QString kPictureName = QStringLiteral("tarvonel-alphabet:picture");
const QString kSans = QStringLiteral("DejaVu Sans");
const QString kMono = QStringLiteral("DejaVu Sans Mono");

QTextCharFormat textFormat(const QString& family, qreal points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// One section: its caption, then the plain characters from `first` on over their substitutes.
void insertSection(QTextCursor& cursor, const QString& caption, QChar first, std::span<const QString> substitutes)
{
    QTextBlockFormat spaced;
    spaced.setTopMargin(12);
    spaced.setBottomMargin(4);
    cursor.insertBlock(spaced);
    cursor.insertText(caption, textFormat(kSans, 11, true));

    // The report's arrays give 26, 26 and 10 columns. The shares below divide by this number, so
    // the span must not be empty.
    const int columns = static_cast<int>(substitutes.size());
    QTextTableFormat table;
    table.setBorder(1);
    table.setBorderBrush(QBrush(Qt::black));
    table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table.setBorderCollapse(true);
    table.setCellSpacing(0);
    table.setCellPadding(2);
    table.setAlignment(Qt::AlignLeft);
    QList<QTextLength> widths;
    for (int column = 0; column < columns; ++column)
        widths << QTextLength(QTextLength::PercentageLength, 100.0 / columns);
    table.setColumnWidthConstraints(widths);
    // Scales the table so that a cell is equally wide in every section: 26 letters take 100
    // percent of the page, 10 digits about 38.5, and either way a column gets 100/26, about 3.8
    // percent of the page.
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100.0 * columns / 26));
    QTextTable* grid = cursor.insertTable(2, columns, table);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    const QTextCharFormat plain = textFormat(kMono, 11, true);
    const QTextCharFormat substitute = textFormat(kMono, 11);
    for (int column = 0; column < columns; ++column) {
        QTextCursor top = grid->cellAt(0, column).firstCursorPosition();
        top.setBlockFormat(centred);
        // Counts up from the section's first character, 'A' + 25 giving 'Z' and '0' + 9 giving
        // '9', so the substitutes must come in character order without gaps.
        top.insertText(QString(QChar(first.unicode() + column)), plain);
        QTextCursor bottom = grid->cellAt(1, column).firstCursorPosition();
        bottom.setBlockFormat(centred);
        bottom.insertText(visibleReportText(substitutes[static_cast<std::size_t>(column)]), substitute);
    }
    // insertTable() leaves the cursor in the first cell. Without this move the next section's
    // caption and table would land inside this grid.
    cursor.movePosition(QTextCursor::End);
}

} // namespace

AlphabetReportTexts alphabetReportTexts(const LanguageTable& language, const QDateTime& printed)
{
    AlphabetReportTexts texts;
    const QString when = printed.toString(QStringLiteral("dd/MM/yyyy hh.mm"));
    texts.title = language.text(653, QStringLiteral("Anteprima sostituzione caratteri"));
    texts.heading = language.text(647, QStringLiteral("MATRICE ALFABETO PERSONALE"));
    // Italian uses the fixed wording and does not look up entry 648; the other languages put that
    // entry and a space before the time.
    texts.date = language.isItalian() ? QStringLiteral("STAMPATO IL ") + when
                                      : language.text(648, QString()) + QLatin1Char(' ') + when;
    texts.upper = language.text(649, QStringLiteral("Lettere maiuscole"));
    texts.lower = language.text(650, QStringLiteral("Lettere minuscole"));
    texts.digits = language.text(273, QStringLiteral("Numeri"));
    return texts;
}

std::unique_ptr<QTextDocument> buildAlphabetMatrixReport(const AlphabetReportTexts& texts, const AlphabetMatrix& matrix)
{
    auto document = std::make_unique<QTextDocument>();
    document->setObjectName(QStringLiteral("Rpalfa"));
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(QFont(kSans, 10));

    QTextCursor cursor(document.get());
    const QIcon picture = icons::large(kReportPicture);
    // Without the icon the title line simply starts with the product name.
    if (!picture.isNull()) {
        // The image is found through its name, so the resource must be added under the same
        // kPictureName that the image format carries. The 64 pixel picture is shown at 32, which
        // leaves it finer detail on paper.
        document->addResource(QTextDocument::ImageResource, QUrl(kPictureName), picture.pixmap(64, 64).toImage());
        QTextImageFormat image;
        image.setName(kPictureName);
        image.setWidth(32);
        image.setHeight(32);
        cursor.insertImage(image);
        cursor.insertText(QStringLiteral("  "), textFormat(kSans, 14, true));
    }
    cursor.insertText(QString::fromLatin1(kProductTitle), textFormat(kSans, 14, true));

    QTextBlockFormat spaced;
    spaced.setTopMargin(10);
    cursor.insertBlock(spaced);
    cursor.insertText(texts.heading, textFormat(kSans, 13, true));
    // insertBlock() without a format takes over that of the current block, so the date line has
    // the heading's top margin of 10 as well.
    cursor.insertBlock();
    cursor.insertText(texts.date, textFormat(kSans, 9));

    insertSection(cursor, texts.upper, QLatin1Char('A'), matrix.upper);
    insertSection(cursor, texts.lower, QLatin1Char('a'), matrix.lower);
    insertSection(cursor, texts.digits, QLatin1Char('0'), matrix.digits);
    return document;
}

ReportPrintResult TFrmStalfa::previewAlphabet(const AlphabetMatrix& matrix, QWidget* parent)
{
    // Language and clock are read at each call, so a form that is kept for several prints still
    // shows the current time.
    return previewAlphabet(alphabetReportTexts(m_host.language, m_host.now()), matrix, parent);
}

ReportPrintResult TFrmStalfa::previewAlphabet(const AlphabetReportTexts& texts, const AlphabetMatrix& matrix,
                                              QWidget* parent)
{
    // beginModalDialog() and endModalDialog() belong together around the preview; a return added
    // between them has to call the second one too.
    m_host.beginModalDialog();
    const ReportPrintResult result =
        previewReport(buildAlphabetMatrixReport(texts, matrix), reportPageLayout(QPageLayout::Portrait), texts.title,
                      parent, m_host.runPreview);
    m_host.endModalDialog();
    return result;
}

} // namespace tarvonel
