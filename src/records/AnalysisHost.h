#pragma once

#include "platform/RandomSource.h"

#include <QString>

#include <functional>

namespace tarvonel {

class KeyStore;
class LanguageTable;
struct CardData;

// What the three analysis windows (card summary, card-wide security, analysis of the selected
// password) take from the main window. None of them changes the card.
struct AnalysisHost
{
    const CardData& card;
    const KeyStore& keys;
    const LanguageTable& language;
    // The card summary's Master Key placeholder digits.
    RandomSource& random = systemRandom();
    // The card summary's file and cipher rows: Lab_path and Lab_Alg as they are when it is shown.
    std::function<QString()> cardPath = [] { return QString(); };
    std::function<int()> cardCipher = [] { return 0; };
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
};

} // namespace tarvonel
