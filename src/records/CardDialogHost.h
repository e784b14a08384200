#pragma once

#include "card/KeyFile.h"
#include "platform/RandomSource.h"

#include <functional>
#include <string_view>

class QProgressBar;
class QWidget;

namespace tarvonel {

class LanguageTable;
class OptionsFile;
class StandardMessages;

// What the card dialogs take from the main window: its language, its messages, its options lines
// and the modal-dialog protocol.
struct CardDialogHost
{
    const LanguageTable& language;
    const StandardMessages& messages;
    OptionsFile& options;
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // The key-file buttons: the random source and the dictionary words of the chaff lines.
    RandomSource* random = &systemRandom();
    WordFileReader words = {};
    // The Master Key meter: the bar the dialog shows and how a key is rated on it.
    std::function<QProgressBar*(QWidget* parent)> makeStrengthBar = {};
    // The rolling key material of the open-card field; without it the field keys with the program key.
    class NivloKeyMaterial* nivloKey = nullptr;
    std::function<void(QProgressBar* bar, std::string_view key, int visibleLength)> showMasterKeyStrength = {};
    // The Master Key dialog's generator button: opens the password generator, whose "&Ok" fills both key
    // fields. Empty: the button is disabled.
    std::function<void()> openGenerator = {};
};

} // namespace tarvonel
