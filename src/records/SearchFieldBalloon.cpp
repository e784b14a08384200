/*
 * Takes the search balloon's title and text for the given language and shows them at the field.
 */
#include "SearchFieldBalloon.h"

#include "Search.h"
#include "ui/FieldBalloon.h"

namespace tarvonel {

void showSearchFieldBalloon(QWidget* field, const LanguageTable& language)
{
    const SearchBalloon balloon = SearchFieldBalloon(language);
    showFieldBalloon(field, balloon.title, balloon.text);
}

} // namespace tarvonel
