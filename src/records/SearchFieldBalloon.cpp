#include "SearchFieldBalloon.h"

#include "Search.h"
#include "ui/LanguageMap.h"

namespace tarvonel {

void ShowSearchFieldBalloon(QWidget* field, const LanguageTable& language)
{
    const SearchBalloon balloon = SearchFieldBalloon(language);
    showFieldToolTip(field, balloon.title, balloon.text);
}

} // namespace tarvonel
