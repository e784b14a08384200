/*
 * Runs the address book window: a contact editor, a tab for each letter from A to Z with its
 * contact list, and a list of files to send. Choosing a tab loads that letter into m_book, and Lw2
 * is redrawn from it with rows in the same order, so a selected row serves as an index into the
 * book. Saving and deleting go through m_book, which reports a status that the click handlers turn
 * into messages, colours and button states. The address chosen for sending is held in Lab_ind and
 * shown in the lower tool bar. Field handlers react to changes made by code as well as by typing,
 * so the order in which fields are filled or cleared matters.
 */
#include "Rubrica.h"

#include "contacts/AddressButton.h"
#include "contacts/Inviafile.h"
#include "contacts/SendList.h"
#include "ui/CheckedFileListView.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/OptionLines.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"
#include "ui/WindowParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QValidator>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>

namespace tarvonel {

namespace {

using contacts::Contact;
using SendColumn = CheckedFileListView::Column;

constexpr int kContactPicture = 95;
const QColor kYellow(255, 255, 0);

using P = TextProperty;
using F = LanguageTextForm;

// Rows for Lw2 end with the column whose title they set, 0 for the name and 1 to 3 for the
// addresses.
constexpr WindowText kTexts[] = {
    {nullptr, 590, "Rubrica personale", P::WindowTitle},
    {"Label20", 591, "Rubrica dei contatti"},
    {"Label21", 592, "Spedisci file cifrati con la rubrica dei contatti"},
    {"Gb1", 596, "Inserimento e modifica contatto...", P::Caption, F::Ellipsis},
    {"Label6", 599, "Terzo indirizzo mail:", P::Caption, F::Colon},
    {"Lw2", 432, "NOMINATIVO", P::ColumnTitle, F::UpperCase, 0},
    {"Lw2", 597, "PRIMO INDIRIZZO MAIL", P::ColumnTitle, F::UpperCase, 1},
    {"Lw2", 598, "SECONDO INDIRIZZO MAIL", P::ColumnTitle, F::UpperCase, 2},
    {"Lw2", 599, "TERZO INDIRIZZO MAIL", P::ColumnTitle, F::UpperCase, 3},
    {"SbHelp", 232, "&Aiuto"},
    {"SbOk", 234, "Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra", P::Hint},
    {"SbHelp", 235, "Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale", P::Hint},
    {"Tb1", 593, "Salva contatto|Salva nuovo contatto o eventuali modifiche", P::Hint},
    {"Tb2", 594, "Modifica contatto|Modifica il contatto selezionato", P::Hint},
    {"Tb3", 595, "Elimina contatto|Elimina il contatto selezionato", P::Hint},
    {"Sbdue", 438, "Indirizzo mail due|Inserisce il secondo indirizzo mail", P::Hint},
    {"Sbtre", 439, "Indirizzo mail tre|Inserisce il terzo indirizzo mail", P::Hint},
    {"TbOpen", 602, "Crea lista file|Crea la lista dei file da inviare con la posta elettronica", P::Hint},
    {"TbCart", 603, "Sfoglia per cartelle|Sfoglia le cartelle ed imposta il percorso di ricerca per i file cifrati",
     P::Hint},
    {"TbStop", 604,
     "Interrompe scansione|Interrompe la scansione sul percorso specificato alla ricerca dei file cifrati", P::Hint},
    {"TbAnnulla", 605, "Annulla procedura|Annulla la procedura di creazione lista file cifrati", P::Hint},
    {"TbTutti", 606, "Seleziona tutti|Pone in glifo tutti i record presenti nella tabella dei file cifrati", P::Hint},
    {"TbNotutti", 607,
     "Annulla selezione|Annulla la selezione di tutti i record presenti nella tabella dei file cifrati", P::Hint},
    {"Tbdir", 608, "Visualizza cartella|Visualizza il contenuto della cartella che ospita il file in esame", P::Hint},
    {"TbFile", 609, "Caratteristiche file|Visualizza le caratteristiche del file in esame", P::Hint},
    {"TbInvia", 610, "Invia lista|Invia la lista dei file cifrati", P::Hint},
};

// The field rule of the address book, typed, pasted or dropped alike; a refused edit beeps.
class ContactFieldValidator final : public QValidator
{
public:
    ContactFieldValidator(bool name, QObject* parent) : QValidator(parent), m_name(name) {}

    // Changes the text and the caret in place, so the line edit takes over the filtered text
    // rather than the raw input. Invalid makes it turn the user's edit down and keep what it had;
    // Intermediate is not used, since a half-typed address has to remain editable and is judged on
    // saving.
    State validate(QString& input, int& pos) const override
    {
        const contacts::FieldInput kept = contacts::filterFieldInput(input, pos, m_name);
        if (!kept.accepted) {
            QApplication::beep();
            return Invalid;
        }
        input = kept.text;
        pos = kept.caret;
        return Acceptable;
    }

private:
    bool m_name;
};

QLineEdit* makeField(QWidget* parent, const char* name, bool contactName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // The validator is a child of the field and is destroyed with it.
    field->setValidator(new ContactFieldValidator(contactName, field));
    return field;
}

// An invalid colour, such as a default QColor(), stands for the application's normal background;
// the change handlers use it to take the yellow mark off again.
void setFieldColour(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour.isValid() ? colour : QApplication::palette().color(QPalette::Base));
    field->setPalette(palette);
}

// The send list's dates in the program's own format, as the file-encryption list shows them.
QString dateText(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd/MM/yy hh.mm.ss"));
}

// Column widths of at least `least`, wider where a caption or the dates need more room.
void fitColumns(QTreeWidget* list, std::initializer_list<int> least)
{
    const QFontMetrics header(list->header()->font());
    int column = 0;
    for (int width : least) {
        // A least width of 178 with a caption of 170 pixels gives 170 + 24 = 194, while a caption
        // of 100 leaves it at 178. The widths are matched to the columns by position, starting at
        // 0.
        list->setColumnWidth(column, std::max(width, header.horizontalAdvance(list->headerItem()->text(column)) + 24));
        ++column;
    }
}

} // namespace

// The base class is initialised first and reads host while it is still whole; then host is moved
// into m_host. From there on m_host has to be used, as m_book and the constructor body do, because
// host has been emptied.
TFrmRubrica::TFrmRubrica(AddressBookHost host, QWidget* parent)
    : TDialogBase(host.language, ModalHost{{}, {}, host.showHelp}, parent), m_host(std::move(host)),
      m_book(m_host.programDir, m_host.writeFile)
{
    setObjectName(QStringLiteral("FrmRubrica"));
    setModal(true);
    setAcceptDrops(true);
    m_invia = std::make_unique<TFrmInvia>(m_host.programDir, m_host.language, m_host.messages, m_host.boxes,
                                          m_host.launchMail, this);
    // The flag goes back to false just when TbStop is off. With TbStop on it keeps its value, so
    // the destructor can still stop the scan.
    m_invia->SetBeforeSend([this] {
        if (!TbStop->isEnabled())
            Lab_close = false;
    });
    BuildWindow();
    ApplyTexts();
}

TFrmRubrica::~TFrmRubrica()
{
    // The child widgets are destroyed by the QWidget base, after this class's own part is gone, so
    // the window stops watching their events first.
    for (QLineEdit* field : {Edit7, EdUno, Edue, Edtre})
        field->removeEventFilter(this);
    Lw2->viewport()->removeEventFilter(this);
    // With Lab_close still set the window asks the host to stop the scan before going away,
    // provided the host offers scanning at all.
    if (Lab_close && m_host.startScan)
        m_host.stopScan();
}

// Creates the controls, lays them out, connects them and finally switches off those that need a
// contact or a file list. It sets few captions itself; ApplyTexts supplies the rest and must run
// afterwards.
void TFrmRubrica::BuildWindow()
{
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    // The picture label is looked up by name, and a header without one is simply left as it is.
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::named("x-office-address-book").pixmap(32, 32));

    // The contact editor.
    Gb1 = new QGroupBox(this);
    Gb1->setObjectName(QStringLiteral("Gb1"));
    ToolBar1 = new QWidget(Gb1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Tb1 = makeBarButton(ToolBar1, "Tb1", "document-save");
    Tb2 = makeBarButton(ToolBar1, "Tb2", "document-edit");
    Tb3 = makeBarButton(ToolBar1, "Tb3", "edit-delete");
    auto* bar1 = new QHBoxLayout(ToolBar1);
    bar1->setContentsMargins(0, 0, 0, 0);
    bar1->setSpacing(2);
    for (QToolButton* button : {Tb1, Tb2, Tb3})
        bar1->addWidget(button);
    bar1->addStretch(1);
    Label1 = makeLabel(Gb1, "Label1");
    Label4 = makeLabel(Gb1, "Label4");
    Label5 = makeLabel(Gb1, "Label5");
    Label6 = makeLabel(Gb1, "Label6");
    Edit7 = makeField(Gb1, "Edit7", true);
    // This grey stays while the user types, because Edit7Change, unlike the handlers of the
    // address fields, sets no colour.
    setFieldColour(Edit7, QColor(224, 224, 224));
    EdUno = makeField(Gb1, "EdUno", false);
    Edue = makeField(Gb1, "Edue", false);
    Edtre = makeField(Gb1, "Edtre", false);
    SbUno = makeAddressButton(Gb1, "SbUno", QStringLiteral("1"));
    Sbdue = makeAddressButton(Gb1, "Sbdue", QStringLiteral("2"));
    Sbtre = makeAddressButton(Gb1, "Sbtre", QStringLiteral("3"));
    auto* editor = new QGridLayout(Gb1);
    editor->setHorizontalSpacing(kDialogSpacing);
    editor->setVerticalSpacing(4);
    editor->addWidget(ToolBar1, 0, 0, 1, 3);
    editor->addWidget(Label1, 1, 0);
    editor->addWidget(Edit7, 1, 1, 1, 2);
    editor->addWidget(Label4, 2, 0);
    editor->addWidget(EdUno, 2, 1);
    editor->addWidget(SbUno, 2, 2);
    editor->addWidget(Label5, 3, 0);
    editor->addWidget(Edue, 3, 1);
    editor->addWidget(Sbdue, 3, 2);
    editor->addWidget(Label6, 4, 0);
    editor->addWidget(Edtre, 4, 1);
    editor->addWidget(Sbtre, 4, 2);
    editor->setColumnStretch(1, 1);

    // The note beside it.
    auto* note = new QWidget(this);
    note->setObjectName(QStringLiteral("Pnl_note"));
    Label2 = makeLabel(note, "Label2");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = makeLabel(note, "Label3");
    auto* noteRows = new QVBoxLayout(note);
    noteRows->setContentsMargins(0, 0, 0, 0);
    noteRows->setSpacing(4);
    noteRows->addWidget(Label2);
    noteRows->addWidget(Label3);
    noteRows->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(kDialogSpacing);
    upper->addWidget(Gb1, 1);
    upper->addWidget(note);

    // The letter tabs and the contacts of the letter.
    FTSet = new QTabBar(this);
    FTSet->setObjectName(QStringLiteral("FTSet"));
    FTSet->setExpanding(false);
    FTSet->setUsesScrollButtons(true);
    FTSet->setDrawBase(true);
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPointSizeF(font().pointSizeF());
    FTSet->setFont(tabFont);
    FTSet->setCursor(Qt::PointingHandCursor);
    {
        // Adding the first tab makes it current and would emit currentChanged while the window is
        // still half built.
        const QSignalBlocker block(FTSet);
        // Tab positions stand for letters, A at 0 to Z at 25. FTSetChange and Edit7Change compute
        // with this, so a tab inserted or moved would open the wrong letter.
        for (char16_t c = u'A'; c <= u'Z'; ++c) {
            const int index = FTSet->addTab(QStringLiteral(" ") + QChar(c));
            FTSet->setTabTextColor(index, Qt::blue);
        }
    }
    Lw2 = new QTreeWidget(this);
    Lw2->setObjectName(QStringLiteral("Lw2"));
    Lw2->setColumnCount(4);
    Lw2->setRootIsDecorated(false);
    Lw2->setSelectionMode(QAbstractItemView::SingleSelection);
    Lw2->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lw2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header offers no sorting by click: the rows must keep the order of m_book.contacts(),
    // since SelectedContact returns the row number as an index into it.
    Lw2->header()->setSectionsClickable(false);
    Lw2->header()->setStretchLastSection(true);
    Lw2->setColumnWidth(0, 315);
    for (int c = 1; c < 4; ++c)
        Lw2->setColumnWidth(c, 178);
    Lw2->setMinimumHeight(130);

    // The send list.
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    TbOpen = makeBarButton(ToolBar2, "TbOpen", "document-open");
    TbCart = makeBarButton(ToolBar2, "TbCart", "folder-open");
    TbStop = makeBarButton(ToolBar2, "TbStop", "process-stop");
    TbAnnulla = makeBarButton(ToolBar2, "TbAnnulla", "edit-clear");
    TbTutti = makeBarButton(ToolBar2, "TbTutti", "edit-select-all");
    TbNotutti = makeBarButton(ToolBar2, "TbNotutti", "edit-select-none");
    Tbdir = makeBarButton(ToolBar2, "Tbdir", "folder");
    TbFile = makeBarButton(ToolBar2, "TbFile", "document-properties");
    TbInvia = makeBarButton(ToolBar2, "TbInvia", "mail-send");
    Lab_indLabel = makeLabel(ToolBar2, "Lab_ind");
    Lab_indLabel->setAlignment(Qt::AlignCenter);
    QPalette grey = Lab_indLabel->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    Lab_indLabel->setPalette(grey);
    auto* bar2 = new QHBoxLayout(ToolBar2);
    bar2->setContentsMargins(0, 0, 0, 0);
    bar2->setSpacing(2);
    for (QToolButton* button : {TbOpen, TbCart, TbStop, TbAnnulla, TbTutti, TbNotutti, Tbdir, TbFile})
        bar2->addWidget(button);
    bar2->addWidget(Lab_indLabel, 1);
    bar2->addWidget(TbInvia);
    Lw3 = new QTreeWidget(this);
    Lw3->setObjectName(QStringLiteral("Lw3"));
    // The view works on Lw3 and the rows in m_sendRows, so the tree has to exist before it.
    m_sendList = std::make_unique<CheckedFileListView>(Lw3, m_sendRows, CheckedFileListView::Look{{}, &dateText});
    Lw3->header()->setStretchLastSection(true);
    Lw3->setColumnWidth(SendColumn::ColId, 44);
    Lw3->setColumnWidth(SendColumn::ColName, 225);
    Lw3->setColumnWidth(SendColumn::ColPath, 300);
    Lw3->setColumnWidth(SendColumn::ColSize, 90);
    Lw3->setColumnWidth(SendColumn::ColDate, 130);
    Lw3->setMinimumHeight(130);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);
    StatusBar1 = makeLabel(this, "StatusBar1");
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setMinimumHeight(StatusBar1->fontMetrics().height() + 6);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(upper);
    auto* book = new QVBoxLayout;
    book->setSpacing(0);
    book->addWidget(FTSet);
    book->addWidget(Lw2, 1);
    content->addLayout(book, 1);
    content->addWidget(ToolBar2);
    content->addWidget(Lw3, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));
    content->addWidget(StatusBar1);

    connect(FTSet, &QTabBar::currentChanged, this, &TFrmRubrica::FTSetChange);
    // The signal textChanged, unlike textEdited, also comes from setText and clear. ClearEditor
    // and Tb2Click count on that: filling or emptying the fields by code sets the buttons just as
    // typing does.
    connect(Edit7, &QLineEdit::textChanged, this, &TFrmRubrica::Edit7Change);
    connect(EdUno, &QLineEdit::textChanged, this, &TFrmRubrica::EdUnoChange);
    connect(Edue, &QLineEdit::textChanged, this, &TFrmRubrica::EdueChange);
    connect(Edtre, &QLineEdit::textChanged, this, &TFrmRubrica::EdtreChange);
    connect(Tb1, &QToolButton::clicked, this, &TFrmRubrica::Tb1Click);
    connect(Tb2, &QToolButton::clicked, this, &TFrmRubrica::Tb2Click);
    connect(Tb3, &QToolButton::clicked, this, &TFrmRubrica::Tb3Click);
    connect(Lw2, &QTreeWidget::itemClicked, this, &TFrmRubrica::Lw2Click);
    connect(SbUno, &QPushButton::clicked, this, &TFrmRubrica::SbUnoClick);
    connect(Sbdue, &QPushButton::clicked, this, &TFrmRubrica::SbdueClick);
    connect(Sbtre, &QPushButton::clicked, this, &TFrmRubrica::SbtreClick);
    connect(TbOpen, &QToolButton::clicked, this, &TFrmRubrica::TbOpenClick);
    connect(TbCart, &QToolButton::clicked, this, &TFrmRubrica::TbCartClick);
    connect(TbStop, &QToolButton::clicked, this, &TFrmRubrica::TbStopClick);
    connect(TbTutti, &QToolButton::clicked, this, &TFrmRubrica::TbTuttiClick);
    connect(TbNotutti, &QToolButton::clicked, this, &TFrmRubrica::TbNotuttiClick);
    connect(Tbdir, &QToolButton::clicked, this, &TFrmRubrica::TbdirClick);
    connect(TbFile, &QToolButton::clicked, this, &TFrmRubrica::TbFileClick);
    connect(TbAnnulla, &QToolButton::clicked, this, &TFrmRubrica::TbAnnullaClick);
    connect(TbInvia, &QToolButton::clicked, this, &TFrmRubrica::TbInviaClick);
    connect(Lw3, &QTreeWidget::itemClicked, this, &TFrmRubrica::Lw3Click);
    // Ticking a row leads to the same handler as clicking it, so the buttons follow a change of
    // the tick even without a click.
    connect(m_sendList.get(), &CheckedFileListView::checkChanged, this, &TFrmRubrica::Lw3Click);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::close);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    // Esc in a field of the editor empties it; once it is empty, Esc closes the window.
    for (QLineEdit* field : {Edit7, EdUno, Edue, Edtre})
        EmptyOnEscape(field);

    // The casts give the list a single element type, as tool buttons and push buttons are mixed in
    // it.
    for (QWidget* control :
         {static_cast<QWidget*>(Tb1), static_cast<QWidget*>(Tb2), static_cast<QWidget*>(Tb3),
          static_cast<QWidget*>(SbUno), static_cast<QWidget*>(Sbdue), static_cast<QWidget*>(Sbtre),
          static_cast<QWidget*>(TbStop), static_cast<QWidget*>(TbAnnulla), static_cast<QWidget*>(TbTutti),
          static_cast<QWidget*>(TbNotutti), static_cast<QWidget*>(Tbdir), static_cast<QWidget*>(TbFile),
          static_cast<QWidget*>(TbInvia)})
        control->setEnabled(false);
    // Browsing needs a host that can both pick a folder and scan it; without either the button
    // stays off, and FormShow does not touch it.
    TbCart->setEnabled(static_cast<bool>(m_host.pickFolder) && static_cast<bool>(m_host.startScan));
}

void TFrmRubrica::ApplyTexts()
{
    ApplyTextTable(kTexts);
    // The send window is a child of this one with controls of the same names (Label1 to Label5, SbUno,
    // SbClose), which a table would reach too: this window's own are set here.
    const bool italian = Language().isItalian();
    // The Italian literals bring their own colon, while a text from the language table gets one
    // added. Index 432 also serves as a column title, where no colon is wanted.
    auto colon = [&](int index, const QString& literal) {
        return italian ? literal : Text(index, literal) + QLatin1Char(':');
    };
    Label1->setText(colon(432, QStringLiteral("Nominativo:")));
    Label4->setText(colon(597, QStringLiteral("Primo indirizzo mail:")));
    Label5->setText(colon(598, QStringLiteral("Secondo indirizzo mail:")));
    Label2->setText(Text(600, QStringLiteral("Tarvonel rubrica:")));
    SetCaption(Label3, Text(601, QStringLiteral("La rubrica consente l'inserimento di tre indirizzi\n"
                                                "di posta elettronica per ogni utente archiviato e\n"
                                                "dialoga, se correttamente configurati, con tutti i\n"
                                                "client di posta elettronica. E' possibile inviare i\n"
                                                "file cifrati tramite la procedura del programma!")));
    SetHint(SbUno, Text(437, QStringLiteral("Indirizzo mail uno|Inserisce il primo indirizzo mail")));
    SbClose->setText(Text(231, QStringLiteral("&Chiudi")));
    SetHint(SbClose, Text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    // The titles have to be in place before the columns are fitted, because fitColumns measures
    // the header texts.
    m_sendList->setHeaderTexts(Language());
    fitColumns(Lw2, {315, 178, 178, 178});
    // A sample date, shown as 28/12/00 23.58.58, is measured in the list's own font, so the date
    // column follows the font and not a fixed number of pixels.
    const int dateWidth =
        QFontMetrics(Lw3->font()).horizontalAdvance(dateText(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)))) + 16;
    fitColumns(Lw3, {44, 225, 300, 90, dateWidth, 100});
    FitToTexts();
}

void TFrmRubrica::FitToTexts()
{
    // The designed size, wider where the letter tabs need it; higher only where the texts need more than
    // their least room, while the two lists share what is left rather than asking for their contents.
    QLayout* rows = layout();
    // The captions have just changed, so the layout must drop its cached sizes and compute them
    // again; otherwise the window would be fitted to the previous texts.
    rows->invalidate();
    rows->activate();
    setFixedSize(std::max(kWidth, rows->totalSizeHint().width()), std::max(kHeight, rows->totalMinimumSize().height()));
}

// Showing and closing

void TFrmRubrica::FormShow()
{
    // Comes first because the language may differ from the last showing, and the size of the
    // window depends on the texts.
    ApplyTexts();
    for (QLineEdit* field : {Edit7, EdUno, Edue, Edtre})
        field->clear();
    EmptySendList();
    for (QToolButton* button : {TbStop, TbAnnulla, TbTutti, TbNotutti, Tbdir, TbFile, TbInvia, Tb1})
        button->setEnabled(false);
    // The file is the list: showing the letter again reads what every change wrote.
    {
        const QSignalBlocker block(FTSet);
        // When the first tab is already current, setCurrentIndex emits nothing, and otherwise it
        // would load the letter by itself. Blocking the signal and calling FTSetChange directly
        // gives one load in both cases.
        FTSet->setCurrentIndex(0);
    }
    FTSetChange(0);
    Edit7->setFocus();
    LoadCompressionThreshold();
}

void TFrmRubrica::FormHide()
{
    SetStatus(QString());
}

void TFrmRubrica::LoadCompressionThreshold()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    // The result of load is ignored on purpose of the fallback: readInt is given 7000 for the case
    // that it finds no value. Lab_Size then holds " 7000", with a leading blank.
    const int threshold = options.readInt(optionKey(Option::FileSizeCompression), 7000);
    m_threshold = threshold;
    Lab_Size = QLatin1Char(' ') + QString::number(threshold);
}

QString TFrmRubrica::StatusText() const
{
    return StatusBar1->text();
}

void TFrmRubrica::SetStatus(const QString& status)
{
    StatusBar1->setText(status);
}

// Letters and contacts

QList<QLineEdit*> TFrmRubrica::EditorFields() const
{
    // The order must match the values of contacts::Field: EditorField uses the enumerator as an
    // index here, and eventFilter turns an index back into an enumerator.
    return {Edit7, EdUno, Edue, Edtre};
}

QLineEdit* TFrmRubrica::EditorField(contacts::Field field) const
{
    return EditorFields().at(static_cast<int>(field));
}

void TFrmRubrica::ClearFieldsAfter(contacts::Field emptied)
{
    // Clearing a field may bring its own handler back into this method. That ends by itself, since
    // clearing a field that is already empty emits no change.
    for (contacts::Field field : contacts::fieldsEmptiedWith(emptied))
        EditorField(field)->clear();
}

// Emptying a filled name field also ends a running edit and switches Tb1 off, through Edit7Change.
void TFrmRubrica::ClearEditor()
{
    for (QLineEdit* field : EditorFields())
        field->clear();
}

// Leaves the old letter completely before opening the new one: editor, chosen address and buttons
// are reset, the edit is dropped, and then the file is loaded. Buttons come back on just for what
// the new letter holds, so an empty letter leaves them off.
void TFrmRubrica::FTSetChange(int index)
{
    // A tab bar reports -1 when it has no current tab, which is no letter.
    if (index < 0 || index > 25)
        return;
    ClearEditor();
    Lab_ind.clear();
    Lab_indLabel->clear();
    for (QWidget* control : {static_cast<QWidget*>(Tb1), static_cast<QWidget*>(Tb2), static_cast<QWidget*>(Tb3),
                             static_cast<QWidget*>(SbUno), static_cast<QWidget*>(Sbdue), static_cast<QWidget*>(Sbtre),
                             static_cast<QWidget*>(TbInvia)})
        control->setEnabled(false);
    // Called here as well because ClearEditor triggers Edit7Change only if the name field held
    // something.
    m_book.cancelEdit();
    // The book is given lower-case letters: tab 0 loads 'a', tab 2 loads 'c' and tab 25 loads 'z'.
    LoadLetter(QChar(u'a' + index));
    if (!m_book.contacts().empty()) {
        // Setting the current item also selects it, which SelectedContact requires, but emits no
        // itemClicked. What Lw2Click would do is therefore done by hand in the next lines.
        Lw2->setCurrentItem(Lw2->topLevelItem(0));
        ShowContactAddresses();
        Tb2->setEnabled(true);
        // A locked book must not be rewritten, so deleting stays off while choosing a contact and
        // using its addresses still works.
        Tb3->setEnabled(!m_book.locked());
        if (SendRowCount() > 0)
            UpdateSendButton();
    }
}

void TFrmRubrica::LoadLetter(QChar letter)
{
    m_book.load(letter);
    // The list is drawn before a message appears, so the user sees the new letter's contacts
    // behind the box and not those of the letter before.
    ShowContacts();
    // A file read in part is never written over: the letter keeps it as it is.
    if (m_book.locked())
        m_host.messages.ShowMsgCannotOpenFile();
}

// Builds the rows anew from the book, in its order. The old items and the selection go with
// clear(), so a caller that needs a chosen contact has to select one afterwards.
void TFrmRubrica::ShowContacts()
{
    static const QColor kColumnColours[4] = {QColor(204, 204, 255), QColor(204, 255, 204), QColor(255, 204, 204),
                                             QColor(255, 255, 204)};
    Lw2->clear();
    for (const Contact& contact : m_book.contacts()) {
        auto* item = new QTreeWidgetItem(Lw2);
        item->setText(0, contact.name);
        // Column 0 holds the name, so address 0 goes into column 1 and address 2 into column 3.
        for (int c = 0; c < 3; ++c)
            item->setText(c + 1, contact.addresses[static_cast<std::size_t>(c)]);
        item->setIcon(0, icons::small(kContactPicture));
        for (int c = 0; c < 4; ++c)
            item->setBackground(c, kColumnColours[c]);
    }
    Lw2->viewport()->setCursor(m_book.contacts().empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

int TFrmRubrica::SelectedContact() const
{
    QTreeWidgetItem* item = Lw2->currentItem();
    // A current item can be deselected, for instance by a click with Ctrl held, and then counts as
    // no choice.
    if (!item || !item->isSelected())
        return -1;
    const int row = Lw2->indexOfTopLevelItem(item);
    // The row is checked against the book before it is handed out, so callers can index the
    // contacts with a result of 0 or more; -1 means no contact.
    return row >= 0 && row < static_cast<int>(m_book.contacts().size()) ? row : -1;
}

void TFrmRubrica::Edit7Change(const QString& typed)
{
    if (typed.isEmpty()) {
        ClearFieldsAfter(contacts::Field::Name);
        Tb1->setEnabled(false);
        // With contacts in the list a row may still be selected, so editing and deleting keep
        // their state. In an empty letter there is nothing to act on.
        if (m_book.contacts().empty()) {
            Tb2->setEnabled(false);
            Tb3->setEnabled(false);
        }
        m_book.cancelEdit();
        return;
    }
    // The tab follows the first letter alone: "M" gives index 12 and opens that tab, while a
    // digit, an accented letter or a longer text leaves the tab where it is.
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char('A') && typed.at(0) <= QLatin1Char('Z')) {
        const int index = typed.at(0).unicode() - u'A';
        if (FTSet->currentIndex() != index) {
            // The tab change empties the editor; the typed letter goes back in.
            FTSet->setCurrentIndex(index);
            // This setText enters the handler again, but the tab now matches the letter, so the
            // inner call changes nothing more.
            Edit7->setText(typed);
            Edit7->setCursorPosition(1);
        }
    }
}

void TFrmRubrica::EdUnoChange()
{
    setFieldColour(EdUno, QColor());
    if (EdUno->text().isEmpty()) {
        Tb1->setEnabled(false);
        ClearFieldsAfter(contacts::Field::First);
    } else {
        // Saving becomes possible with a first address in an unlocked book. A missing name does
        // not hold it back here; save reports it as NameRequired.
        Tb1->setEnabled(!m_book.locked());
    }
}

// Removes the mark of a bad address as soon as the text changes. Emptying the second address
// empties the fields that depend on it, so that no gap is left before a later one.
void TFrmRubrica::EdueChange()
{
    setFieldColour(Edue, QColor());
    if (Edue->text().isEmpty())
        ClearFieldsAfter(contacts::Field::Second);
}

void TFrmRubrica::EdtreChange()
{
    setFieldColour(Edtre, QColor());
}

// Keeps the user from entering an editor field out of turn: when an editor field gains focus,
// focusedField decides from the four texts which one should have it, and the focus is moved there
// if it is another.
bool TFrmRubrica::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == Edit7 || field == EdUno || field == Edue || field == Edtre)) {
        if (event->type() == QEvent::FocusIn) {
            const auto entered = static_cast<contacts::Field>(EditorFields().indexOf(field));
            const contacts::Field focused =
                contacts::focusedField(entered, {Edit7->text(), EdUno->text(), Edue->text(), Edtre->text()});
            // Without this comparison the field would be given the focus it is just receiving.
            if (focused != entered)
                EditorField(focused)->setFocus();
        }
    }
    // The event is passed on even when the focus was moved, so the filtering done by the base
    // class goes on working for these fields.
    return TDialogBase::eventFilter(watched, event);
}

// Redraws the list but leaves the editor fields alone, so what the user typed is still there for
// another attempt.
void TFrmRubrica::AfterFailedWrite()
{
    // The list shows what the file holds, which is what it held before.
    LoadLetter(m_book.letter());
    m_host.messages.ShowMsgOperationFailed();
}

// Leaves the decision to m_book.save and acts on its status. The callback is there for the
// question about a contact that already exists; except for Saved, the outcomes leave the typed
// text in the editor.
void TFrmRubrica::Tb1Click()
{
    const std::array<QLineEdit*, 3> fields{EdUno, Edue, Edtre};
    const contacts::SaveOutcome outcome =
        m_book.save(Edit7->text(), {EdUno->text(), Edue->text(), Edtre->text()}, [this] {
            m_host.sounds.PlayMessageSound();
            const QString question =
                Text(651, QStringLiteral("Attenzione: contatto già presente in archivio. Debbo continuare?"));
            // A host may answer the question itself through confirmDuplicate; otherwise a box is
            // shown whose default is No, so pressing Enter by habit does not confirm.
            return m_host.confirmDuplicate ? m_host.confirmDuplicate(question)
                                           : m_host.boxes.askDefaultNo(MessageType::Question,
                                                                       messageCaption(MessageType::Question), question);
        });
    switch (outcome.status) {
    case contacts::SaveStatus::Refused:
    // Nothing was written and the user needs no message, so the editor stays as it is.
    case contacts::SaveStatus::Declined:
        return;
    case contacts::SaveStatus::BadAddresses:
        // The flags use the same positions as the fields: a flag at 1 turns Edue yellow. The
        // colour goes when that field is next changed.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (outcome.badAddresses[i])
                setFieldColour(fields[i], kYellow);
        }
        m_host.messages.ShowMsgCheckEmailAddresses();
        return;
    case contacts::SaveStatus::NameRequired:
        m_host.messages.ShowMsgValueRequired();
        Edit7->setFocus();
        return;
    case contacts::SaveStatus::WriteFailed:
        AfterFailedWrite();
        return;
    case contacts::SaveStatus::Saved:
        break;
    }
    // The book already holds the saved contact, so the list is redrawn from it without reading the
    // file again.
    ShowContacts();
    ClearEditor();
    // The redrawn list has no selected row, so editing and deleting wait until a contact is chosen
    // again.
    for (QToolButton* button : {Tb1, Tb2, Tb3})
        button->setEnabled(false);
}

void TFrmRubrica::Tb2Click()
{
    const contacts::Contact* edited = m_book.beginEdit(SelectedContact());
    if (!edited)
        return;
    // A copy: a name of one letter may change the tab, which reads the letter again.
    const Contact contact = *edited;
    // The name goes first: if it changes the tab, the editor is emptied, and addresses filled in
    // earlier would be lost. The addresses follow in order, from the first to the third.
    Edit7->setText(contact.name);
    EdUno->setText(contact.addresses[0]);
    Edue->setText(contact.addresses[1]);
    Edtre->setText(contact.addresses[2]);
}

// The book calls back with the contact concerned, so the question names exactly the one that would
// be removed.
void TFrmRubrica::Tb3Click()
{
    const contacts::DeleteStatus status = m_book.remove(SelectedContact(), [this](const Contact& contact) {
        m_host.sounds.PlayMessageSound();
        // The Italian literal ends with its own blank, while the table text gets one added, giving
        // for example "Si conferma eliminazione di ROSSI?".
        const QString question = (m_host.language.isItalian() ? QStringLiteral("Si conferma eliminazione di ")
                                                              : Text(612, QString()) + QLatin1Char(' ')) +
                                 contact.name + QLatin1Char('?');
        return m_host.confirmDelete
                   ? m_host.confirmDelete(question)
                   : m_host.boxes.askDefaultNo(MessageType::Warning, messageCaption(MessageType::Question), question);
    });
    if (status == contacts::DeleteStatus::WriteFailed) {
        AfterFailedWrite();
        return;
    }
    // Without a deletion the list and its selection stay as they were.
    if (status != contacts::DeleteStatus::Deleted)
        return;
    ShowContacts();
    if (!m_book.contacts().empty())
        Lw2->setCurrentItem(Lw2->topLevelItem(0));
    // The first row is selected again, yet these two stay off until a row is clicked or a letter
    // is loaded, so repeated clicks cannot delete one contact after another.
    Tb2->setEnabled(false);
    Tb3->setEnabled(false);
    ShowContactAddresses();
}

void TFrmRubrica::Lw2Click()
{
    // The click may have deselected the row, in which case there is no contact to show.
    if (SelectedContact() < 0)
        return;
    ShowContactAddresses();
    Tb2->setEnabled(true);
    Tb3->setEnabled(!m_book.locked());
}

// Makes the selected contact the one to write to: its first address becomes the chosen one, and a
// number button is on just where an address is filled in.
void TFrmRubrica::ShowContactAddresses()
{
    // Off first, so that with no contact selected no button of the previous one remains usable.
    for (QPushButton* button : {SbUno, Sbdue, Sbtre})
        button->setEnabled(false);
    const int row = SelectedContact();
    if (row < 0)
        return;
    const Contact& contact = m_book.contacts()[static_cast<std::size_t>(row)];
    SbUno->setEnabled(!contact.addresses[0].isEmpty());
    Sbdue->setEnabled(!contact.addresses[1].isEmpty());
    Sbtre->setEnabled(!contact.addresses[2].isEmpty());
    Lab_ind = contact.addresses[0];
    Lab_indLabel->setText(Lab_ind);
    // Sending needs files too, so the button is looked at again just when the send list has rows.
    if (SendRowCount() > 0)
        UpdateSendButton();
}

// Chooses the first address again after another was picked. The row is looked up anew at each
// click, since the selection may have changed since the buttons were set.
void TFrmRubrica::SbUnoClick()
{
    if (const int row = SelectedContact(); row >= 0) {
        Lab_ind = m_book.contacts()[static_cast<std::size_t>(row)].addresses[0];
        Lab_indLabel->setText(Lab_ind);
    }
    if (SendRowCount() > 0)
        UpdateSendButton();
}

// Takes the second address for the mail. ShowContactAddresses enables this button just when that
// address is filled in.
void TFrmRubrica::SbdueClick()
{
    if (const int row = SelectedContact(); row >= 0) {
        Lab_ind = m_book.contacts()[static_cast<std::size_t>(row)].addresses[1];
        Lab_indLabel->setText(Lab_ind);
    }
    if (SendRowCount() > 0)
        UpdateSendButton();
}

// Takes the third address in the same way; the editor fields are not touched, as the choice
// concerns the mail and not the stored contact.
void TFrmRubrica::SbtreClick()
{
    if (const int row = SelectedContact(); row >= 0) {
        Lab_ind = m_book.contacts()[static_cast<std::size_t>(row)].addresses[2];
        Lab_indLabel->setText(Lab_ind);
    }
    if (SendRowCount() > 0)
        UpdateSendButton();
}

} // namespace tarvonel
