/*
 * Strips control characters from an edit and refuses it whole at the first character Windows-1252
 * lacks.
 */
#include "RecordFieldValidator.h"

#include "platform/Cp1252.h"

#include <QApplication>

namespace tarvonel {

namespace {

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F;
}

} // namespace

QValidator::State RecordFieldValidator::validate(QString& input, int& pos) const
{
    QString out;
    out.reserve(input.size());
    int caret = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar ch = input.at(i);
        if (isControl(ch)) {
            // Only characters dropped before the caret move it: "a", TAB, "b" with the caret at 3
            // becomes "ab" with it at 2.
            if (i < pos)
                --caret;
            continue;
        }
        if (!cp1252::canEncode(ch)) {
            QApplication::beep();
            return Invalid;
        }
        out.append(ch);
    }
    input = out;
    pos = caret;
    return Acceptable;
}

} // namespace tarvonel
