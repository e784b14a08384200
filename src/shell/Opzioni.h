#pragma once

#include "appdata/Dictionary.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionLines.h"
#include "appdata/Sounds.h"
#include "platform/DesktopIntegration.h"
#include "platform/RandomSource.h"
#include "ui/DialogBase.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

// The colour numbers of the options file: 0x00BBGGRR, or a negative number for a system colour
// (0xFF0000nn, colour nn of the platform's table), and back.
QColor optionColorToQColor(int value);
int qColorToOptionColor(const QColor& color);

// What the font buttons show and store of a list font.
struct FontChoice
{
    QString family;
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontChoice&) const = default;
};

// What the options window takes from the main window and from the world.
struct OpzioniHost
{
    const LanguageTable& language;
    const StandardMessages& messages;
    OptionsFile& options; // `ListConf`
    SoundPlayer& player;
    RandomSource& random;
    QString programDir;
    QString executablePath;                 // the program the associations and the shortcut start
    desktop::XdgFolders folders;            // where associations and shortcuts are written
    desktop::ProcessRunner runProcess = {}; // the desktop database tools; empty: found on the PATH
    bool& Lab_dizio;                        // open on the dictionaries tab; cleared when the window stores
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void()> loadMainOptions = [] {}; // `TFrmMain.LoadOptions`
    std::function<bool()> writeOptionsFile = {};   // `TFrmMain.WriteOptionsFile`; empty: save the lines
    std::function<void(int context)> showHelp = [](int) {};
    // The dialogs; empty ones are the desktop's.
    std::function<std::optional<QColor>(const QColor& initial)> chooseColor = {};
    std::function<std::optional<FontChoice>(const FontChoice& initial)> chooseFont = {};
    std::function<QString(const QString& title, const QString& folder)> chooseSoundFile = {};
};

// `TFrmOpzioni`, "Opzioni del programma...": the settings of the options file on seven tabs. The
// controls are loaded once when the window is shown; hiding it, however it is closed, stores every
// setting, ends the modal state and makes the main window read the options again.
class TFrmOpzioni : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 52;
    enum Page { Sicurezza, Memoria, Estensioni, Interfaccia, Compressione, Cifratura, Dizionari };
    // One setting of the window: its control, its options line and how it is read and written.
    struct Row;

    explicit TFrmOpzioni(OpzioniHost host, QWidget* parent = nullptr);
    ~TFrmOpzioni() override;

    // The name of the program shortcut and the places of `Cbox1`: the desktop, the documents folder, the
    // applications menu (for both "Programmi" and "Menu Start") and the autostart folder.
    static QString ShortcutName() { return QStringLiteral("Tarvonel Ombrisca"); }
    static std::optional<desktop::ShortcutPlace> ShortcutPlace(int index);

    // Hidden state: the association flags and the last association run's change flag.
    const QString& AssociationFlagEncrypted() const { return Lab_cifra; }
    const QString& AssociationFlagCard() const { return Lab_scheda; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SbCloseClick();
    void SbHelpClick();
    void PageChanged(int index);
    void Rb4Click();
    void Rb5Click();
    void Cb20Click();
    void SbasClick();
    void SbRimClick();
    void SbPulClick();
    void SbColClick();
    void SbFontClick();
    void SbRipClick();
    void SbantiClick();
    void Tw1Click();
    void CbsongClick();
    void SbApriClick();
    void SbTestClick();
    void CbdizClick();
    void EdRicChange();
    void SbRicClick();
    void SbAgClick();

private:
    static const Row* SettingsRows(std::size_t& count);

    void BuildSicurezza(QWidget* page);
    void BuildMemoria(QWidget* page);
    void BuildEstensioni(QWidget* page);
    void BuildInterfaccia(QWidget* page);
    void BuildCompressione(QWidget* page);
    void BuildCifratura(QWidget* page);
    void BuildDizionari(QWidget* page);
    void BuildEventTree();

    void FormShow() override;
    void FormHide() override;
    void ApplyTexts();
    void ApplyPictures();
    void FitToTexts();

    void LoadOptions();
    bool SaveOptions();
    void LoadRow(const Row& row);
    std::optional<QString> RowValue(const Row& row) const;
    static QString TFrmOpzioni::*FlagOf(const Row& row);
    void SetRadio(QRadioButton* radio, bool checked);
    void Rb4Loaded();
    // Puts an option's line into the options lines held; the window's store saves them.
    void ReplaceOption(Option option, const QString& value);

    void LoadListAppearance(int component, QColor& color, FontChoice& font, int& fontColor) const;
    void ShowColourSwatches();

    desktop::Associations Associations() const;

    void PrepareSoundTab();
    void ListSoundFiles();
    void LoadSoundOptions();
    void SaveSoundOption();
    int SelectedEvent() const;
    QString SoundFolder() const;
    bool WriteOptionsFile();
    void UpdateTestButton();

    void ShowWordReports();
    void ShowReportRows();

    OpzioniHost m_host;
    QString Lab_cifra = QStringLiteral("1");
    QString Lab_scheda = QStringLiteral("1");
    QString Lab_din = QStringLiteral("0");
    QString Lab_Abs = QStringLiteral("0");
    QString Label7; // folder of the sound file chosen with SbApri
    QString Label8; // its name
    dictionary::DictionaryLookup m_lookup;

    QTabWidget* PageControl1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    QRadioButton* Rb1 = nullptr;
    QRadioButton* Rb2 = nullptr;
    QRadioButton* Rb3 = nullptr;
    QRadioButton* Rb4 = nullptr;
    QRadioButton* Rb5 = nullptr;
    QRadioButton* Rb6 = nullptr;
    QButtonGroup* m_gb1Group = nullptr;
    QButtonGroup* m_gb2Group = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* Cb1 = nullptr;
    QCheckBox* Cb20 = nullptr;
    QCheckBox* Cb21 = nullptr;
    QComboBox* Cbox1 = nullptr;
    QComboBox* Cbcol = nullptr;
    QComboBox* Cblevel = nullptr;
    QComboBox* Cbackup = nullptr;
    QLabel* Lab_string = nullptr;
    QProgressBar* Pb2 = nullptr;

    QTreeWidget* Tw1 = nullptr;
    QComboBox* Cbsong = nullptr;
    QPushButton* SbApri = nullptr;
    QPushButton* SbTest = nullptr;

    QComboBox* Cbdiz = nullptr;
    QLineEdit* EdRic = nullptr;
    QPushButton* SbRic = nullptr;
    QPushButton* SbAg = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Lab_vol = nullptr;
    QLabel* Lab_pre = nullptr;
};

} // namespace tarvonel
