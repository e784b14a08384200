/*
 * Collects a recipient, subject, message and attachments in a modal dialog and passes them to a
 * mail launcher. HandOver fills it before it is shown; FormShow then sizes it to its texts, reads
 * the contacts files and selects the contact whose name was handed over. Contact lookups search
 * Lw2 by name, while the attachments live as item texts in List_Invia, with ListBox1 as the
 * untouched copy. Sending turns the fields into a request list, checks it into arguments and
 * starts the launcher, whose callback may come long after the click or before the launch call has
 * returned.
 */
#include "Inviafile.h"

#include "contacts/AddressButton.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/WindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace tarvonel {

namespace {

constexpr int kFilePicture = 109;
constexpr int kContactPicture = 95;

using P = TextProperty;

// A control with both a caption and a hint has two rows, as SbDel has 440 and 445. The rows name
// their controls, so these names must agree with the ones given in BuildWindow.
constexpr WindowText kTexts[] = {
    {nullptr, 397, "Invio lista file cifrati...", P::WindowTitle},
    {"Label5", 432, "Nominativo:"},
    {"Label1", 433, "Destinatario:"},
    {"Label2", 434, "Oggetto:"},
    {"Label3", 435, "Messaggio:"},
    {"Label4", 436, "Allegati:"},
    {"SbDel", 440, "&Cancella"},
    {"SbRip", 441, "&Ripristina"},
    {"SbClose", 442, "&Annulla"},
    {"SbInvia", 443, "&Invia"},
    {"SbUno", 437, "Indirizzo mail uno|Inserisce il primo indirizzo mail", P::Hint},
    {"SbDue", 438, "Indirizzo mail due|Inserisce il secondo indirizzo mail", P::Hint},
    {"SbTre", 439, "Indirizzo mail tre|Inserisce il terzo indirizzo mail", P::Hint},
    {"SbDel", 445, "Cancella file cifrato|Cancella il file cifrato selezionato nella lista invio", P::Hint},
    {"SbRip", 446, "Ripristina lista|Ripristina l'intera lista dei file cifrati", P::Hint},
    {"SbClose", 444, "Annulla procedura|Annulla procedura in corso e chiude la finestra attiva", P::Hint},
    {"SbInvia", 431, "Invia lista file|Invia la lista dei file cifrati", P::Hint},
};

} // namespace

// The messages and boxes are kept as references and must outlive the dialog. An empty launcher is
// replaced by the xdg-email one, so m_launch can be called later without a check.
TFrmInvia::TFrmInvia(QString programDir, const LanguageTable& language, const StandardMessages& messages,
                     MessageBoxPresenter& boxes, mail::MailLauncher launcher, QWidget* parent)
    : TDialogBase(language, ModalHost{}, parent), m_programDir(std::move(programDir)), m_messages(messages),
      m_boxes(boxes), m_launch(launcher ? std::move(launcher) : mail::xdgEmailLauncher())
{
    setObjectName(QStringLiteral("FrmInvia"));
    setModal(true);
    // Controls come first: ApplyTexts measures the buttons and the list, whose pointers are null
    // until BuildWindow has run.
    BuildWindow();
    ApplyTexts();
}

void TFrmInvia::BuildWindow()
{
    Label5 = makeLabel(this, "Label5");
    Label1 = makeLabel(this, "Label1");
    Label2 = makeLabel(this, "Label2");
    Label3 = makeLabel(this, "Label3");
    Label4 = makeLabel(this, "Label4");
    Cmb_nomi = new QComboBox(this);
    Cmb_nomi->setObjectName(QStringLiteral("Cmb_nomi"));
    SbUno = makeAddressButton(this, "SbUno", QStringLiteral("1"));
    SbDue = makeAddressButton(this, "SbDue", QStringLiteral("2"));
    SbTre = makeAddressButton(this, "SbTre", QStringLiteral("3"));
    EdInd = new QLineEdit(this);
    EdInd->setObjectName(QStringLiteral("EdInd"));
    EdOg = new QLineEdit(this);
    EdOg->setObjectName(QStringLiteral("EdOg"));
    EdMes = new QLineEdit(this);
    EdMes->setObjectName(QStringLiteral("EdMes"));
    List_Invia = new QListWidget(this);
    List_Invia->setObjectName(QStringLiteral("List_Invia"));
    List_Invia->setMinimumHeight(80);
    SbDel = makeButton(this, "SbDel", 78);
    SbRip = makeButton(this, "SbRip", 111);
    SbClose = makeButton(this, "SbClose", 98);
    SbInvia = makeButton(this, "SbInvia", 63);
    SbDel->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kDialogSpacing);
    grid->setVerticalSpacing(kDialogSpacing);
    grid->addWidget(Label5, 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(Cmb_nomi, 1);
    for (QPushButton* button : {SbUno, SbDue, SbTre})
        nameRow->addWidget(button);
    grid->addLayout(nameRow, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(EdInd, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(EdOg, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(EdMes, 3, 1);
    grid->addWidget(Label4, 4, 0, Qt::AlignTop);
    grid->addWidget(List_Invia, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    layout->setSpacing(kDialogSpacing);
    layout->addLayout(grid, 1);
    layout->addLayout(makeButtonRow({SbInvia, SbClose}, {SbDel, SbRip}));

    // Esc in the subject or the message empties it; once it is empty, Esc closes the window.
    for (QLineEdit* field : {EdOg, EdMes})
        EmptyOnEscape(field);
    // The signal activated comes from the user's choice alone. When LoadContacts fills the combo
    // box and sets its index, Cmb_nomiChange stays out of it and the address given to HandOver is
    // kept.
    connect(Cmb_nomi, qOverload<int>(&QComboBox::activated), this, &TFrmInvia::Cmb_nomiChange);
    connect(SbUno, &QPushButton::clicked, this, &TFrmInvia::SbUnoClick);
    connect(SbDue, &QPushButton::clicked, this, &TFrmInvia::SbDueClick);
    connect(SbTre, &QPushButton::clicked, this, &TFrmInvia::SbTreClick);
    // The signal textEdited is not emitted by setText, so the correction FirstLetterUpper makes
    // does not call it again.
    connect(EdOg, &QLineEdit::textEdited, this, [this] { FirstLetterUpper(EdOg); });
    connect(EdMes, &QLineEdit::textEdited, this, [this] { FirstLetterUpper(EdMes); });
    connect(List_Invia, &QListWidget::itemClicked, this, [this] {
        if (List_Invia->count() > 0)
            SbDel->setEnabled(true);
    });
    connect(SbDel, &QPushButton::clicked, this, &TFrmInvia::SbDelClick);
    connect(SbRip, &QPushButton::clicked, this, &TFrmInvia::SbRipClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbInvia, &QPushButton::clicked, this, &TFrmInvia::SbInviaClick);
    SetOkButton(SbInvia);
}

// Runs at construction and again at each showing, because the list's width depends on the paths it
// holds at that moment.
void TFrmInvia::ApplyTexts()
{
    ApplyTextTable(kTexts);
    // The row's buttons keep room for their captions when the dialog is at its least width.
    for (QPushButton* button : {SbDel, SbRip, SbClose, SbInvia})
        button->setMinimumWidth(button->sizeHint().width() + 8);
    // The attachments show their whole paths, as far as the screen's width allows.
    const int widest = std::max(0, List_Invia->sizeHintForColumn(0));
    // With a widest path of 300 pixels and a frame of 1 the least width is 300 + 2 + 4 = 306; a
    // path of 1000 pixels is held at 820 and scrolls.
    List_Invia->setMinimumWidth(std::min(widest + 2 * List_Invia->frameWidth() + 4, kWidestList));
    fitDialogSize(this, QSize(kWidth, kHeight));
}

// The name is merely stored here; LoadContacts looks for it when the window is shown, so this call
// has to come before the showing. The address goes straight into the field and need not belong to
// a contact.
void TFrmInvia::HandOver(const QString& name, const QString& address, const QStringList& files)
{
    Lab_nome = name;
    EdInd->setText(address);
    ListBox1 = files;
    FillList(files);
}

void TFrmInvia::FillList(const QStringList& files)
{
    List_Invia->clear();
    // An item built with the list as its parent adds itself and is owned by the list, which
    // deletes it in clear().
    for (const QString& path : files)
        new QListWidgetItem(icons::small(kFilePicture), path, List_Invia);
    // Clearing the list dropped the selection, so there is nothing to delete until an item is
    // clicked.
    SbDel->setEnabled(false);
}

// Reads the paths back from the item texts, so whatever SbDelClick removed is left out. The texts
// must therefore stay the plain paths.
QStringList TFrmInvia::Attachments() const
{
    QStringList paths;
    for (int i = 0; i < List_Invia->count(); ++i)
        paths.append(List_Invia->item(i)->text());
    return paths;
}

void TFrmInvia::FormShow()
{
    ApplyTexts();
    LoadContacts();
    EdOg->setFocus();
}

void TFrmInvia::LoadContacts()
{
    List_nomi.clear();
    Cmb_nomi->clear();
    Lw2.clear();
    const QDir folder(contacts::contactsFolder(m_programDir));
    List_nomi = folder.entryList({QStringLiteral("*.lxd")}, QDir::Files, QDir::Name);
    for (const QString& name : List_nomi) {
        // A file that cannot be read gives an empty contact list, so it adds no rows and the other
        // letters still appear.
        const contacts::ReadResult read = contacts::readContactsFile(folder.filePath(name));
        for (const contacts::Contact& contact : read.contacts) {
            Cmb_nomi->addItem(icons::small(kContactPicture), contact.name);
            Lw2.push_back(contact);
        }
    }
    // Stays -1 when no contact bears the handed-over name. The combo box then shows no choice, its
    // current text is empty and the address buttons stay off, while the recipient field keeps its
    // address.
    int chosen = -1;
    for (int i = 0; i < Cmb_nomi->count(); ++i) {
        if (Cmb_nomi->itemText(i) == Lab_nome)
            chosen = i;
    }
    Cmb_nomi->setCurrentIndex(chosen);
    ShowAddressesOf(Cmb_nomi->currentText());
}

void TFrmInvia::ShowAddressesOf(const QString& name)
{
    // Off first, so that a name no contact has leaves no button of an earlier contact on.
    for (QPushButton* button : {SbUno, SbDue, SbTre})
        button->setEnabled(false);
    // The search does not stop at a match, so among contacts of the same name the last one
    // decides. LoadContacts, Cmb_nomiChange and SetAddress follow the same rule.
    for (const contacts::Contact& contact : Lw2) {
        if (contact.name != name)
            continue;
        SbUno->setEnabled(!contact.addresses[0].isEmpty());
        SbDue->setEnabled(!contact.addresses[1].isEmpty());
        SbTre->setEnabled(!contact.addresses[2].isEmpty());
    }
}

void TFrmInvia::Cmb_nomiChange()
{
    const QString name = Cmb_nomi->currentText();
    ShowAddressesOf(name);
    for (const contacts::Contact& contact : Lw2) {
        if (contact.name == name)
            EdInd->setText(contact.addresses[0]);
    }
    EdOg->setFocus();
}

// The index must be 0, 1 or 2, since it goes into the address array unchecked; the three click
// handlers pass just these.
void TFrmInvia::SetAddress(int index)
{
    const QString name = Cmb_nomi->currentText();
    for (const contacts::Contact& contact : Lw2) {
        if (contact.name == name)
            EdInd->setText(contact.addresses[static_cast<std::size_t>(index)]);
    }
    EdOg->setFocus();
}

void TFrmInvia::SbUnoClick()
{
    SetAddress(0);
}

void TFrmInvia::SbDueClick()
{
    SetAddress(1);
}

void TFrmInvia::SbTreClick()
{
    SetAddress(2);
}

void TFrmInvia::FirstLetterUpper(QLineEdit* field)
{
    const QString typed = field->text();
    if (typed.isEmpty())
        return;
    // QChar::toUpper maps one character to one character, so the text keeps its length and the old
    // caret position remains valid.
    const QChar upper = typed.at(0).toUpper();
    if (upper == typed.at(0))
        return;
    // setText moves the caret to the end. With "ciao" and the caret at 2, the field becomes "Ciao"
    // and the caret goes back to 2, so typing in the middle of a text is not disturbed.
    const int caret = field->cursorPosition();
    field->setText(upper + typed.mid(1));
    field->setCursorPosition(caret);
}

void TFrmInvia::SbDelClick()
{
    // Deleting an item takes it out of its list, and deleting null does nothing, so no check for a
    // current item is needed.
    delete List_Invia->currentItem();
    SbDel->setEnabled(List_Invia->count() > 0 && List_Invia->currentItem());
}

// Brings back the files as HandOver received them, undoing the deletions made since.
void TFrmInvia::SbRipClick()
{
    FillList(ListBox1);
}

void TFrmInvia::SbInviaClick()
{
    // Runs ahead of the checks below, so it also runs for a mail that is then refused for its
    // address or an attachment.
    if (m_beforeSend)
        m_beforeSend();
    // Files are tested at the moment of sending: one that has vanished since it was listed is left
    // out of the request and the rest are still sent.
    const QStringList request =
        mail::mailRequestList(EdInd->text(), EdOg->text(), EdMes->text(), Attachments(), [](const QString& path) {
            const QFileInfo info(path);
            return info.isFile();
        });
    const mail::MailArguments built = mail::buildMailArguments(request);
    if (built.error == mail::ArgumentsError::BadAddress) {
        m_messages.ShowMsgCheckEmailAddresses();
        return;
    }
    if (built.error == mail::ArgumentsError::BadAttachment) {
        m_messages.ShowMsgFileNotAccepted();
        return;
    }
    // Switched off before the launch, so that a second click cannot start another hand-off while
    // one is under way. It has to precede the call because the callback that switches it on again
    // may run inside it.
    SbInvia->setEnabled(false);
    // The launched program is not tied to this dialog and may end after the dialog is destroyed;
    // the guarded pointer is then null and the callback does nothing.
    QPointer<TFrmInvia> self(this);
    m_launch(built.arguments, [self](mail::LaunchOutcome outcome) {
        if (!self)
            return;
        self->SbInvia->setEnabled(true);
        if (outcome != mail::LaunchOutcome::Started)
            self->m_boxes.show(MessageType::Error, mail::mailErrorCaption(), mail::mailErrorText());
        emit self->MailHandedOn(outcome);
    });
}

} // namespace tarvonel
