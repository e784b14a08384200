/*
 * Shows a balloon, worded from the language table with an Italian text passed along, when one of
 * two secret fields is entered. The second field is granted only by a true result, which the
 * caller has to act on.
 */
#include "PasswordPair.h"

#include "FieldBalloon.h"
#include "appdata/LanguageTable.h"
#include "NivloEdit.h"

namespace tarvonel {

namespace {

QString escapeTitle(const LanguageTable& language)
{
    return language.text(122, QStringLiteral("Premere Esc per annullare la digitazione"));
}

} // namespace

void enterSecretField(TNivloEdit* secret, const LanguageTable& language)
{
    showFieldBalloon(secret, escapeTitle(language),
                     language.text(240, QStringLiteral("Digitare la password seguita dal tasto Invio")));
}

bool enterVerificationField(TNivloEdit* secret, TNivloEdit* verification, int minimumLength,
                            const LanguageTable& language)
{
    // With a minimum of 8, length 7 is refused and 8 passes.
    if (secret->Length() < minimumLength) {
        secret->setFocus();
        secret->end(false);
        return false;
    }
    showFieldBalloon(verification, escapeTitle(language),
                     language.text(350, QStringLiteral("Confermare la password di verifica seguita dal tasto invio")));
    return true;
}

} // namespace tarvonel
