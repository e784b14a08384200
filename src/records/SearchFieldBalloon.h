#pragma once

class QWidget;

namespace tarvonel {

class LanguageTable;

// Shows SearchFieldBalloon's title and text at a field the search text is typed into.
void showSearchFieldBalloon(QWidget* field, const LanguageTable& language);

} // namespace tarvonel
