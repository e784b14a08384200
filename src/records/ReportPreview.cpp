#include "ReportPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kSoftHyphenShown = 0x229F;

// The PDF engine opens an existing file without changing its mode, so a file made (or cut down) here
// with mode 0600 keeps it while the pages go in.
bool makeOwnerOnlyFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return false;
    // open() applies its mode only to a file it creates; one that already existed gets 0600 from
    // this call.
    const bool owned = ::fchmod(fd, kOwnerOnly) == 0;
    // close() stands first so that the descriptor is released even when fchmod() failed.
    return ::close(fd) == 0 && owned;
}

QString pdfFileOf(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

} // namespace

QString visibleReportText(QString text)
{
    return text.replace(QChar(kSoftHyphen), QChar(kSoftHyphenShown));
}

QPageLayout reportPageLayout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

bool isPreviewRendering(const QPrinter& printer)
{
    // While the preview draws its pages the printer paints into pictures instead of its own engine.
    const QPaintEngine* engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

bool paintReport(QTextDocument& document, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->setPaintDevice(&printer);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    document.setPageSize(page);

    bool painted = true;
    const int pages = document.pageCount();
    for (int index = 0; index < pages && painted; ++index) {
        if (index > 0)
            painted = printer.newPage();
        if (!painted)
            break;
        const QRectF body(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -body.top());
        painter.setClipRect(body);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = body;
        layout->draw(&painter, context);
        painter.restore();
    }
    // The printer goes when the preview closes; the document must not keep measuring with it.
    layout->setPaintDevice(nullptr);
    return painter.end() && painted;
}

bool printReport(QTextDocument& document, QPrinter& printer)
{
    const QString pdf = pdfFileOf(printer);
    if (!pdf.isEmpty() && !makeOwnerOnlyFile(pdf))
        return false;
    const bool painted = paintReport(document, printer);
    if (pdf.isEmpty())
        return painted;
    return ::chmod(QFile::encodeName(pdf).constData(), kOwnerOnly) == 0 && painted;
}

ReportPrintResult previewReport(std::unique_ptr<QTextDocument> document, const QPageLayout& layout,
                                const QString& title, QWidget* parent, const PreviewRunner& run)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(title);
    QTextDocument* report = document.release();
    report->setParent(&dialog);

    ReportPrintResult result;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&result, report](QPrinter* target) {
        if (isPreviewRendering(*target)) {
            paintReport(*report, *target);
            return;
        }
        const bool printed = printReport(*report, *target);
        result.printed = printed;
        result.failed = !printed;
    });
    // Where no window manager maximises it, the preview still takes most of the screen, the page
    // fitted to its width rather than shrunk into a strip.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog.resize(screen->availableGeometry().size() * 4 / 5);
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    else if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    if (run)
        run(dialog);
    else
        dialog.exec();
    return result;
}

} // namespace tarvonel
