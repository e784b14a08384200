#pragma once

#include "RecordEditor.h"
#include "StrengthEvaluator.h"
#include "ui/KeyFileDialogs.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

class KeyStore;
class LanguageTable;
class NivloKeyMaterial;
class OptionsFile;
class StandardMessages;
class StrengthBar;
class TNivloEdit;
class TVirtualKeyboard;
struct CardData;

// What the record editor takes from the main window.
struct RecordEditorHost
{
    CardData& card;
    const KeyStore& keys;
    const LanguageTable& language;
    const StandardMessages& messages;
    OptionsFile& options;
    RandomSource& random;
    // The dictionary word files: substitute words and the key file's chaff words.
    WordFileReader words = {};
    // The program's Nivlo key material (TFrmMain.NewNivloKey); the editor keeps its own when null.
    NivloKeyMaterial* nivloKey = nullptr;
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // After every store: the save command Salvscheda is enabled; with contentChanged the card is
    // flagged changed as well (Tb4, Salvaconnome, Lab_salvico "1").
    std::function<void(bool contentChanged)> markChanged = [](bool) {};
    // The card's records or its selected group changed: the host shows the tree selection, the
    // visible list (CardData::FillRecordList selects by card.Lab_Inser), both status panels and the
    // card summary again.
    std::function<void()> showCardData = [] {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Seams; empty: the icon picker TFrmIcone, the picker TFrmLista, the key file's save dialog.
    std::function<std::optional<int>(QWidget* parent)> pickIcon = {};
    std::function<std::optional<int>(QWidget* parent)> pickTemporaryPassword = {};
    std::function<KeyFilePathDialog(QWidget* parent)> keyFileDialog = {};
    // Opens the password generator for this editor; its "&Ok" puts the password into PasswordField()
    // and shows its rating through ShowPasswordStrength(). Empty: the generator button is disabled.
    std::function<void()> openGenerator = {};
};

// The record editor: a new record in the selected group, or the selected record changed. It lives
// from start-up to exit; after a store it stays open, empty, for the next new record.
class TFrmPasw : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 28;

    explicit TFrmPasw(RecordEditorHost host, QWidget* parent = nullptr);
    ~TFrmPasw() override;

    // `TFrmMain.InseriscipasExecute` after the main window's prologue: shows the editor modally for
    // new records in the selected group. False, and nothing shown, while no group is selected.
    bool InseriscipasExecute();
    // `TFrmMain.ModipaswExecute` after the main window's prologue: shows the editor modally on the
    // record of the selected visible row. False, and nothing shown, while no row is selected.
    bool ModipaswExecute();

    bool IsEditing() const { return Lab_Edit; }
    int TemporaryIndex() const { return Lab_index; }
    int ChosenIcon() const { return Lab_Ico; }
    TNivloEdit* PasswordField() const { return Edit1; }
    StrengthBar* StrengthMeter() const { return Pb1; }
    QTreeWidget* GroupChooser() const { return Tw1; }
    TVirtualKeyboard* VirtualKeyboard() const { return Pnl_Virt; }
    // Rates a password that the field holds on the strength bar and the memorability label.
    void ShowPasswordStrength(const SecureString& password);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void FormHide() override;
    void SbOkClick();
    void SetupRecordGroup();
    void PickSubstituteWord();
    void ChooseRecordGroup(int group);
    void LoadEditorOptions();
    void SaveEditorOptions();
    void EvaluatePasswordStrength();
    void SvandClick();
    void SbIcoClick();
    void SbTemporeClick();
    void SbParoClick();
    void SbSalvaClick();
    void SbVirtClick(bool down);
    void SbGrpClick();
    void Cb1Click(bool checked);
    void Edit1Change();
    void Edit1KeyUp();
    void Edit1Enter();
    void Tw1Choose(QTreeWidgetItem* item);

    void ApplyTexts();
    void ShowGroup(const QString& name, int icon);
    void ShowIcon();
    void HideChooser();
    void SetNivloMode(bool masked);
    void SetPassword(std::string_view plain);
    void EmptyFields();
    void Capitalise(QLineEdit* field);
    void ShowFieldHint(QWidget* field);
    EditorValues CurrentEditorValues() const;
    RecordTexts CurrentRecordTexts() const;
    LanguageText CurrentLanguageText() const;

    RecordEditorHost m_host;
    std::unique_ptr<NivloKeyMaterial> m_ownKey;
    bool Lab_Edit = false;
    bool Lab_nivlo = false;
    bool Lab_lista = true;
    int Lab_Ico = 97;
    int Lab_index = -1;
    int m_editRecord = -1;
    // What the user chose for the masked mode (options line 10); an edit shows the password in
    // plain mode without changing it.
    bool m_nivloPreference = true;

    QLabel* Label3;
    QLabel* Label33;
    QLabel* Label23;
    QListWidget* Listgrup;
    QToolButton* SbGrp;
    QTreeWidget* Tw1;
    QLabel* Label2;
    QToolButton* SbIco;
    QLabel* Label24;
    QLineEdit* Edparola;
    QToolButton* SbParo;
    QLabel* Label25;
    QLineEdit* EdIdent;
    QLabel* Label26;
    QLineEdit* EdSito;
    QLabel* Label27;
    QLineEdit* EdUser;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* Label5;
    QComboBox* Cbx3;
    QLabel* Label9;
    QRadioButton* Rb1;
    QRadioButton* Rb2;
    QLabel* Label29;
    QLabel* Label30;
    TNivloEdit* Edit1;
    QCheckBox* Cb1;
    QLabel* Label10;
    StrengthBar* Pb1;
    QLabel* Label11;
    QLabel* Lab_mem;
    QPushButton* Svand;
    QPushButton* SbSalva;
    QPushButton* SbVirt;
    QPushButton* SbTempore;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
    TVirtualKeyboard* Pnl_Virt;
    QWidget* m_recordBox;
};

} // namespace tarvonel
