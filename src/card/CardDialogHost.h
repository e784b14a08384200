#pragma once

#include "card/KeyFile.h"
#include "platform/RandomSource.h"

#include <functional>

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
};

} // namespace tarvonel
