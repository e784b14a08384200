#pragma once

namespace tarvonel {

class LanguageTable;
class TNivloEdit;

// The focus rules of a dialog that takes a secret twice: the secret field, then its verification.

// Entering the secret field shows its balloon ("Premere Esc per annullare la digitazione").
void enterSecretField(TNivloEdit* secret, const LanguageTable& language);

// Entering the verification field: refused while the secret holds fewer than minimumLength characters
// (the focus goes back to the secret, caret at its end, and the result is false); otherwise its
// balloon is shown and the result is true.
bool enterVerificationField(TNivloEdit* secret, TNivloEdit* verification, int minimumLength,
                            const LanguageTable& language);

} // namespace tarvonel
