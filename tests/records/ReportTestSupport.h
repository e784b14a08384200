#pragma once

#include "records/ReportPreview.h"

#include <QCoreApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QStringList>

namespace tarvonel::test {

// The poppler tools that read the PDF files back; the tests that need them skip without them.
inline bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF file as `pdftotext -layout` lays it out, one line per printed line.
inline QStringList pdfLines(const QString& path)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                 QStringLiteral("UTF-8"), path, QStringLiteral("-")})
        .split(QLatin1Char('\n'));
}

struct PdfInfo
{
    int pages = 0;
    QSizeF pageSize; // points
};

inline PdfInfo pdfInfo(const QString& path)
{
    PdfInfo info;
    const QString text = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                            QRegularExpression::MultilineOption)
                                             .match(text);
    if (size.hasMatch())
        info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

// The line of the PDF text that shows these texts side by side, in this order, with nothing else
// on it; -1 when no line does.
inline int lineOfCells(const QStringList& lines, const QStringList& cells)
{
    QStringList parts;
    for (const QString& cell : cells) {
        if (!cell.isEmpty())
            parts << QRegularExpression::escape(cell);
    }
    const QRegularExpression row(QStringLiteral("^\\s*") + parts.join(QStringLiteral("\\s+")) +
                                 QStringLiteral("\\s*$"));
    for (int i = 0; i < lines.size(); ++i) {
        if (row.match(lines[i]).hasMatch())
            return i;
    }
    return -1;
}

// A4 in points, 1 pt = 1/72 inch.
inline bool isA4(const QSizeF& size, bool landscape)
{
    const QSizeF a4 = landscape ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);
    return qAbs(size.width() - a4.width()) < 1 && qAbs(size.height() - a4.height()) < 1;
}

// What the tests do in a preview. Every one shows it first, so that it draws its pages, with the
// printer already aimed at `pdf`: the preview's own drawing must not write that file.
enum class PreviewAction {
    Print,  // what the print command does once its dialog is accepted: print, then close accepted
    Cancel, // close the preview without printing
};

struct PreviewScript
{
    QString pdf;
    PreviewAction action = PreviewAction::Print;
    int runs = 0;
    int previewPages = 0;
    bool fileBeforePrint = false;
    std::function<void(QPrintPreviewDialog&)> inside = {};

    PreviewRunner runner()
    {
        return [this](QPrintPreviewDialog& dialog) {
            ++runs;
            dialog.printer()->setOutputFileName(pdf);
            dialog.show();
            QCoreApplication::processEvents();
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            previewPages = preview ? preview->pageCount() : 0;
            fileBeforePrint = QFile::exists(pdf);
            if (inside)
                inside(dialog);
            if (action == PreviewAction::Print && preview) {
                preview->print();
                dialog.accept();
            } else {
                dialog.reject();
            }
        };
    }
};

} // namespace tarvonel::test
