#pragma once

class QCoreApplication;

namespace tarvonel {

// Qt's own texts (standard buttons, file dialogs, print preview) in Italian, as the programs speak:
// loads Qt's Italian translation from the system's Qt translations folder into the application.
// False when the translation is not installed; Qt's texts then stay English.
bool installItalianQtTranslation(QCoreApplication& app);

} // namespace tarvonel
