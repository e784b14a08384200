/*
 * Prints the password records of a card, in clear or through the personal alphabet. A print
 * command stores the mode, a list of record indexes is made for the whole card or the visible
 * group, and RecordLines() turns it into decrypted or substituted lines. Print() builds the
 * document from those lines, wipes its working strings and shows the preview. A missing list, as
 * opposed to an empty one, means that nothing may be printed and ends the command before any
 * dialog opens.
 */
#include "Stpasw.h"

#include "ClipboardCopy.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace tarvonel {

namespace {

constexpr char kProductTitle[] = "Tarvonel Ombrisca Ver 3.0.1";
constexpr int kReportPicture = 8;
const QString kPictureName = QStringLiteral("tarvonel-report:picture");

QTextCharFormat textFormat(const QString& family, qreal points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

const QString kSans = QStringLiteral("DejaVu Sans");
// User names and passwords in a fixed-width face, where 0 and O, l and 1 differ.
const QString kMono = QStringLiteral("DejaVu Sans Mono");

void insertTitleBand(QTextDocument& document, QTextCursor& cursor, const PasswordReportTexts& texts)
{
    const QIcon picture = icons::large(kReportPicture);
    if (!picture.isNull()) {
        document.addResource(QTextDocument::ImageResource, QUrl(kPictureName), picture.pixmap(64, 64).toImage());
        QTextImageFormat image;
        image.setName(kPictureName);
        image.setWidth(32);
        image.setHeight(32);
        cursor.insertImage(image);
        cursor.insertText(QStringLiteral("  "), textFormat(kSans, 14, true));
    }
    cursor.insertText(QString::fromLatin1(kProductTitle), textFormat(kSans, 14, true));
    QTextBlockFormat edition;
    edition.setTopMargin(4);
    edition.setBottomMargin(10);
    cursor.insertBlock(edition);
    cursor.insertText(texts.edition, textFormat(kSans, 10));
    // An explicit default format ends the band: a bare insertBlock() would carry the edition
    // line's margins over to the block in front of the table.
    cursor.insertBlock(QTextBlockFormat());
}

} // namespace

PasswordReportTexts passwordReportTexts(const LanguageTable& language)
{
    PasswordReportTexts texts;
    texts.title = language.text(653, QStringLiteral("Anteprima e stampa password"));
    texts.edition = language.text(651, QStringLiteral("Elenco delle password della scheda"));
    // The order is that of the table's columns; buildPasswordReport() fills the cells by number,
    // so both have to change together.
    texts.headings = {language.text(95, QStringLiteral("IDENTIFICATIVI")),
                      language.text(96, QStringLiteral("SITO WEB")),
                      language.text(586, QStringLiteral("USERNAME")).toUpper(),
                      language.text(587, QStringLiteral("PASSWORD")).toUpper()};
    return texts;
}

std::unique_ptr<QTextDocument> buildPasswordReport(const PasswordReportTexts& texts,
                                                   const std::vector<PasswordReportLine>& lines)
{
    auto document = std::make_unique<QTextDocument>();
    document->setObjectName(QStringLiteral("Repasw"));
    // No undo history: it would keep a second copy of every text.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(QFont(kSans, 9));
    QTextOption wrapping = document->defaultTextOption();
    // A long password or web address may have no space to wrap at. Breaking anywhere as a last
    // resort keeps it within its column's share of the page.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(wrapping);

    QTextCursor cursor(document.get());
    insertTitleBand(*document, cursor, texts);

    QTextTableFormat table;
    table.setHeaderRowCount(1);
    table.setBorder(1);
    table.setBorderBrush(QBrush(Qt::black));
    table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table.setBorderCollapse(true);
    table.setCellSpacing(0);
    table.setCellPadding(4);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The four shares add up to 100 percent, the full table width; widening one column means
    // narrowing another.
    table.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 24), QTextLength(QTextLength::PercentageLength, 28),
         QTextLength(QTextLength::PercentageLength, 22), QTextLength(QTextLength::PercentageLength, 26)});
    // One row more than there are records, for the headings: record 0 goes into row 1. With no
    // records the table is the heading row alone.
    QTextTable* grid = cursor.insertTable(static_cast<int>(lines.size()) + 1, 4, table);

    const QTextCharFormat heading = textFormat(kSans, 10, true);
    QTextTableCellFormat headingCell;
    headingCell.setBackground(QColor(225, 225, 225));
    for (int column = 0; column < 4; ++column) {
        QTextTableCell cell = grid->cellAt(0, column);
        cell.setFormat(headingCell);
        cell.firstCursorPosition().insertText(texts.headings[static_cast<std::size_t>(column)], heading);
    }

    const QTextCharFormat sans = textFormat(kSans, 9);
    const QTextCharFormat mono = textFormat(kMono, 9);
    int row = 1;
    for (const PasswordReportLine& line : lines) {
        grid->cellAt(row, 0).firstCursorPosition().insertText(visibleReportText(line.identifier), sans);
        grid->cellAt(row, 1).firstCursorPosition().insertText(visibleReportText(line.site), sans);
        grid->cellAt(row, 2).firstCursorPosition().insertText(visibleReportText(line.userName), mono);
        grid->cellAt(row, 3).firstCursorPosition().insertText(visibleReportText(line.password), mono);
        ++row;
    }
    return document;
}

TFrmStpasw::TFrmStpasw(PasswordPrintHost host) : m_host(std::move(host)) {}

bool TFrmStpasw::InchiaroExecute(QWidget* parent)
{
    // The mode has to be set before the call, because PrintCardRecords() takes none and reads this
    // field. It stays set afterwards, so a direct call to a Print...Records() method uses the mode
    // of the last command.
    m_Lab_stamp = PrintMode::Clear;
    return PrintCardRecords(parent);
}

bool TFrmStpasw::ProtettoExecute(QWidget* parent)
{
    m_Lab_stamp = PrintMode::Protected;
    return PrintCardRecords(parent);
}

bool TFrmStpasw::In1Click(QWidget* parent)
{
    m_Lab_stamp = PrintMode::Clear;
    return PrintGroupRecords(parent);
}

bool TFrmStpasw::Inmodalitprotetta1Click(QWidget* parent)
{
    m_Lab_stamp = PrintMode::Protected;
    return PrintGroupRecords(parent);
}

std::optional<std::vector<PasswordReportLine>> TFrmStpasw::CardRecordLines(PrintMode mode) const
{
    // The list is simply 0, 1, 2 and so on, which lets the card print share RecordLines() with the
    // group print.
    std::vector<int> records(m_host.card.Lv_pas1.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<int>(i);
    return RecordLines(records, mode, m_host.dropping);
}

std::optional<std::vector<PasswordReportLine>> TFrmStpasw::GroupRecordLines(PrintMode mode) const
{
    const CardData& card = m_host.card;
    std::vector<int> records;
    for (std::size_t i = 0; i < card.Lv_pas1.size(); ++i) {
        // Counts how many visible rows show record i and adds its index that often. With three
        // records and Lv_pas holding 2, 0, 2 the counts are 1, 0 and 2, so the list becomes 0, 2,
        // 2: card order, not row order. An entry of Lv_pas that matches no record is never
        // counted, so every index in the list is valid.
        const auto rows = std::count(card.Lv_pas.begin(), card.Lv_pas.end(), static_cast<int>(i));
        records.insert(records.end(), static_cast<std::size_t>(rows), static_cast<int>(i));
    }
    return RecordLines(records, mode, m_host.keeping);
}

// Expects indexes that exist in Lv_pas1 and does not check them; both callers derive them from its
// size. An empty list gives an empty result, not nullopt, so an empty card still reaches the
// preview.
std::optional<std::vector<PasswordReportLine>> TFrmStpasw::RecordLines(const std::vector<int>& records, PrintMode mode,
                                                                       const Substitution& userNames) const
{
    const bool isProtected = mode == PrintMode::Protected;
    // Checked before anything is decrypted. Both rules must be set whatever the caller passes,
    // since passwords go through the keeping rule and calling an empty std::function throws. This
    // refusal shows no message, unlike a failed decryption.
    if (isProtected && (m_host.card.Listalfa.isEmpty() || !userNames || !m_host.keeping))
        return std::nullopt;

    std::vector<PasswordReportLine> lines;
    lines.reserve(records.size());
    try {
        for (int index : records) {
            const TPasswordRecord& record = m_host.card.Lv_pas1[static_cast<std::size_t>(index)];
            QString password = cp1252::toUnicode(m_host.keys.DecryptWithRecordKey(record.PASSWORD).view());
            PasswordReportLine line{record.IDENTIFICATIVO, record.URL, record.USER_NAME, {}};
            if (isProtected) {
                line.userName = userNames(record.USER_NAME);
                line.password = m_host.keeping(password);
                // Once substituted, the plain password has no further use here, so it is not kept
                // until the print ends.
                wipeUnsharedText(password);
            } else {
                // Moved, not copied, so that no second QString shares the text with the line.
                line.password = std::move(password);
            }
            lines.push_back(std::move(line));
        }
    } catch (const std::exception&) {
        // One failure gives up the whole report: if the third of five records throws, the two
        // finished lines are wiped, the message is shown once and no partial list gets out. A
        // substitution that throws ends here too.
        for (PasswordReportLine& line : lines)
            wipeUnsharedText(line.password);
        m_host.messages.ShowMsgOperationFailed();
        return std::nullopt;
    }
    return lines;
}

bool TFrmStpasw::PrintCardRecords(QWidget* parent)
{
    return Print(CardRecordLines(m_Lab_stamp), parent);
}

bool TFrmStpasw::PrintGroupRecords(QWidget* parent)
{
    return Print(GroupRecordLines(m_Lab_stamp), parent);
}

// Takes the lines by value, so they are its own to wipe. False covers a refused list, a closed
// preview and a failed print alike; for a refused list, any message has already been shown by
// RecordLines().
bool TFrmStpasw::Print(std::optional<std::vector<PasswordReportLine>> lines, QWidget* parent)
{
    if (!lines)
        return false;
    const PasswordReportTexts texts = passwordReportTexts(m_host.language);
    std::unique_ptr<QTextDocument> report = buildPasswordReport(texts, *lines);
    // The document holds its own copies now; the working strings go.
    for (PasswordReportLine& line : *lines) {
        // A QString copy can share its data with the card's record, as a user name in a clear
        // print may. A wipe that ignored sharing could overwrite the card's own text.
        wipeUnsharedText(line.userName);
        wipeUnsharedText(line.password);
    }

    m_host.beginModalDialog();
    // The document is handed over to the preview, so `report` is empty from here on; only the
    // texts are still used.
    const ReportPrintResult result = previewReport(std::move(report), reportPageLayout(QPageLayout::Landscape),
                                                   texts.title, parent, m_host.runPreview);
    // The modal state ends before the failure message and the clipboard step, so both run outside
    // it.
    m_host.endModalDialog();
    if (result.failed)
        m_host.messages.ShowMsgOperationFailed();
    if (result.printed)
        RepaswAfterPrint();
    return result.printed;
}

void TFrmStpasw::RepaswAfterPrint()
{
    // The option is asked after each successful print, so a change made in the meantime counts. A
    // host that sets no function of its own gets the clipboard emptied.
    if (m_host.clearClipboardAfterPrint())
        m_host.clipboard.clear();
}

} // namespace tarvonel
