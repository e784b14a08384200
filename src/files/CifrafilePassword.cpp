// The password entry of the file-encryption window: the two fields, the strength bar, the key file,
// the virtual keyboard and the generator.
#include "Cifrafile.h"

#include "appdata/Messages.h"
#include "ui/KeyFileDialogs.h"
#include "ui/NivloEdit.h"
#include "ui/PasswordPair.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tarvonel {

void TFrmCifrafile::Edit1Focused()
{
    m_verifyActive = false;
    enterSecretField(Edit1, m_host.language);
}

bool TFrmCifrafile::Edit3Focused()
{
    // The password comes first: the verification takes no focus while it is too short.
    if (!enterVerificationField(Edit1, Edit3, kMinimumLength, m_host.language))
        return false;
    m_verifyActive = true;
    return true;
}

void TFrmCifrafile::Edit1Changed()
{
    if (Edit1->Length() == 0) {
        Pb4->setCaption(QString());
        Pb4->setValue(0);
        return;
    }
    Pb4->setValue(std::min(100, Edit1->Length()));
}

void TFrmCifrafile::Edit1KeyUp()
{
    if (Edit1->Length() == 0) {
        Edit3->Clear();
        return;
    }
    EvaluatePasswordStrength();
}

void TFrmCifrafile::EvaluatePasswordStrength()
{
    const SecureString password = Edit1->PlainText();
    if (password.empty()) {
        Pb4->setValue(0);
        return;
    }
    if (m_host.showPasswordStrength)
        m_host.showPasswordStrength(*Pb4, password.view(), Edit1->Length());
    Pb4->setValue(std::min(100, Edit1->Length()));
}

void TFrmCifrafile::Edit1Enter()
{
    if (Edit1->Length() >= kMinimumLength)
        Edit3->setFocus();
}

void TFrmCifrafile::Edit1Escape()
{
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
}

void TFrmCifrafile::Edit3Escape()
{
    Edit3->Clear();
}

bool TFrmCifrafile::EntriesAgree()
{
    if (Edit1->Length() == 0 || Edit3->Length() == 0)
        return false;
    const SecureString first = Edit1->PlainText();
    const SecureString second = Edit3->PlainText();
    return !first.empty() && first == second;
}

void TFrmCifrafile::RefreshRunButtons()
{
    Tbcif->setEnabled(false);
    TbDecif->setEnabled(false);
    if (Lab_close || RowCount() == 0 || !EntriesAgree())
        return;
    (Lab_select ? TbDecif : Tbcif)->setEnabled(true);
}

void TFrmCifrafile::Edit3Enter()
{
    if (Lab_start) {
        m_host.messages.ShowMsgNothingSelected();
        return;
    }
    // A masked verification field with nothing in it ends here; a plain one is compared.
    if (Edit3->Length() == 0 && Edit3->IsMasked())
        return;
    if (!EntriesAgree()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        return;
    }
    if (Tbcif->isEnabled())
        TbCifClick();
    else if (TbDecif->isEnabled())
        TbDecifClick();
}

void TFrmCifrafile::Cb1Click()
{
    const QString caption = Pb4->caption();
    const bool masked = Cb1->isChecked();
    Edit1->SetMasked(masked);
    Edit3->SetMasked(masked);
    TNivloEdit* focus = Edit1;
    if (Edit1->Length() > 0 && Edit3->Length() > 0)
        focus = Edit3;
    focus->setFocus();
    Edit1->end(false);
    Edit3->end(false);
    Pb4->setCaption(caption);
    RefreshRunButtons();
}

void TFrmCifrafile::SbVirtClick(bool down)
{
    if (down && RowCount() == 0) {
        // With no file listed the button springs back.
        const QSignalBlocker block(SbVirt);
        SbVirt->setChecked(false);
        return;
    }
    auto* stack = static_cast<QStackedWidget*>(m_listArea);
    if (down) {
        Panel1->ShuffleVirtualKeyboard();
        stack->setCurrentWidget(Panel1);
    } else {
        stack->setCurrentWidget(Lw2);
        Panel1->ClearPointer();
    }
}

void TFrmCifrafile::SbSalvaClick()
{
    const SecureString password = Edit1->PlainText();
    if (password.empty())
        return;
    const KeyFilePathDialog dialog =
        m_host.KeyFileSaveDialog ? m_host.KeyFileSaveDialog(this) : KeyFileSaveDialog(this, m_host.language);
    WriteKeyFile(password.view(), dialog, *m_host.random, m_host.words, m_host.messages);
}

void TFrmCifrafile::SbApriClick()
{
    if (RowCount() == 0 || Lab_close)
        return;
    const KeyFilePathDialog dialog =
        m_host.KeyFileOpenDialog ? m_host.KeyFileOpenDialog(this) : KeyFileOpenDialog(this, m_host.language);
    KeyFileReading reading = ReadKeyFile(dialog, m_host.messages);
    if (reading.change != KeyFileFieldChange::Replace)
        return;
    Edit1->SetPlainText(reading.secret.view());
    Edit3->SetPlainText(reading.secret.view());
    reading.secret.wipe();
    Edit1Changed();
    EvaluatePasswordStrength();
    Edit3->setFocus();
    Edit3->end(false);
    RefreshRunButtons();
}

void TFrmCifrafile::SvandClick()
{
    if (RowCount() == 0 || Lab_close || !m_host.openGenerator)
        return;
    m_host.openGenerator();
}

void TFrmCifrafile::PasswordHandedBack()
{
    Edit1Changed();
    EvaluatePasswordStrength();
    RefreshRunButtons();
}

} // namespace tarvonel
