#pragma once

#include "appdata/LanguageTable.h"
#include "ui/DialogBase.h"

#include <QIcon>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvonel {

// What the language window needs from the main window.
class LanguageWindowHost
{
public:
    virtual ~LanguageWindowHost() = default;
    // The main window's current language and table.
    virtual const LanguageTable& language() const = 0;
    virtual QString programDir() const = 0;
    // TFrmMain.WriteOptionsFile.
    virtual void writeOptionsFile() = 0;
    // One key of section "Tarvonel", read from the options file now.
    virtual QString readOption(const QString& key, const QString& defaultValue) = 0;
    // Replaces options line 95 by LanguageOptionLine(name), saves the options file and reloads the
    // options (TFrmMain.LoadOptions), which sets the main window's language; false when the file
    // could not be saved.
    virtual bool saveLanguageOption(const QString& name) = 0;
    // TFrmMain.ApplyLanguage.
    virtual void applyLanguage() = 0;
    // Rewrites the record status line and the card count line of the main window in the new
    // language (RecordStatusText, CardCountText).
    virtual void refreshMainStatus() = 0;
    virtual void beginModalDialog() = 0;
    virtual void endModalDialog() = 0;
    virtual void showHelp(int context) = 0;
    // A picture of the data module's image lists (list 1: 16 x 16, list 3: 32 x 32).
    virtual QIcon sharedImage(int list, int index) const
    {
        Q_UNUSED(list);
        Q_UNUSED(index);
        return {};
    }
};

// The language window: lists the built-in language and the packs of the program folder, and on
// "&Ok" saves the chosen one and applies it. Created for one showing.
class TFrmLanguage : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 48;

    explicit TFrmLanguage(LanguageWindowHost& host, QWidget* parent = nullptr);
    ~TFrmLanguage() override;

    // Options line 95 for a language name.
    static QString LanguageOptionLine(const QString& name);

    // The window's chosen name (its own Lab_lang) and the listed pack file names (ListBox1).
    const QString& ChosenName() const { return Lab_lang; }
    const QStringList& PackFileNames() const { return ListBox1; }

private slots:
    void Lw1Click();
    void SbOkClick();
    void SbCloseClick();
    void SbHelpClick();

private:
    void FormShow() override;
    void FormHide() override;
    void FormClose();
    void LoadLanguageOption();
    void ListLanguagePacks();
    bool SaveLanguageOption();
    void RefreshMainStatus();
    void ApplyTexts();

    LanguageWindowHost& m_host;
    QString Lab_lang;
    QStringList ListBox1;

    QTableWidget* Lw1;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Image1 = nullptr;
};

} // namespace tarvonel
