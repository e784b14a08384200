#pragma once

#include "ReportPreview.h"
#include "card/CardData.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class QWidget;

namespace tarvonel {

class ClipboardWriter;
class KeyStore;
class LanguageTable;
class StandardMessages;

// A text written through the card's personal alphabet by one of its two rules.
using Substitution = std::function<QString(const QString& text)>;

// Lab_stamp: how the user names and passwords go into the report.
enum class PrintMode {
    Clear,     // "0": as stored, the password decrypted
    Protected, // "1": through the personal alphabet
};

// One printed record: the report's four columns.
struct PasswordReportLine
{
    QString identifier;
    QString site;
    QString userName;
    QString password;
};

// The report's texts in the current language.
struct PasswordReportTexts
{
    QString title;   // the preview's title
    QString edition; // QRLabel9
    std::array<QString, 4> headings;
};
PasswordReportTexts passwordReportTexts(const LanguageTable& language);

// The password report Repasw: the title band and one table whose heading row (repeated on every page)
// names the four columns and whose every further row is one record, so the four cells of a record stay
// side by side however long one of them wraps. Every text goes in as plain text.
std::unique_ptr<QTextDocument> buildPasswordReport(const PasswordReportTexts& texts,
                                                   const std::vector<PasswordReportLine>& lines);

// What the printing takes from the main window.
struct PasswordPrintHost
{
    CardData& card;
    const KeyStore& keys;
    const LanguageTable& language;
    const StandardMessages& messages;
    ClipboardWriter& clipboard;
    // Lab_print: option line 36 (TarvoOptionsTailPrintClear) says to empty the clipboard after a print.
    std::function<bool()> clearClipboardAfterPrint = [] { return true; };
    // The card's personal alphabet Listalfa by the dropping rule (a character without a line adds
    // nothing) and by the keeping rule (a character without a line stays). Without them nothing is
    // printed protected.
    Substitution dropping = {};
    Substitution keeping = {};
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    // Seam; empty: the preview's exec().
    PreviewRunner runPreview = {};
};

// The report form of the print commands. Each print builds its report afresh from the card, shows it in
// the preview and destroys it, plain passwords and all, when the preview closes.
class TFrmStpasw
{
public:
    explicit TFrmStpasw(PasswordPrintHost host);

    // The four print commands: each sets Lab_stamp, then prints the card or the group. True when the
    // preview's print command printed the report.
    bool InchiaroExecute(QWidget* parent);
    bool ProtettoExecute(QWidget* parent);
    bool In1Click(QWidget* parent);
    bool Inmodalitprotetta1Click(QWidget* parent);

    // Every record of the card in card order (PrintCardRecords), or every record the visible list shows,
    // in card order, once for each row that shows it (PrintGroupRecords). Protected, the card print
    // writes user names by the dropping rule and the group print by the keeping rule; passwords go by
    // the keeping rule in both. Nothing, after "Impossibile eseguire l'operazione!", when a password
    // does not decrypt; nothing as well for a protected print without an alphabet.
    std::optional<std::vector<PasswordReportLine>> CardRecordLines(PrintMode mode) const;
    std::optional<std::vector<PasswordReportLine>> GroupRecordLines(PrintMode mode) const;

    bool PrintCardRecords(QWidget* parent);
    bool PrintGroupRecords(QWidget* parent);

    // RepaswAfterPrint: the report reached the printer or its file.
    void RepaswAfterPrint();

    PrintMode Lab_stamp() const { return m_Lab_stamp; }

private:
    std::optional<std::vector<PasswordReportLine>> RecordLines(const std::vector<int>& records, PrintMode mode,
                                                               const Substitution& userNames) const;
    bool Print(std::optional<std::vector<PasswordReportLine>> lines, QWidget* parent);

    PasswordPrintHost m_host;
    PrintMode m_Lab_stamp = PrintMode::Clear;
};

} // namespace tarvonel
