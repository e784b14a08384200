#pragma once

#include "ReportPreview.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QTextDocument;
class QWidget;

namespace tarvonel {

class LanguageTable;

// The substitutes of the alphabet window's three grids, in grid order: Ms0..Ms25 (A..Z), Mn0..Mn25
// (a..z) and Mr0..Mr9 (0..9). An empty text is an empty cell.
struct AlphabetMatrix
{
    std::array<QString, 26> upper;
    std::array<QString, 26> lower;
    std::array<QString, 10> digits;
};

// The report's texts in the current language.
struct AlphabetReportTexts
{
    QString title;   // the preview's title
    QString heading; // QRLabel1
    QString date;    // Ldat
    QString upper;   // QRLabel2
    QString lower;   // QRLabel30
    QString digits;  // QRLabel77
};
AlphabetReportTexts alphabetReportTexts(const LanguageTable& language, const QDateTime& printed);

// The alphabet report Rpalfa (A4 portrait): the title band, the heading and date line, then for the
// upper-case letters, the lower-case letters and the digits a table whose first row holds the plain
// characters and whose second row their substitutes, each under its own character. Plain text only;
// a soft hyphen shows as its mark (visibleReportText).
std::unique_ptr<QTextDocument> buildAlphabetMatrixReport(const AlphabetReportTexts& texts,
                                                         const AlphabetMatrix& matrix);

// What the alphabet report takes from the main window.
struct AlphabetReportHost
{
    const LanguageTable& language;
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Seam; empty: the preview's exec().
    PreviewRunner runPreview = {};
};

// The report form of the personal alphabet's matrix: the alphabet window's print button fills it from
// its grids and shows it in the preview, from which the user prints it. The report is built per print
// and goes when the preview closes.
class TFrmStalfa
{
public:
    explicit TFrmStalfa(AlphabetReportHost host) : m_host(std::move(host)) {}

    // With the texts of the current language and the time of `now`, or with texts the caller made.
    ReportPrintResult previewAlphabet(const AlphabetMatrix& matrix, QWidget* parent);
    ReportPrintResult previewAlphabet(const AlphabetReportTexts& texts, const AlphabetMatrix& matrix, QWidget* parent);

private:
    AlphabetReportHost m_host;
};

} // namespace tarvonel
