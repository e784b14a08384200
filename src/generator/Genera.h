#pragma once

#include "generator/AnalysisList.h"
#include "generator/PasswordGenerator.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace tarvonel {

class BarChart;
class LanguageTable;
class OptionsFile;
class StandardMessages;
class StrengthBar;
class TNivloEdit;

namespace generator {

// Who opened the generator (the main window's `Lab_gen`), which decides what "&Ok" does.
enum CallerCode : int {
    kNoCaller = 0, // the main window: "&Ok" only closes
    kRecordEditor = 1,
    kMasterKeyDialog = 2,
    kFileEncryption = 3,
};

// The caller's side of "&Ok": receives the generated password, which lives in wiping memory and is
// wiped once the call returns (the receiver keeps no plain copy of its own).
using HandBack = std::function<void(const SecureString& password)>;

// A caller's fields that the hand-back fills, and the caller's strength evaluation, run once they hold
// the password (fed from wiping memory). The verification field is that of the Master Key dialog and the
// file-encryption window; the record editor has none.
struct HandBackFields
{
    TNivloEdit* Edit1 = nullptr;
    TNivloEdit* Edit3 = nullptr;
    std::function<void(const SecureString& password)> evaluate = {};
};

// Puts the password into a caller's fields as that caller takes it, each field through its own
// SetPlainText (placeholders and the string-cipher text in masked mode, the plain text beside the
// field otherwise), runs the evaluation, and leaves caret and focus where the caller wants them: the
// record editor's field at its end; the Master Key dialog's verification field, both emptied first;
// the file-encryption window's verification field with its caret at the length of the password field.
void handBackTo(int callerCode, const HandBackFields& fields, const SecureString& password);

// The file the export writes, chosen in a save dialog with the given title; empty when cancelled.
using ExportFileChooser = std::function<QString(QWidget* parent, const QString& title)>;
// The save dialog of the analysis list: default name "Lista", extension "lxd", the five file types,
// asking before it overwrites.
QString chooseAnalysisExportFile(QWidget* parent, const QString& title);

// What the generator window takes from the main window. The caller writes callerCode and handBack before
// it opens the window; the window captures both when it is shown and sets the code back to 0 (and
// drops the hand-back) when it hides.
struct GeneratorHost
{
    OptionsFile& options;
    const LanguageTable& language;
    const StandardMessages& messages;
    int& callerCode;          // `Lab_gen`
    HandBack& handBack;       // the target of the caller the code names
    QStringList& fileHandOff; // the file hand-off list `Memo2`
    RandomSource* random = &systemRandom();
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // Opens the file-encryption window modally; it takes its file from the hand-off list. Empty while
    // that window is not part of the program.
    std::function<void()> showFileEncryption = {};
    ExportFileChooser chooseExportFile = chooseAnalysisExportFile;
};

// The read-only password box: shows the password held in wiping memory (the widget keeps no text of
// its own) with a caret that a click or the arrow keys move.
class TPasswordBox : public QFrame
{
    Q_OBJECT

public:
    explicit TPasswordBox(QWidget* parent = nullptr);
    ~TPasswordBox() override;

    void setPassword(std::string_view password);
    const SecureString& password() const { return m_password; }
    int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    void wipe();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    void keyReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The x of the caret before character i, and the character boundary nearest to x.
    int xOf(int position) const;
    int positionAt(int x) const;
    QRect textRect() const;

    SecureString m_password;
    int m_cursor = 0;
};

// The character zoom `Lab_Car`: one character of the password, in a bold navy sans-serif at the size
// of the zoom level.
class TCharacterZoom : public QFrame
{
    Q_OBJECT

public:
    static constexpr std::array<int, 5> kSizes{10, 12, 14, 18, 24};

    explicit TCharacterZoom(QWidget* parent = nullptr);
    ~TCharacterZoom() override;

    void showCharacter(char c);
    void clear();
    bool showsCharacter() const { return m_shown; }
    char character() const { return m_character; }
    void setPointSize(int size);
    int pointSize() const { return font().pointSize(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char m_character = 0;
    bool m_shown = false;
};

// The analysis list `Lw1`: the rows, their passwords in wiping memory, shown in the columns
// "PASSWORD", "INS" and "CHR".
class AnalysisListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    ~AnalysisListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void append(AnalysisRow row);
    void clear();
    const std::vector<AnalysisRow>& rows() const { return m_rows; }

private:
    std::vector<AnalysisRow> m_rows;
};

// The generator window "Tarvonel Vandrel Algorithm...": chooses the sets and the length, generates and
// rates passwords, keeps the analysis list and its export, and hands the password back to its caller.
class TFrmGenera : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 49;

    explicit TFrmGenera(GeneratorHost host, QWidget* parent = nullptr);
    ~TFrmGenera() override;

    const PasswordGenerator& Generator() const { return m_generator; }
    const AnalysisListModel& AnalysisList() const { return m_analysis; }
    int ZoomLevel() const { return m_zoomLevel; }
    // The caller code captured when the window was shown.
    int CallerCode() const { return m_caller; }

public slots:
    void done(int result) override;

private:
    void FormShow() override;
    void FormHide() override;
    void LoadGeneratorSettings();
    void SaveGeneratorSettings();
    void ApplyTexts();

    void SetBoxClicked(int set, bool checked);
    void Spn_MaxChange(int value);
    void SbGenClick();
    void SbOkClick();
    void SbSalvaClick();
    void SbPulClick();
    void ZoomStep(int step);
    void ShowZoomedCharacter();
    void AddAnalysisRow();
    // The generator's results into the controls; the zoom empties with a new password box.
    void ShowResults();
    void SyncLengthBox();
    void WipeSecrets();

    GeneratorHost m_host;
    PasswordGenerator m_generator;
    AnalysisListModel m_analysis;
    int m_caller = kNoCaller;
    HandBack m_handBack;
    int m_zoomLevel = 0;

    QLabel* Label20;
    QLabel* Label21;
    QGroupBox* GroupBox8;
    QComboBox* Cbx3;
    QGroupBox* GroupBox1;
    std::array<QCheckBox*, 5> m_setBoxes{};
    QLabel* Label1;
    QSpinBox* Spn_Max;
    QPushButton* SbGen;
    TPasswordBox* Edit1;
    QLabel* Label25;
    StrengthBar* Pb2;
    QProgressBar* Pb1;
    QGroupBox* GroupBox4;
    QLabel* Label23;
    std::array<QLabel*, 5> m_legend{};
    QGroupBox* GroupBox5;
    QLabel* Label6;
    QLabel* Lab_Cb;
    QLabel* Label7;
    QLabel* Lab_Con;
    QLabel* Label8;
    QLabel* Lab_Piu;
    QLabel* Label9;
    QLabel* Lab_Er;
    QLabel* Label10;
    QLabel* Lab_Ris;
    QLabel* Image2;
    BarChart* Chart1;
    std::array<QLabel*, 5> m_flags{};
    QLabel* Label11;
    TCharacterZoom* Lab_Car;
    QPushButton* Sb_Piu;
    QPushButton* Sb_Meno;
    QLabel* Label12;
    QTreeView* Lw1;
    QCheckBox* Cb7;
    QCheckBox* Cb8;
    QPushButton* SbPul;
    QPushButton* SbSalva;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace generator
} // namespace tarvonel
