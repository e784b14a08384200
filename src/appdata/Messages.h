#pragma once

#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tarvonel {

enum class MessageType {
    Error,
    Warning,
    Information,
    Question, // the caption is the application's title
    Plain,    // no icon; the caption is the application's title
};

// Modal boxes, their texts always plain: show() has one OK button and returns when the user has closed
// it; ask() has "Yes" and "No", "Yes" the default, and returns true for "Yes"; askDefaultNo() is ask()
// with "No" the default, for a question whose "Yes" replaces or deletes something. choose() shows the
// buttons given, left to right, `preferred` the default one, and returns the index of the one clicked:
// `cancel` when the box is closed by Esc or its close box.
class MessageBoxPresenter
{
public:
    virtual ~MessageBoxPresenter() = default;
    virtual void show(MessageType type, const QString& caption, const QString& text) = 0;
    virtual bool ask(MessageType type, const QString& caption, const QString& text) = 0;
    virtual bool askDefaultNo(MessageType type, const QString& caption, const QString& text) = 0;
    virtual int choose(MessageType type, const QString& caption, const QString& text, const QStringList& buttons,
                       int preferred, int cancel) = 0;
};

// "Errore", "Attenzione", "Informazione" in every language; the question and the plain box take the
// application's display name.
QString messageCaption(MessageType type);

enum class StandardMessage {
    CannotOpenSelectedFile,
    OperationFailed,
    SelectionEncrypted,
    CannotOpenFile,
    CannotOpenDestination,
    PasswordMismatch,
    SelectionDecrypted,
    CannotDecompress,
    ConfirmationMismatch,
    FilesInUse,
    PasswordRequired,
    GeneratePasswordFirst,
    NoCharacterSet,
    ValueRequired,
    GroupExists,
    SelectionRequired,
    NoMatch,
    AssociationDone,
    AssociationRemoved,
    DictionaryUpdated,
    CheckEmailAddresses,
    EnterFilePassword,
    FileNotAccepted,
    NothingSelected,
};

struct StandardMessageInfo
{
    StandardMessage message;
    const char* routine;
    MessageType type;
    int index;           // line of the language table
    const char* italian; // UTF-8
    EventSound sound;
};

const std::array<StandardMessageInfo, 24>& standardMessageTable();
const StandardMessageInfo& standardMessageInfo(StandardMessage message);

// The standard message boxes: each plays its event sound, then shows its fixed text in the
// current language.
class StandardMessages
{
public:
    StandardMessages(const LanguageTable& language, MessageBoxPresenter& boxes, const EventSounds& sounds)
        : m_language(language), m_boxes(boxes), m_sounds(sounds)
    {
    }

    void Show(StandardMessage message) const;
    // Where the boxes are shown, for a window's own questions.
    MessageBoxPresenter& Boxes() const { return m_boxes; }

    void ShowMsgCannotOpenSelectedFile() const { Show(StandardMessage::CannotOpenSelectedFile); }
    void ShowMsgOperationFailed() const { Show(StandardMessage::OperationFailed); }
    void ShowMsgSelectionEncrypted() const { Show(StandardMessage::SelectionEncrypted); }
    void ShowMsgCannotOpenFile() const { Show(StandardMessage::CannotOpenFile); }
    void ShowMsgCannotOpenDestination() const { Show(StandardMessage::CannotOpenDestination); }
    void ShowMsgPasswordMismatch() const { Show(StandardMessage::PasswordMismatch); }
    void ShowMsgSelectionDecrypted() const { Show(StandardMessage::SelectionDecrypted); }
    void ShowMsgCannotDecompress() const { Show(StandardMessage::CannotDecompress); }
    void ShowMsgConfirmationMismatch() const { Show(StandardMessage::ConfirmationMismatch); }
    void ShowMsgFilesInUse() const { Show(StandardMessage::FilesInUse); }
    void ShowMsgPasswordRequired() const { Show(StandardMessage::PasswordRequired); }
    void ShowMsgGeneratePasswordFirst() const { Show(StandardMessage::GeneratePasswordFirst); }
    void ShowMsgNoCharacterSet() const { Show(StandardMessage::NoCharacterSet); }
    void ShowMsgValueRequired() const { Show(StandardMessage::ValueRequired); }
    void ShowMsgGroupExists() const { Show(StandardMessage::GroupExists); }
    void ShowMsgSelectionRequired() const { Show(StandardMessage::SelectionRequired); }
    void ShowMsgNoMatch() const { Show(StandardMessage::NoMatch); }
    void ShowMsgAssociationDone() const { Show(StandardMessage::AssociationDone); }
    void ShowMsgAssociationRemoved() const { Show(StandardMessage::AssociationRemoved); }
    void ShowMsgDictionaryUpdated() const { Show(StandardMessage::DictionaryUpdated); }
    void ShowMsgCheckEmailAddresses() const { Show(StandardMessage::CheckEmailAddresses); }
    void ShowMsgEnterFilePassword() const { Show(StandardMessage::EnterFilePassword); }
    void ShowMsgFileNotAccepted() const { Show(StandardMessage::FileNotAccepted); }
    void ShowMsgNothingSelected() const { Show(StandardMessage::NothingSelected); }

private:
    const LanguageTable& m_language;
    MessageBoxPresenter& m_boxes;
    const EventSounds& m_sounds;
};

} // namespace tarvonel
