#pragma once

#include <QValidator>

namespace tarvonel {

// What the record editor's text fields accept, typed, pasted or dropped alike: control characters are
// dropped, a character Windows-1252 cannot hold refuses the whole edit with a beep.
class RecordFieldValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace tarvonel
