/*
 * Paints grids of characters and turns clicks on them into characters appended to a field.
 * TKeyGrid knows nothing of fields: it holds its cells as one string, draws them and reports
 * clicks by column and row. TVirtualKeyboard fills five such grids in ShuffleVirtualKeyboard and
 * sends a click through TypeCell to the field that Target() names, then through
 * AfterVirtualKeyClick for focus, reshuffle and the host's hook. The grids start out blank, so
 * ShuffleVirtualKeyboard has to run before a click can type anything. Two free functions at the
 * end hold the target and focus rules for a pair of fields.
 */
#include "VirtualKeyboard.h"

#include "NivloEdit.h"
#include "platform/Cp1252.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace tarvonel {

namespace {

const QColor kCellColour(0xF9, 0xF9, 0xFF);
const QColor kLineColour(0x80, 0x80, 0x80);
// The room between neighbouring grids across; half of it between the rows of grids.
constexpr int kGridGap = 8;

} // namespace

TKeyGrid::TKeyGrid(int columns, int rows, QSize cellSize, QWidget* parent)
    : QWidget(parent), m_columns(columns), m_rows(rows), m_cellSize(cellSize),
      m_cells(static_cast<std::size_t>(columns * rows), '\0')
{
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends move events only while a button is held, and pointerMoved would
    // stay silent while the mouse merely hovers.
    setMouseTracking(true);
    // A click must not pull the focus out of the field being typed into.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    QFont bold = font();
    bold.setBold(true);
    // The letters leave 6 pixels of the cell height free but do not drop below 8: a cell 17 high
    // gives 11, one 20 high gives 14.
    bold.setPixelSize(std::max(8, cellSize.height() - 6));
    setFont(bold);
}

QSize TKeyGrid::sizeHint() const
{
    // Neighbouring cells share one line; the outer lines close the grid.
    return {m_columns * m_cellSize.width() + 1, m_rows * m_cellSize.height() + 1};
}

QRect TKeyGrid::cellRect(int column, int row) const
{
    // The extra pixel takes in the line shared with the next cell, so a character sits centred
    // between both lines: with cells 19 wide, column 1 covers x 19 to 38.
    return {column * m_cellSize.width(), row * m_cellSize.height(), m_cellSize.width() + 1, m_cellSize.height() + 1};
}

void TKeyGrid::fill(std::string_view entries)
{
    // m_cells keeps its length of columns times rows, which the indexing in cell() relies on. A
    // short list leaves blanks at the end, an empty one blanks the whole grid, and entries beyond
    // the last cell are dropped.
    m_cells.assign(m_cells.size(), '\0');
    m_cells.replace(0, std::min(entries.size(), m_cells.size()), entries.substr(0, m_cells.size()));
    update();
}

bool TKeyGrid::cellAt(QPoint position, int& column, int& row) const
{
    // Integer division rounds towards zero, so x = -5 would count as column 0 without this test.
    if (position.x() < 0 || position.y() < 0)
        return false;
    column = position.x() / m_cellSize.width();
    row = position.y() / m_cellSize.height();
    // The closing lines belong to no cell: with 20 columns of 19 pixels, x = 380 gives column 20
    // and is refused. Both outputs have been written by then, so a caller must not use them after
    // false.
    return column < m_columns && row < m_rows;
}

void TKeyGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kCellColour);
    painter.setPen(kLineColour);
    const int width = m_columns * m_cellSize.width();
    const int height = m_rows * m_cellSize.height();
    for (int c = 0; c <= m_columns; ++c)
        painter.drawLine(c * m_cellSize.width(), 0, c * m_cellSize.width(), height);
    for (int r = 0; r <= m_rows; ++r)
        painter.drawLine(0, r * m_cellSize.height(), width, r * m_cellSize.height());
    painter.setPen(palette().color(QPalette::Text));
    for (int c = 0; c < m_columns; ++c) {
        for (int r = 0; r < m_rows; ++r) {
            // The cast below keeps bytes from 0x80 up from turning negative where char is signed.
            const char entry = cell(c, r);
            if (entry != '\0')
                painter.drawText(cellRect(c, r), Qt::AlignCenter,
                                 QString(cp1252::toUnicode(static_cast<unsigned char>(entry))));
        }
    }
}

void TKeyGrid::mousePressEvent(QMouseEvent* event)
{
    // A refused press also wipes the remembered cell, because cellAt may have left an out-of-range
    // column or row in it.
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), m_pressedColumn, m_pressedRow))
        m_pressedColumn = m_pressedRow = -1;
    event->accept();
}

void TKeyGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    int column = -1;
    int row = -1;
    // A click counts when the left button is released over the cell it was pressed on, so dragging
    // off a cell cancels it. After a refused press the pair is -1, which no cell found by cellAt
    // can equal.
    const bool same = event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), column, row) &&
                      column == m_pressedColumn && row == m_pressedRow;
    // Cleared before the signal goes out, so that the slots it runs find no press pending.
    m_pressedColumn = m_pressedRow = -1;
    if (same)
        emit cellClicked(column, row);
}

void TKeyGrid::mouseMoveEvent(QMouseEvent* event)
{
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

// The random source is kept by reference and has to outlive the keyboard.
TVirtualKeyboard::TVirtualKeyboard(QSize cellSize, RandomSource& random, QWidget* parent)
    : QWidget(parent), m_random(random)
{
    setObjectName(QStringLiteral("VirtualKeyboard"));
    for (int g = 0; g < virtualkeys::GroupCount; ++g) {
        // The Group value serves as index into both kGroups and m_grids, so the two must stay in
        // the same order as the enum.
        const auto& layout = virtualkeys::kGroups[static_cast<std::size_t>(g)];
        auto* keyGrid = new TKeyGrid(layout.columns, layout.rows, cellSize, this);
        keyGrid->setObjectName(QString::fromLatin1(layout.gridName));
        connect(keyGrid, &TKeyGrid::pointerMoved, this, &TVirtualKeyboard::Grid_speMouseMove);
        m_grids[static_cast<std::size_t>(g)] = keyGrid;
    }
    connect(m_grids[virtualkeys::Digits], &TKeyGrid::cellClicked, this, &TVirtualKeyboard::Grid_numClick);
    connect(m_grids[virtualkeys::LowerCase], &TKeyGrid::cellClicked, this, &TVirtualKeyboard::Grid_minClick);
    connect(m_grids[virtualkeys::UpperCase], &TKeyGrid::cellClicked, this, &TVirtualKeyboard::Grid_maiClick);
    connect(m_grids[virtualkeys::Specials], &TKeyGrid::cellClicked, this, &TVirtualKeyboard::Grid_speClick);
    connect(m_grids[virtualkeys::Extended], &TKeyGrid::cellClicked, this, &TVirtualKeyboard::Grid_asciClick);

    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setTextFormat(Qt::PlainText);
    QFont bold = Label12->font();
    bold.setBold(true);
    Label12->setFont(bold);
    Lab_mou = new QLabel(this);
    Lab_mou->setObjectName(QStringLiteral("Lab_mou"));
    Lab_mou->setTextFormat(Qt::PlainText);
    Lab_mou->setAlignment(Qt::AlignCenter);
    Lab_mou->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: lime; padding: 1px 4px; }"));
    // Fixed at the widest expected text, so that the header does not shift as the coordinates
    // change; of the 12 extra pixels, 8 go to the padding at both sides.
    Lab_mou->setFixedWidth(Lab_mou->fontMetrics().horizontalAdvance(QStringLiteral("000, 000")) + 12);
    Cb2 = new QCheckBox(this);
    Cb2->setObjectName(QStringLiteral("Cb2"));
    Cb2->setFocusPolicy(Qt::NoFocus);
    Sbref = new QPushButton(this);
    Sbref->setObjectName(QStringLiteral("Sbref"));
    Sbref->setIcon(icons::small(111));
    Sbref->setFocusPolicy(Qt::NoFocus);
    Sbref->setAutoDefault(false);
    connect(Sbref, &QPushButton::clicked, this, &TVirtualKeyboard::SbrefClick);

    auto* header = new QHBoxLayout;
    header->addWidget(Label12);
    header->addStretch();
    header->addWidget(Lab_mou);

    // Lower case and digits side by side, with room between them so that they read as two grids.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(kGridGap);
    middle->addWidget(m_grids[virtualkeys::LowerCase]);
    middle->addWidget(m_grids[virtualkeys::Digits]);
    middle->addStretch(1);

    auto* grids = new QVBoxLayout;
    grids->setSpacing(kGridGap / 2);
    grids->addWidget(m_grids[virtualkeys::Specials]);
    grids->addLayout(middle);
    grids->addWidget(m_grids[virtualkeys::UpperCase]);
    grids->addWidget(m_grids[virtualkeys::Extended]);

    auto* footer = new QHBoxLayout;
    footer->addWidget(Cb2);
    footer->addStretch();
    footer->addWidget(Sbref);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addLayout(header);
    column->addLayout(grids);
    column->addLayout(footer);

    // A host that lays the panel over its own controls gives it more room than it needs: the
    // keyboard stays together in the middle and the panel hides what lies under it.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(column);
    centred->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch(1);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    LanguageTable italian;
    ApplyTexts(italian);
}

void TVirtualKeyboard::ApplyTexts(const LanguageTable& language)
{
    QString caption = language.text(236, QStringLiteral("Caratteri virtuali"));
    // The colon is added once: a translation that already ends with one stays as it is.
    if (!caption.endsWith(QLatin1Char(':')))
        caption += QLatin1Char(':');
    Label12->setText(caption);
    Cb2->setText(language.text(237, QStringLiteral("Refresh ad ogni inserimento")));
    SetHint(Sbref, language.text(
                       238, QStringLiteral("Refresh tabella|Effettua il rinfresco della tabella caratteri virtuali")));
    SetHint(Cb2,
            language.text(239, QStringLiteral("Refresh tabella|Ad ogni inserimento di un valore esegue il rinfresco "
                                              "della tabella")));
}

void TVirtualKeyboard::ClearPointer()
{
    Lab_mou->clear();
}

// Works on indices: for each list the numbers 0 to n-1 are shuffled and the entries picked in that
// order. NUL entries are shuffled along, so the blanks wander too: the digits are 10 characters
// and 4 blanks spread over 14 cells. With an order that begins 3, 11, the digit grid shows 4 at
// column 0 row 0 and a blank below it.
void TVirtualKeyboard::ShuffleVirtualKeyboard()
{
    // All five arrangements are built before a grid is touched. A failure at the third list thus
    // blanks the first two as well, instead of leaving a mix of new and old grids.
    std::array<std::string, virtualkeys::GroupCount> arranged;
    try {
        for (std::size_t g = 0; g < arranged.size(); ++g) {
            const std::string_view list = virtualkeys::kGroups[g].list;
            std::vector<std::size_t> order(list.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            m_random.shuffle(order.begin(), order.end());
            for (std::size_t index : order)
                arranged[g] += list[index];
        }
    } catch (const std::exception&) {
        // No arrangement that is not random is ever shown: without randomness the grids stay blank.
        arranged = {};
    }
    for (std::size_t g = 0; g < arranged.size(); ++g)
        m_grids[g]->fill(arranged[g]);
}

void TVirtualKeyboard::SetTarget(TNivloEdit* field)
{
    m_target = field;
}

void TVirtualKeyboard::SetTargetChooser(TargetChooser chooser)
{
    m_chooser = std::move(chooser);
}

void TVirtualKeyboard::SetFocusAfterClick(std::function<void()> focus)
{
    m_focus = std::move(focus);
}

void TVirtualKeyboard::SetAfterClick(std::function<void()> afterClick)
{
    m_afterClick = std::move(afterClick);
}

// A chooser, once set, takes precedence over m_target, even when it returns nullptr. It is asked
// anew at each call, so the answer can differ before and after a character is appended.
TNivloEdit* TVirtualKeyboard::Target() const
{
    return m_chooser ? m_chooser() : m_target;
}

void TVirtualKeyboard::TypeCell(virtualkeys::Group group, int column, int row)
{
    // Read before AfterVirtualKeyClick, which may reshuffle the grid and put another character in
    // this cell.
    const char entry = m_grids[group]->cell(column, row);
    TNivloEdit* field = Target();
    // A field of 39 characters still takes one more, a field of 40 takes none.
    if (entry != '\0' && field && field->Length() < virtualkeys::kLimit)
        field->AppendCharacter(entry);
    // Runs even when nothing was typed, so a click on a blank cell or with a full field still
    // restores the focus and may reshuffle.
    AfterVirtualKeyClick();
}

void TVirtualKeyboard::Grid_numClick(int column, int row)
{
    TypeCell(virtualkeys::Digits, column, row);
}

void TVirtualKeyboard::Grid_minClick(int column, int row)
{
    TypeCell(virtualkeys::LowerCase, column, row);
}

void TVirtualKeyboard::Grid_maiClick(int column, int row)
{
    TypeCell(virtualkeys::UpperCase, column, row);
}

void TVirtualKeyboard::Grid_speClick(int column, int row)
{
    TypeCell(virtualkeys::Specials, column, row);
}

void TVirtualKeyboard::Grid_asciClick(int column, int row)
{
    TypeCell(virtualkeys::Extended, column, row);
}

void TVirtualKeyboard::AfterVirtualKeyClick()
{
    // A focus function of the host replaces the default step entirely; the target's caret is then
    // left to that function.
    if (m_focus) {
        m_focus();
    } else if (TNivloEdit* field = Target()) {
        // The caret goes to the end without selecting, so that the next key pressed does not
        // replace the text.
        field->setFocus();
        field->end(false);
    }
    if (Cb2->isChecked())
        ShuffleVirtualKeyboard();
    if (m_afterClick)
        m_afterClick();
}

void TVirtualKeyboard::SbrefClick()
{
    ShuffleVirtualKeyboard();
}

void TVirtualKeyboard::Grid_speMouseMove(QPoint position)
{
    Lab_mou->setText(QStringLiteral("%1, %2").arg(position.x()).arg(position.y()));
}

// With the verification active, a key of 4 characters gives nullptr and the click types nothing;
// one of 5 gives verifyField.
TNivloEdit* ChooseMasterKeyTarget(TNivloEdit* keyField, TNivloEdit* verifyField, bool verifyActive)
{
    if (!verifyActive)
        return keyField;
    return keyField->Length() > 4 ? verifyField : nullptr;
}

// Two of the four combinations move nothing: an empty verification that is active, and a filled
// one while the key field is active.
void FocusAfterMasterKeyClick(TNivloEdit* keyField, TNivloEdit* verifyField, bool verifyActive)
{
    TNivloEdit* focus = nullptr;
    if (verifyField->Length() == 0 && !verifyActive)
        focus = keyField;
    else if (verifyField->Length() > 0 && verifyActive)
        focus = verifyField;
    if (focus) {
        focus->setFocus();
        focus->end(false);
    }
}

} // namespace tarvonel
