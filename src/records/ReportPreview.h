#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QTextDocument;
class QWidget;

namespace tarvonel {

// Shows a report's preview dialog and returns when it has closed. By default the dialog's exec();
// tests show it, print from it or close it themselves.
using PreviewRunner = std::function<void(QPrintPreviewDialog& dialog)>;

struct ReportPrintResult
{
    bool printed = false; // the preview's print command sent the whole report to the printer or file
    bool failed = false;  // it tried, and the printer or the file refused
};

// A text as a report draws it: each soft hyphen (U+00AD), which a printer leaves out of a word,
// becomes a squared minus (U+229F), which no character of the alphabet's pool looks like.
QString visibleReportText(QString text);

// A4 with 10 mm margins, in the given orientation.
QPageLayout reportPageLayout(QPageLayout::Orientation orientation);

// The preview renders the same pages as the print: is this paint request the preview's own?
bool isPreviewRendering(const QPrinter& printer);

// Paints the document on the printer page by page (the table's heading row repeats on every page).
// False when the printer or its file cannot be painted on.
bool paintReport(QTextDocument& document, QPrinter& printer);

// A paint that really prints. A PDF file is made, or cut down, with mode 0600 before the first page
// goes into it, so the report is never readable by others, and keeps that mode afterwards.
bool printReport(QTextDocument& document, QPrinter& printer);

// Shows the document in a maximised modal print preview (four fifths of the screen where no window
// manager maximises it), its page fitted to the width, titled `title`, from whose print command the
// user prints it. The document becomes a child of the dialog and goes with it, and with every page
// the preview drew from it, when the preview closes.
ReportPrintResult previewReport(std::unique_ptr<QTextDocument> document, const QPageLayout& layout,
                                const QString& title, QWidget* parent, const PreviewRunner& run);

} // namespace tarvonel
