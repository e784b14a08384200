#include "TipButtons.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

namespace tarvonel {

TipButtons::TipButtons(QString programDir, Sugnext& tips, QPlainTextEdit* stip, QAbstractButton* Tbprev,
                       QAbstractButton* Tbsuc)
    : QObject(stip), m_programDir(std::move(programDir)), m_tips(tips), m_stip(stip), m_prev(Tbprev)
{
    m_prev->setEnabled(false);
    connect(Tbprev, &QAbstractButton::clicked, this, &TipButtons::TbprevClick);
    connect(Tbsuc, &QAbstractButton::clicked, this, &TipButtons::TbsucClick);
}

void TipButtons::TbprevClick()
{
    Show(TipStep::Previous);
    m_prev->setEnabled(false);
}

void TipButtons::TbsucClick()
{
    Show(TipStep::Next);
    m_prev->setEnabled(true);
}

void TipButtons::Show(TipStep step)
{
    // The file may have been deleted meanwhile; it is written again before every read.
    EnsureTipsFile(m_programDir);
    m_tips.TipFileName = TipsFilePath(m_programDir);
    try {
        m_stip->setPlainText(step == TipStep::Next ? m_tips.NextTip() : m_tips.PrevTip());
    } catch (const TipError&) {
        // Not reached: the name was set just before.
    }
}

} // namespace tarvonel
