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

    void show(StandardMessage message) const;
    // Where the boxes are shown, for a window's own questions.
    MessageBoxPresenter& boxes() const { return m_boxes; }

    void ShowMsgCannotOpenSelectedFile() const { show(StandardMessage::CannotOpenSelectedFile); }
    void ShowMsgOperationFailed() const { show(StandardMessage::OperationFailed); }
    void ShowMsgSelectionEncrypted() const { show(StandardMessage::SelectionEncrypted); }
    void ShowMsgCannotOpenFile() const { show(StandardMessage::CannotOpenFile); }
    void ShowMsgCannotOpenDestination() const { show(StandardMessage::CannotOpenDestination); }
    void ShowMsgPasswordMismatch() const { show(StandardMessage::PasswordMismatch); }
    void ShowMsgSelectionDecrypted() const { show(StandardMessage::SelectionDecrypted); }
    void ShowMsgCannotDecompress() const { show(StandardMessage::CannotDecompress); }
    void ShowMsgConfirmationMismatch() const { show(StandardMessage::ConfirmationMismatch); }
    void ShowMsgFilesInUse() const { show(StandardMessage::FilesInUse); }
    void ShowMsgPasswordRequired() const { show(StandardMessage::PasswordRequired); }
    void ShowMsgGeneratePasswordFirst() const { show(StandardMessage::GeneratePasswordFirst); }
    void ShowMsgNoCharacterSet() const { show(StandardMessage::NoCharacterSet); }
    void ShowMsgValueRequired() const { show(StandardMessage::ValueRequired); }
    void ShowMsgGroupExists() const { show(StandardMessage::GroupExists); }
    void ShowMsgSelectionRequired() const { show(StandardMessage::SelectionRequired); }
    void ShowMsgNoMatch() const { show(StandardMessage::NoMatch); }
    void ShowMsgAssociationDone() const { show(StandardMessage::AssociationDone); }
    void ShowMsgAssociationRemoved() const { show(StandardMessage::AssociationRemoved); }
    void ShowMsgDictionaryUpdated() const { show(StandardMessage::DictionaryUpdated); }
    void ShowMsgCheckEmailAddresses() const { show(StandardMessage::CheckEmailAddresses); }
    void ShowMsgEnterFilePassword() const { show(StandardMessage::EnterFilePassword); }
    void ShowMsgFileNotAccepted() const { show(StandardMessage::FileNotAccepted); }
    void ShowMsgNothingSelected() const { show(StandardMessage::NothingSelected); }

private:
    const LanguageTable& m_language;
    MessageBoxPresenter& m_boxes;
    const EventSounds& m_sounds;
};

} // namespace tarvonel
