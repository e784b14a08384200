#pragma once

#include "AppState.h"
#include "Commands.h"
#include "card/CardData.h"
#include "platform/DesktopIntegration.h"
#include "platform/SecureString.h"
#include "records/CardDialogHost.h"
#include "records/ClipboardCopy.h"
#include "records/ReportPreview.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tarvonel {

class CardStorage;
class EventSounds;
class LanguageTable;
class MessageBoxPresenter;
class OptionsFile;
class SoundPlayer;
class StandardMessages;
class TModulo1;

// What the main window takes from the world; tests replace them.
struct MainWindowSeams
{
    std::function<bool(const QUrl&)> openUrl; // web links and the help file
    std::function<QDateTime()> now;
    std::function<void()> clearClipboard;
    SoundPlayer* player = nullptr;        // default: the desktop's sound output
    MessageBoxPresenter* boxes = nullptr; // default: message boxes over the main window
    QStringList arguments;                // the program's command line, file names only
    // The card questions and file choices; default: message boxes and file dialogs.
    std::function<bool(const QString& question)> askYesNo;
    std::function<std::optional<QString>(const QString& folder)> askSavePath;
    std::function<std::optional<QString>(const QString& folder)> askOpenPath;
    CardStorage* storage = nullptr;                  // default: card files on disk
    ClipboardWriter* clipboard = nullptr;            // default: the desktop clipboard
    bool splash = true;                              // the start-up splash, when started without arguments
    bool updateCheck = true;                         // the start-up update check
    std::function<desktop::XdgFolders()> xdgFolders; // default: the user's desktop folders
    PreviewRunner runPreview;                        // the print previews; default: their own exec()
};

// What the parts of the main window ask of it.
class ShellHost
{
public:
    virtual ~ShellHost() = default;
    // The common start of most commands: the clipboard countdown stops and the search result node
    // goes; false when the card area is covered.
    virtual bool Prologue() = 0;
    // The card area is covered: no card shown, or the card is locked. Card commands refuse then.
    virtual bool IsCovered() const = 0;
    virtual void SetCovered(bool covered) = 0;
    // Shows the card data again: the tree, the visible list of the selected group, the commands.
    virtual void ShowCardData() = 0;
    // Flags a change of groups, records, alphabet or cipher: the save commands follow.
    virtual void MarkCardChanged() = 0;
    // The card's state changed: the card area, the commands, the summary and the pictures follow.
    virtual void CardChanged() = 0;
    // The visible list changed: its commands, its pop-up and the search box follow.
    virtual void ApplyRecordActions() = 0;
    virtual void RefreshCommands(Refresh refresh) = 0;
    virtual void RefreshCardSummary() = 0;
    virtual void ResetInactivity() = 0;
    virtual void ClearClipboard() = 0;
    virtual void ApplyLanguage() = 0;
    virtual bool WriteOptionsFile() = 0;
    // A question with "Yes" and "No" in a warning box; true for "Yes".
    virtual bool AskWarning(const QString& question) = 0;
    // The password generator, created for this use: the caller code (`Lab_gen`) and the hand-back of
    // its "&Ok" are written first.
    virtual void ShowGenerator(int callerCode, std::function<void(const SecureString&)> handBack) = 0;
};

// What every part of the main window shares: the window and what it asks of it, the program's data,
// its texts, boxes and sounds, the command table, and the window's modal state and help. The main
// window makes it and outlives every part.
struct ShellServices
{
    QWidget& window;
    ShellHost& host;
    TModulo1& modulo;
    const QString& programDir;
    AppState& state;
    CardData& card;
    OptionsFile& options;
    LanguageTable& language;
    const StandardMessages& messages;
    const EventSounds& sounds;
    MainWindowSeams& seams;
    CommandSet& commands;
    std::function<void()> beginModalDialog;
    std::function<void()> endModalDialog;
    std::function<void(int context)> showHelp;

    // A command's handler that does its work only when the prologue finds a card shown.
    template <typename Work> auto whenShown(Work work)
    {
        return [this, work] {
            if (host.Prologue())
                work();
        };
    }
    desktop::XdgFolders xdgFolders() const;
    // What the card dialogs (Master Key, open card, group) take from the main window.
    CardDialogHost cardDialogHost() const;
    LanguageText languageText() const;
};

// Creates a window of the given class over `parent`, shows it modally and frees it, also when showing
// it raised an error (which then goes on to the caller).
template <typename Window, typename... Args> int showFormModal(QWidget* parent, Args&&... args)
{
    Window window(std::forward<Args>(args)..., parent);
    return window.exec();
}

} // namespace tarvonel
