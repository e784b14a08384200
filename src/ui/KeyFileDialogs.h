#pragma once

#include "card/KeyFile.h"

#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace tarvonel {

class LanguageTable;
class StandardMessages;

// The file a dialog chose, or the empty text when it was cancelled.
using KeyFilePathDialog = std::function<QString()>;

// The save dialog of a key file ("Salva file della master key con nome...", default name "miascheda",
// extension "qkf", asks before overwriting), with a line saying that the file alone opens the card.
KeyFilePathDialog KeyFileSaveDialog(QWidget* parent, const LanguageTable& language);
// The open dialog of a key file ("Inserisci Master Key da File...").
KeyFilePathDialog KeyFileOpenDialog(QWidget* parent, const LanguageTable& language);

// `WriteKeyFile`: nothing for an empty secret; otherwise draws the chaff words, asks for the file and
// writes it. A secret with CR, LF or NUL, no word file to draw chaff words from, or a file that cannot
// be written: `ShowMsgOperationFailed`, and no file is written or changed. True when the file was written.
bool WriteKeyFile(std::string_view secret, const KeyFilePathDialog& askPath, RandomSource& random,
                  const WordFileReader& words, const StandardMessages& messages);

// What `ReadKeyFile` does to the secret field.
enum class KeyFileFieldChange { Keep, Replace, Clear };
struct KeyFileReading
{
    KeyFileFieldChange change = KeyFileFieldChange::Keep;
    SecureString secret; // the field's new text for Replace
};

// `ReadKeyFile`: asks for a file; a name that does not end in "qkf" (case-sensitive) is ignored without
// a message; a file that cannot be opened gives `ShowMsgCannotOpenFile`; any other failure
// `ShowMsgFileNotAccepted`, with the field cleared when the text decoded to fewer than 21 lines.
KeyFileReading ReadKeyFile(const KeyFilePathDialog& askPath, const StandardMessages& messages);

} // namespace tarvonel
