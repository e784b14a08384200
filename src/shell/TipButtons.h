#pragma once

#include "appdata/Tips.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class QPlainTextEdit;

namespace tarvonel {

// The tip buttons of the main window: `Tbsuc` shows the next tip in `stip` and enables `Tbprev`;
// `Tbprev` shows the one before and is disabled, so one step back is possible after each step forward.
// Both write the built-in tips file first when it is missing. `Tbprev` starts disabled. Lives as long as
// `stip`.
class TipButtons : public QObject
{
public:
    TipButtons(QString programDir, Sugnext& tips, QPlainTextEdit* stip, QAbstractButton* Tbprev,
               QAbstractButton* Tbsuc);

    void TbprevClick();
    void TbsucClick();

private:
    void Show(TipStep step);

    QString m_programDir;
    Sugnext& m_tips;
    QPlainTextEdit* m_stip;
    QAbstractButton* m_prev;
};

} // namespace tarvonel
