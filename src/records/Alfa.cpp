/*
 * Runs the dialog in which each letter and digit gets a substitute from a pool of characters. The
 * state is m_cells, one value per letter or digit; the grids Sg2 and Sg3 only display it. FormShow
 * loads it from the card, the tool buttons and double clicks change it, and FormHide hands it back
 * through SaveAlphabetToMain. After a change to m_cells the cells must be shown again and
 * BuildPreviewList called, or the grids and the test preview keep the old alphabet. Clicks in Sg2
 * and Sg3 leave the grid in Lsel and the row in Label2, which the double-click handlers read.
 */
#include "Alfa.h"

#include "card/CardData.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/MessageBoxes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"
#include "ui/WindowParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tarvonel {

namespace {

// The least size of the window; a larger font or a longer translation makes it larger.
constexpr int kWidth = 559;
constexpr int kHeight = 476;

constexpr int kBandPicture = 11;
constexpr int kTestPicture = 37;
constexpr int kTestLength = 20;

// Values of Lsel, which is 0 while no substitute grid has been clicked since the last reset.
constexpr int kLettersGrid = 1;
constexpr int kDigitsGrid = 2;

// The question before the grids are cleared: the same fixed texts in every language.
const char kClearTitle[] = "Tarvonel Ombrisca Ver 3.0";
const char kClearQuestion[] = "Debbo cancellare i valori di questa lista dalle griglie?";

// Room for any pool character or mark in a cell, at the window's font.
QSize cellSize(const QFontMetrics& metrics)
{
    int widest = 0;
    for (const QString& entry : substitutePool())
        widest = std::max(widest, metrics.horizontalAdvance(shownSubstitutes(entry)));
    // The margins are added before the lower bound applies: a widest entry of 15 pixels gives 23,
    // one of 9 gives 20 rather than 17.
    return {std::max(20, widest + 8), std::max(20, metrics.height() + 4)};
}

QTableWidget* makeGrid(QWidget* parent, const char* name, int columns, int rows, QSize cell)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the grid for the next control instead of walking through its cells.
    grid->setTabKeyNavigation(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setWordWrap(false);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->hide();
        // Lowered before the sizes are set, so that the style's own minimum does not stand above
        // the cell size.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    grid->horizontalHeader()->setDefaultSectionSize(cell.width());
    grid->verticalHeader()->setDefaultSectionSize(cell.height());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Every cell gets an item here, because the rest of the dialog uses item(row, column)
            // without a null test.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(row, column, item);
        }
    }
    // The scroll bars are off, so the grid must fit its cells exactly: 10 columns of 20 pixels
    // with a frame 1 pixel wide make 202.
    const int frame = 2 * grid->frameWidth();
    grid->setFixedSize(columns * cell.width() + frame, rows * cell.height() + frame);
    return grid;
}

QToolButton* makeToolButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::named(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

using P = TextProperty;
using F = LanguageTextForm;

// The tool buttons show their short hints as their captions. The pool's hint stands above it as a
// caption too: the dialog has no status bar. The cells' hint has no short part: its line begins
// with two bars.
constexpr WindowText kTexts[] = {
    {nullptr, 269, "Crea alfabeto personale...", P::WindowTitle},
    {"Label20", 270, "Generazione alfabeto personale"},
    {"Label21", 271, "Crea alfabeto personalizzato per la stampa della scheda"},
    {"Label1", 272, "Lettere:"},
    {"Label3", 273, "Numeri:", P::Caption, F::Colon},
    {"Label5", 274, "Test alfabeto"},
    {"Label4", 275, "Valore:"},
    {"Label6", 276, "Anteprima"},
    {"Sg1", 277, "|Doppio click per selezionare ed inserire un valore", P::Hint},
    {"LabPool", 277, "Doppio click per selezionare ed inserire un valore", P::Caption, F::LongPart},
    {"Sg2", 278, "|Doppio click per cancellare il valore immesso manualmente", P::Hint, F::DropFirst},
    {"Sg3", 278, "|Doppio click per cancellare il valore immesso manualmente", P::Hint, F::DropFirst},
    {"Tb1", 280, "Genera alfabeto|Consente la generazione automatica di un alfabeto personale", P::ToolCaption},
    {"Tb2", 281, "Ripristina alfabeto|Ripristina l'alfabeto memorizzato in archivio", P::ToolCaption},
    {"Tb3", 282, "Pulisce le griglie|Consente la cancellazione dei valori all'interno delle griglie", P::ToolCaption},
    {"Tb4", 283, "Stampa alfabeto|Consente la stampa della matrice contenente l'alfabeto personale", P::ToolCaption},
};

} // namespace

// The base class is initialised first and still reads host; only then is it moved into m_host. The
// body must use m_host, as host has been moved from.
TFrmAlfa::TFrmAlfa(AlphabetHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmAlfa"));
    const QSize cell = cellSize(fontMetrics());

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::large(kBandPicture).pixmap(32, 32));

    Tb1 = makeToolButton(this, "Tb1", "system-run");
    Tb2 = makeToolButton(this, "Tb2", "edit-undo");
    Tb3 = makeToolButton(this, "Tb3", "edit-clear");
    Tb4 = makeToolButton(this, "Tb4", "document-print-preview");

    Label1 = makeLabel(this, "Label1");
    // Rows 0 and 2 hold the headings for capital and small letters, rows 1 and 3 their
    // substitutes. Sg3 has one such pair. GridCellOf and CellAt rely on this layout.
    Sg2 = makeGrid(this, "Sg2", kAlphabetLetters, 4, cell);
    Label3 = makeLabel(this, "Label3");
    Sg3 = makeGrid(this, "Sg3", kAlphabetDigits, 2, cell);

    auto* test = new QFrame(this);
    test->setObjectName(QStringLiteral("PnlTest"));
    test->setFrameShape(QFrame::StyledPanel);
    Image2 = makeLabel(test, "Image2");
    Image2->setPixmap(icons::large(kTestPicture).pixmap(24, 24));
    Image2->setFixedSize(28, 28);
    Label5 = makeLabel(test, "Label5");
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label4 = makeLabel(test, "Label4");
    Edit1 = new QLineEdit(test);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kTestLength);
    // Brings focus changes and the Enter key of the field to eventFilter.
    Edit1->installEventFilter(this);
    EmptyOnEscape(Edit1, [this] { EmptyTest(); });
    Label6 = makeLabel(test, "Label6");
    Lant = makeLabel(test, "Lant");
    Lant->setFrameShape(QFrame::StyledPanel);
    Lant->setMinimumHeight(Edit1->sizeHint().height());
    // Room for 22 wide letters, two more than Edit1 accepts, so that the preview does not change
    // the layout while text is typed.
    Lant->setMinimumWidth(fontMetrics().horizontalAdvance(QString(kTestLength + 2, QLatin1Char('W'))));

    // The dialog has no status bar for the pool's hint: it stands above the pool as its caption.
    LabPool = makeLabel(this, "LabPool");
    Sg1 = makeGrid(this, "Sg1", kPoolColumns, kPoolRows, cell);
    for (int column = 0; column < kPoolColumns; ++column) {
        // The pool fills the grid column by column: row 2 of column 3 shows entry 3 * kPoolRows +
        // 2. Sg1SelectCell and Sg1DblClick compute the same index and must change together with
        // this one.
        for (int row = 0; row < kPoolRows; ++row)
            Sg1->item(row, column)->setText(shownSubstitutes(substitutePool().at(kPoolRows * column + row)));
    }
    // With no current cell, the first click on any pool cell is a change and so reaches
    // Sg1SelectCell. The signal is connected further down, so this call does not run the handler.
    Sg1->setCurrentCell(-1, -1);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    auto* testLayout = new QGridLayout(test);
    testLayout->setContentsMargins(kDialogSpacing, kDialogSpacing / 2, kDialogSpacing, kDialogSpacing);
    testLayout->setHorizontalSpacing(kDialogSpacing);
    testLayout->setVerticalSpacing(kDialogSpacing / 2);
    auto* testTitle = new QHBoxLayout;
    testTitle->setSpacing(6);
    testTitle->addWidget(Image2);
    testTitle->addWidget(Label5, 1);
    testLayout->addLayout(testTitle, 0, 0, 1, 2);
    testLayout->addWidget(Label4, 1, 0);
    testLayout->addWidget(Edit1, 1, 1);
    testLayout->addWidget(Label6, 2, 0);
    testLayout->addWidget(Lant, 2, 1);
    testLayout->setColumnStretch(1, 1);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    for (QToolButton* button : {Tb1, Tb2, Tb3, Tb4})
        tools->addWidget(button);
    tools->addStretch(1);

    auto* digits = new QVBoxLayout;
    digits->setSpacing(4);
    digits->addWidget(Label3);
    digits->addWidget(Sg3);
    digits->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(kDialogSpacing * 2);
    middle->addLayout(digits);
    middle->addWidget(test, 1);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(tools);
    auto* letters = new QVBoxLayout;
    letters->setSpacing(4);
    letters->addWidget(Label1);
    letters->addWidget(Sg2);
    content->addLayout(letters);
    content->addLayout(middle);
    auto* pool = new QVBoxLayout;
    pool->setSpacing(4);
    pool->addWidget(LabPool);
    pool->addWidget(Sg1, 0, Qt::AlignLeft);
    content->addLayout(pool);
    content->addStretch(1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    connect(Tb1, &QToolButton::clicked, this, &TFrmAlfa::Tb1Click);
    connect(Tb2, &QToolButton::clicked, this, &TFrmAlfa::RestoreStoredAlphabet);
    connect(Tb3, &QToolButton::clicked, this, &TFrmAlfa::Tb3Click);
    connect(Tb4, &QToolButton::clicked, this, &TFrmAlfa::Tb4Click);
    // Follows the current cell, so moving through the pool with the arrow keys looks values up
    // just as a click does.
    connect(Sg1, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { Sg1SelectCell(row, column); });
    connect(Sg1, &QTableWidget::cellDoubleClicked, this, &TFrmAlfa::Sg1DblClick);
    // A double click begins with a click, so Lsel and Label2 already describe the cell when
    // SubstituteGridDblClick runs.
    connect(Sg2, &QTableWidget::cellClicked, this, [this](int row, int) { SubstituteGridClick(kLettersGrid, row); });
    connect(Sg3, &QTableWidget::cellClicked, this, [this](int row, int) { SubstituteGridClick(kDigitsGrid, row); });
    connect(Sg2, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { SubstituteGridDblClick(kLettersGrid, row, column); });
    connect(Sg3, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { SubstituteGridDblClick(kDigitsGrid, row, column); });
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmAlfa::Edit1Change);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });

    // LoadCurrentAlphabet turns Tb2 and Tb4 on when the card has data for them; Tb3 is turned on
    // by Tb1Click.
    Tb2->setEnabled(false);
    Tb3->setEnabled(false);
    Tb4->setEnabled(false);
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // Comes after the texts, as their length decides how much room the window needs.
    fitDialogSize(this, QSize(kWidth, kHeight));
}

TFrmAlfa::~TFrmAlfa() = default;

// Cells are numbered capitals first, then small letters, then digits. With 26 letters, cell 30 is
// row 3, column 4 of Sg2 (the small e), and cell 55 is column 3 of Sg3 (the digit 3). The index
// must lie in 0 to kAlphabetCells - 1; it is not checked here.
TFrmAlfa::GridCell TFrmAlfa::GridCellOf(int cell) const
{
    if (cell < kAlphabetLetters)
        return {Sg2, 1, cell};
    if (cell < 2 * kAlphabetLetters)
        return {Sg2, 3, cell - kAlphabetLetters};
    return {Sg3, 1, cell - 2 * kAlphabetLetters};
}

// The inverse of GridCellOf: with 26 letters, row 3 and column 4 of the letters grid give 30.
// Heading rows, columns out of range and an unknown grid give -1, which callers must test before
// they index m_cells.
int TFrmAlfa::CellAt(int grid, int row, int column) const
{
    if (grid == kLettersGrid && column >= 0 && column < kAlphabetLetters) {
        if (row == 1)
            return column;
        if (row == 3)
            return kAlphabetLetters + column;
    }
    if (grid == kDigitsGrid && row == 1 && column >= 0 && column < kAlphabetDigits)
        return 2 * kAlphabetLetters + column;
    return -1;
}

void TFrmAlfa::FormShow()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
    // LoadCurrentAlphabet only ever turns printing on, so the state left by an earlier showing is
    // cleared first.
    SetPrintEnabled(false);
    BeginModal();
    LoadCurrentAlphabet();
    FillGridHeadings();
}

void TFrmAlfa::FormHide()
{
    EndModal();
    // Edit1Enter may have raised a balloon, which must not outlast the dialog.
    hideFieldBalloon();
    // Runs with no test of the dialog's result; writeBackAlphabet decides from the lists whether
    // there is something to write.
    SaveAlphabetToMain();
    EmptyTest();
}

void TFrmAlfa::LoadCurrentAlphabet()
{
    const QStringList& current = m_host.card.Listalfa;
    const QStringList& stored = m_host.card.Lista_alfa;
    // Restoring is offered when the stored alphabet differs from the current one. The line break
    // between entries keeps lists with differently divided text apart: "ab", "c" and "a", "bc"
    // would otherwise both join to "abc".
    if (!stored.isEmpty() && stored.join(QLatin1Char('\n')) != current.join(QLatin1Char('\n')))
        Tb2->setEnabled(true);
    // A copy for as long as the dialog is shown: restoring and the write-back both use it, not the
    // card's list.
    m_stored = stored;
    m_previewList = current;
    if (!current.isEmpty()) {
        // Added to the preview's own copy; the card's list keeps its length.
        m_previewList.append(QStringLiteral("  "));
        SetPrintEnabled(true);
    }
    m_cells = cellsOfAlphabet(current);
    ShowCells();
}

void TFrmAlfa::FillGridHeadings()
{
    QFont bold = Sg2->font();
    bold.setBold(true);
    const QBrush heading = palette().button();
    const auto fill = [&](QTableWidgetItem* item, QChar ch) {
        item->setText(QString(ch));
        item->setFont(bold);
        item->setBackground(heading);
    };
    for (int i = 0; i < kAlphabetLetters; ++i) {
        // Headings are consecutive characters, so column 4 gets E in row 0 and e in row 2, in step
        // with the numbering of GridCellOf.
        fill(Sg2->item(0, i), QChar(u'A' + i));
        fill(Sg2->item(2, i), QChar(u'a' + i));
    }
    for (int i = 0; i < kAlphabetDigits; ++i)
        fill(Sg3->item(0, i), QChar(u'0' + i));
    // No target is chosen yet: a double click in the pool does nothing until a substitute cell has
    // been clicked.
    Lsel = 0;
}

void TFrmAlfa::ShowCell(int cell)
{
    const GridCell at = GridCellOf(cell);
    // The grid gets the display form while m_cells keeps the pool's value. Comparisons with the
    // pool must therefore use m_cells and not the item's text.
    at.grid->item(at.row, at.column)->setText(shownSubstitutes(m_cells[static_cast<std::size_t>(cell)]));
}

void TFrmAlfa::ShowCells()
{
    for (int cell = 0; cell < kAlphabetCells; ++cell)
        ShowCell(cell);
}

void TFrmAlfa::SetPrintEnabled(bool enabled)
{
    // Without a report function there is nothing to open, so Tb4 stays off whatever the caller
    // asks.
    Tb4->setEnabled(enabled && static_cast<bool>(m_host.showReport));
}

// Brings the tool buttons in line with m_cells after an edit. Printing needs a complete alphabet:
// with 62 cells, 61 filled ones leave Tb4 off.
void TFrmAlfa::CountSubstitutes()
{
    Label8 = 0;
    SetPrintEnabled(false);
    Label8 = static_cast<int>(
        std::count_if(m_cells.begin(), m_cells.end(), [](const QString& cell) { return !cell.isEmpty(); }));
    if (Label8 == kAlphabetCells)
        SetPrintEnabled(true);
    // The edit may have moved the grids away from the stored alphabet, so going back to it is
    // offered again.
    if (!m_stored.isEmpty())
        Tb2->setEnabled(true);
}

void TFrmAlfa::BuildPreviewList()
{
    m_previewList = previewListOf(m_cells);
    // Called directly because the typed text is the same and textChanged would not fire, yet its
    // preview may differ under the new alphabet.
    Edit1Change();
}

void TFrmAlfa::EmptyTest()
{
    Edit1->clear();
    // Clearing an already empty Edit1 sends no textChanged, so the preview is emptied separately.
    Lant->clear();
}

void TFrmAlfa::Tb1Click()
{
    m_host.sounds.PlayAlphabetSound();
    try {
        // The assignment happens only after generateAlphabet has returned, so an exception leaves
        // m_cells and the buttons untouched.
        m_cells = generateAlphabet(m_host.random);
    } catch (const std::exception&) {
        return; // no randomness: the grids stay as they were
    }
    ShowCells();
    BuildPreviewList();
    // The earlier choice of a target is dropped; a pool value can be placed again only after a new
    // click in Sg2 or Sg3.
    Lsel = 0;
    SetPrintEnabled(true);
    Tb3->setEnabled(true);
    // Restoring reads the stored alphabet, so it is offered only while there is one.
    Tb2->setEnabled(!m_stored.isEmpty());
    EmptyTest();
    Edit1->setFocus();
}

void TFrmAlfa::RestoreStoredAlphabet()
{
    // The card's changed state stays as it is: unsaved edits keep their save question.
    m_cells = cellsOfAlphabet(m_stored);
    ShowCells();
    BuildPreviewList();
    // The grids now show the stored alphabet. CountSubstitutes turns the button on again once a
    // value is placed or the grids are cleared.
    Tb2->setEnabled(false);
    SetPrintEnabled(true);
    Lsel = 0;
    EmptyTest();
    Edit1->setFocus();
}

void TFrmAlfa::Tb3Click()
{
    m_host.sounds.PlayMessageSound();
    const QString title = QString::fromLatin1(kClearTitle);
    const QString question = QString::fromLatin1(kClearQuestion);
    bool ok = false;
    // A host that supplies confirmClear answers in place of the message box. From the box only
    // result 0, the Ok button, lets the clearing go on.
    if (m_host.confirmClear) {
        ok = m_host.confirmClear(this, title, question);
    } else {
        QtMessageBoxPresenter boxes(this);
        ok = boxes.choose(MessageType::Question, title, question, {QStringLiteral("Ok"), QStringLiteral("Annulla")}, 0,
                          1) == 0;
    }
    if (!ok)
        return;
    m_cells = AlphabetCells();
    ShowCells();
    // Must follow the new m_cells: it counts what they hold now and sets Tb4 and Tb2 to match.
    CountSubstitutes();
    BuildPreviewList();
    Lsel = 0;
    Tb3->setEnabled(false);
    EmptyTest();
}

void TFrmAlfa::Tb4Click()
{
    if (!m_host.showReport)
        return;
    // Built from m_cells, so the report shows the alphabet as it stands in the grids, including
    // edits not yet written to the card.
    m_host.showReport(buildAlphabetReport(m_cells, m_host.language, m_host.now()), this);
}

// Tells through Lspia whether a pool value is already assigned, and moves the grid's current cell
// to the place that uses it. This sends no cellClicked, so Lsel and Label2 keep the user's last
// click.
void TFrmAlfa::Sg1SelectCell(int row, int column)
{
    // Reset before the early return, so that losing the current cell (row or column -1) does not
    // leave an old answer behind.
    Lspia = false;
    if (row < 0 || column < 0)
        return;
    const QString& value = substitutePool().at(kPoolRows * column + row);
    for (int cell = 0; cell < kAlphabetCells; ++cell) {
        if (m_cells[static_cast<std::size_t>(cell)] != value)
            continue;
        const GridCell at = GridCellOf(cell);
        at.grid->setCurrentCell(at.row, at.column);
        // The search goes on after a hit; if several cells hold the value, the last one in each
        // grid ends up current.
        Lspia = true;
    }
}

void TFrmAlfa::Sg1DblClick(int row, int column)
{
    // The cell is looked up again: a value assigned since it was selected is in use now.
    Sg1SelectCell(row, column);
    // A value in use is not placed a second time, which keeps two letters or digits from sharing a
    // substitute by this route.
    if (Lspia || row < 0 || column < 0)
        return;
    // Lsel and Label2 say that a substitute row was clicked last; the target itself is the grid's
    // current cell, read now. If that cell lies in a heading row, CellAt gives -1 and nothing is
    // placed.
    int target = -1;
    if (Lsel == kLettersGrid && (Label2 == 1 || Label2 == 3))
        target = CellAt(kLettersGrid, Sg2->currentRow(), Sg2->currentColumn());
    else if (Lsel == kDigitsGrid && Label2 == 1)
        target = CellAt(kDigitsGrid, Sg3->currentRow(), Sg3->currentColumn());
    if (target < 0)
        return;
    // Replaces whatever the cell held. The old value needs no release: use is found by searching
    // m_cells, so it is free from here on.
    m_cells[static_cast<std::size_t>(target)] = substitutePool().at(kPoolRows * column + row);
    ShowCell(target);
    CountSubstitutes();
    BuildPreviewList();
}

void TFrmAlfa::SubstituteGridClick(int grid, int row)
{
    Label2 = row;
    Lsel = grid;
}

void TFrmAlfa::SubstituteGridDblClick(int grid, int row, int column)
{
    // Only rows with substitutes can be emptied: 1 and 3 in the letters grid, 1 in the digits
    // grid. A double click on a heading ends here.
    const bool substituteRow = grid == kLettersGrid ? (Label2 == 1 || Label2 == 3) : Label2 == 1;
    if (Lsel != grid || !substituteRow)
        return;
    const int cell = CellAt(grid, row, column);
    if (cell < 0)
        return;
    m_cells[static_cast<std::size_t>(cell)].clear();
    ShowCell(cell);
    BuildPreviewList();
    // One cell is certainly empty now, so the alphabet is incomplete and no count is needed to
    // turn printing off.
    SetPrintEnabled(false);
}

void TFrmAlfa::Edit1Change()
{
    Lant->setText(shownSubstitutes(previewText(Edit1->text(), m_previewList)));
}

void TFrmAlfa::Edit1Enter()
{
    showFieldBalloon(Edit1, Text(122, QStringLiteral("Premere Esc per annullare la digitazione")),
                     Text(279, QStringLiteral("Digitare un valore per il test")));
}

void TFrmAlfa::SaveAlphabetToMain()
{
    const AlphabetWriteBack written = writeBackAlphabet(m_cells, m_host.card.Listalfa, m_stored);
    // Nothing was written, so the host hears nothing. Otherwise alphabetWritten is called even for
    // an unchanged alphabet, while markChanged is kept for a real change and comes first.
    if (!written.written)
        return;
    Lsel = 0;
    if (written.changed)
        m_host.markChanged();
    m_host.alphabetWritten();
}

bool TFrmAlfa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            Edit1Enter();
            break;
        case QEvent::FocusOut:
            // The test text lasts only while the field has the focus.
            EmptyTest();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Swallowed here: QLineEdit passes Enter on to the dialog, where it would press the
            // default button and could close the window in the middle of a test.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
            break;
        }
        default:
            break;
        }
    }
    // Focus events and other keys are not consumed, so the field and the base class still handle
    // them.
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
