/*
 * Bundles main window services into the form the dialogs and text users take. The host and text
 * function it returns point into the shared data rather than owning it, so that data must outlive
 * them.
 */
#include "ShellServices.h"

#include "DataModule.h"
#include "appdata/Dictionary.h"
#include "appdata/LanguageTable.h"
#include "records/StrengthDisplay.h"
#include "records/StrengthEvaluator.h"

namespace tarvonel {

desktop::XdgFolders ShellServices::xdgFolders() const
{
    return seams.xdgFolders ? seams.xdgFolders() : desktop::XdgFolders::fromEnvironment();
}

CardDialogHost ShellServices::cardDialogHost() const
{
    CardDialogHost dialogs{language, messages, options};
    dialogs.beginModalDialog = beginModalDialog;
    dialogs.endModalDialog = endModalDialog;
    dialogs.showHelp = showHelp;
    dialogs.random = &modulo.random;
    dialogs.nivloKey = &modulo.nivloKey;
    dialogs.words = dictionary::wordFileReader(programDir);
    dialogs.makeStrengthBar = [](QWidget* parent) -> QProgressBar* { return new StrengthBar(parent); };
    dialogs.showMasterKeyStrength = [](QProgressBar* bar, std::string_view key, int visibleLength) {
        // A bar of another class casts to null and stays unchanged.
        if (auto* meter = qobject_cast<StrengthBar*>(bar))
            showStrength(*meter, EvaluateMasterKeyStrength(key, visibleLength));
    };
    return dialogs;
}

LanguageText ShellServices::languageText() const
{
    // The function captures the table's address, not this object, so later texts come from the
    // same table.
    const LanguageTable* table = &language;
    return [table](int index, const QString& italian) { return table->text(index, italian); };
}

} // namespace tarvonel
