#pragma once

#include "contacts/ContactsFile.h"
#include "contacts/Mail.h"
#include "ui/DialogBase.h"

#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvonel {

class LanguageTable;
class MessageBoxPresenter;
class StandardMessages;

// The send window "Invio lista file cifrati...": the recipient (a contact of any letter and one of its
// addresses, or an address typed), the subject, a one-line message and the files to attach, handed to
// the desktop's mail client.
class TFrmInvia : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kWidth = 472;
    static constexpr int kHeight = 310;
    // The attachment list's most width: a longer path scrolls.
    static constexpr int kWidestList = 820;

    TFrmInvia(QString programDir, const LanguageTable& language, const StandardMessages& messages,
              MessageBoxPresenter& boxes, mail::MailLauncher launcher, QWidget* parent = nullptr);

    // What the address book hands over before every showing: the contact, the address and the files.
    void HandOver(const QString& name, const QString& address, const QStringList& files);
    // Runs before a mail is handed on (the address book's Lab_close back to "0").
    void SetBeforeSend(std::function<void()> before) { m_beforeSend = std::move(before); }

    void SbUnoClick();
    void SbDueClick();
    void SbTreClick();
    void SbDelClick();
    void SbRipClick();
    void SbInviaClick();
    void Cmb_nomiChange();

    // What the tests look at.
    QComboBox* ContactCombo() const { return Cmb_nomi; }
    QLineEdit* RecipientField() const { return EdInd; }
    QLineEdit* SubjectField() const { return EdOg; }
    QLineEdit* MessageField() const { return EdMes; }
    QListWidget* AttachmentList() const { return List_Invia; }
    QStringList Attachments() const;

signals:
    // The hand-off has ended, with or without the error box.
    void MailHandedOn(mail::LaunchOutcome outcome);

protected:
    void FormShow() override;

private:
    void BuildWindow();
    void ApplyTexts();
    void LoadContacts();
    // SbUno, SbDue and SbTre off, then each on whose address the contact of that name holds.
    void ShowAddressesOf(const QString& name);
    void SetAddress(int index);
    void FirstLetterUpper(QLineEdit* field);
    void FillList(const QStringList& files);

    QString m_programDir;
    const StandardMessages& m_messages;
    MessageBoxPresenter& m_boxes;
    mail::MailLauncher m_launch;
    std::function<void()> m_beforeSend;

    QString Lab_nome;
    QStringList List_nomi;
    std::vector<contacts::Contact> Lw2; // the contact table
    QStringList ListBox1;               // the files as handed over

    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Cmb_nomi = nullptr;
    QPushButton* SbUno = nullptr;
    QPushButton* SbDue = nullptr;
    QPushButton* SbTre = nullptr;
    QLineEdit* EdInd = nullptr;
    QLineEdit* EdOg = nullptr;
    QLineEdit* EdMes = nullptr;
    QListWidget* List_Invia = nullptr;
    QPushButton* SbDel = nullptr;
    QPushButton* SbRip = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbInvia = nullptr;
};

} // namespace tarvonel
