/*
 * Runs the password generator's window: the controls feed a PasswordGenerator, and ShowResults
 * copies its current display back into the password box, meters, counters and chart. The generator
 * owns the sets, the length and the results, so handlers change it first and then refresh the
 * controls from it. FormShow takes over the caller's code and target and loads the settings;
 * FormHide drops the caller and saves them. On Ok the password goes to the caller before the
 * window closes, since closing wipes each place here that holds a password.
 */
#include "Genera.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionLines.h"
#include "ui/StrengthBar.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvonel::generator {

namespace {

// A text built from a password for one paint or one view request, overwritten before it goes.
struct TransientText
{
    QString text;
    explicit TransientText(std::string_view bytes) : text(cp1252::toUnicode(bytes)) {}
    ~TransientText()
    {
        // The size counts QChar units of two bytes, so a text of 10 characters has 20 bytes
        // overwritten.
        if (!text.isEmpty())
            secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
};

// The options lines of the five sets, in set order.
constexpr std::array<Option, 5> kSetOptions = {Option::VandrelNumerical, Option::VandrelMinuscule,
                                               Option::VandrelCapital, Option::VandrelSpecial, Option::VandrelAscii};

using P = TextProperty;

// Used twice: as the hint of Spn_Max, and by ApplyTexts, which takes the part before the bar as
// the caption of Label1.
constexpr char kLengthHint[] = "Lunghezza password|Inserimento del valore concernente la lunghezza della password";

// The names correspond to the control names given in the constructor. The three item rows of Cbx3
// carry the indexes 0 to 2 and rely on the three empty items added there.
constexpr WindowText kTexts[] = {
    {"Label20", 378, "Vandrel password forte"},
    {"GroupBox4", 378, "Vandrel password forte"},
    {"Label21", 379, "Genera le password con Tarvonel Vandrel Algorithm"},
    {"GroupBox8", 297, "Dizionario attivo:"},
    {"Cbx3", 294, "Dizionario italiano", P::ItemText, LanguageTextForm::AsIs, 0},
    {"Cbx3", 295, "Dizionario inglese", P::ItemText, LanguageTextForm::AsIs, 1},
    {"Cbx3", 296, "Dizionario latino", P::ItemText, LanguageTextForm::AsIs, 2},
    {"GroupBox1", 298, "Selezione degli insiemi:"},
    {"Cb1", 380, "Valori numerici    [1 2 3 4 5 ...   ]"},
    {"Cb2", 381, "Valori minuscoli  [a b c d e ...  ]"},
    {"Cb3", 382, "Valori maiuscoli  [A B C D E...]"},
    {"Cb4", 383, "Valori speciali     [| ! \" \u00a3 % ...     ]"},
    {"Cb5", 384, "Valori ascii           [\u00ff \u00d7 \u00fe \u00d4 \u00f5 ...  ]"},
    {"Label23", 385, "Caratteri non ammessi:"},
    {"Label2", 386, "Doppi"},
    {"Label3", 387, "Simili"},
    {"Label4", 388, "In sequenza"},
    {"Label5", 389, "Sequenze di tasti"},
    {"Label24", 390, "Parole nel dizionario"},
    {"GroupBox5", 391, "Insiemi definiti"},
    {"Label6", 392, "Insieme:"},
    {"Label8", 393, "Definito:"},
    {"Label9", 394, "Non definito:"},
    {"Label10", 395, "Percentuale:"},
    {"Spn_Max", 396, kLengthHint, P::Hint},
    {"SbGen", 398, "A&vvia"},
    {"SbGen", 654, "Genera password...|Genera la password in base ai parametri selezionati", P::Hint},
    {"Label25", 180, "Valutazione:"},
    {"Label11", 399, "Ingradisci caratteri:"},
    {"Label12", 400,
     "Tarvonel Vandrel Algorithm genera password\n"
     "forti composite selezionando un vocabolo dal\n"
     "dizionario attivo in modo totalmente casuale e\n"
     "impostando l'algoritmo sui caratteri presenti!"},
    {"Sb_Piu", 401, "Zoom +|Consente lo zoom + del carattere in esame", P::Hint},
    {"Sb_Meno", 402, "Zoom -|Consente lo zoom - del carattere in esame", P::Hint},
    {"SbPul", 403, "&Pulisci"},
    {"SbSalva", 404, "&Salva"},
    {"SbPul", 405, "Pulisce lista|Pulisce tutti i valori presenti nella lista password", P::Hint},
    {"SbSalva", 406, "Salva lista|Salva la lista analisi nei formati lxd, doc, rtf, txt, xls", P::Hint},
    {"Cb7", 407, "Lista analisi"},
    {"Cb8", 408, "Cifra alla creazione del file"},
    {"Chart1", -1, "|Valori totali di ogni singolo gruppo comprendente l'insieme", P::Hint},
};

} // namespace

// Puts a generated password into the caller's fields. The caller's code decides the path: the
// record editor has one field, the other two callers may also have a verification field in Edit3,
// which can be null. A missing Edit1 or an empty password leaves the fields as they are.
void handBackTo(int callerCode, const HandBackFields& fields, const SecureString& password)
{
    if (!fields.Edit1 || password.empty())
        return;
    switch (callerCode) {
    case kRecordEditor:
        fields.Edit1->SetPlainText(password.view());
        // The evaluation gets the whole password, not what the field holds after SetPlainText.
        if (fields.evaluate)
            fields.evaluate(password);
        fields.Edit1->setCursorPosition(fields.Edit1->Length());
        fields.Edit1->setFocus();
        break;
    case kMasterKeyDialog:
    case kFileEncryption: {
        TNivloEdit* verify = fields.Edit3;
        // Both fields are emptied before either is filled, so the new password does not stand
        // beside an old verification text in the meantime.
        fields.Edit1->Clear();
        if (verify)
            verify->Clear();
        fields.Edit1->SetPlainText(password.view());
        if (verify)
            verify->SetPlainText(password.view());
        if (fields.evaluate)
            fields.evaluate(password);
        fields.Edit1->setCursorPosition(fields.Edit1->Length());
        TNivloEdit* focus = verify ? verify : fields.Edit1;
        // The caret goes to the end of the shorter text. With 12 characters in Edit1 and 8 in the
        // verification field it lands at 8; without a verification field both lengths are those of
        // Edit1 and it goes to the end.
        focus->setCursorPosition(std::min(focus->Length(), fields.Edit1->Length()));
        focus->setFocus();
        break;
    }
    default:
        break;
    }
}

QString chooseAnalysisExportFile(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title, QDir::home().filePath(QStringLiteral("Lista")));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("lxd Files (*.lxd)"), QStringLiteral("doc Files (*.doc)"),
                           QStringLiteral("rtf Files (*.rtf)"), QStringLiteral("txt Files (*.txt)"),
                           QStringLiteral("xls Files (*.xls)")});
    dialog.setDefaultSuffix(QStringLiteral("lxd"));
    // Cancelling gives an empty string, which SbSalvaClick takes as the sign to write nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Password box

TPasswordBox::TPasswordBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TPasswordBox::~TPasswordBox() = default;

void TPasswordBox::setPassword(std::string_view password)
{
    m_password = SecureString(password);
    // The caret counts the gaps between characters, from 0 to the size, and starts behind the last
    // one. Showing the zoomed character without moving it therefore picks the last character.
    m_cursor = static_cast<int>(m_password.size());
    // The hand pointer and the hint only while there is a character to pick.
    if (m_password.empty()) {
        unsetCursor();
        // The hint is set by ShowResults when it has a password to show, so it has to be taken
        // away here when the box becomes empty.
        setToolTip(QString());
        setStatusTip(QString());
    } else {
        setCursor(Qt::PointingHandCursor);
    }
    update();
}

void TPasswordBox::setCursorPosition(int position)
{
    // Callers may step past either end: Left at 0 asks for -1 and stays at 0, Right at 8 in a
    // password of 8 asks for 9 and stays at 8.
    m_cursor = std::clamp(position, 0, static_cast<int>(m_password.size()));
    update();
}

void TPasswordBox::wipe()
{
    setPassword({});
}

QRect TPasswordBox::textRect() const
{
    // Painting, caret and mouse hits share this rectangle; a different inset in one of them would
    // move the caret away from the characters.
    return contentsRect().adjusted(4, 1, -4, -1);
}

// Measures the text before the caret as a whole instead of adding up single characters, so the
// caret follows the drawn text. One byte is one character here, so the position can cut the
// password directly. It must lie between 0 and the size, as substr throws beyond the end.
int TPasswordBox::xOf(int position) const
{
    const TransientText shown(m_password.view().substr(0, static_cast<std::size_t>(position)));
    return textRect().left() + fontMetrics().horizontalAdvance(shown.text);
}

// Finds the gap nearest to x by trying each one. With gaps at 4, 12 and 22, a click at 18 is 14, 6
// and 4 away and gives position 2, behind the second character. The comparison is strict, so a
// click at 17, 5 away from both 12 and 22, stays with the left gap, position 1.
int TPasswordBox::positionAt(int x) const
{
    const int count = static_cast<int>(m_password.size());
    int best = 0;
    for (int i = 1; i <= count; ++i)
        if (std::abs(xOf(i) - x) < std::abs(xOf(best) - x))
            best = i;
    return best;
}

QSize TPasswordBox::sizeHint() const
{
    // The 8 pixels added to the width are the two side insets of 4 from textRect. With a W of 12
    // pixels and a frame of 2, the width is 12 * 20 + 4 + 8 = 252.
    const int frame = 2 * frameWidth();
    return {fontMetrics().horizontalAdvance(QLatin1Char('W')) * 20 + frame + 8, fontMetrics().height() + frame + 8};
}

QSize TPasswordBox::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return {fontMetrics().horizontalAdvance(QLatin1Char('W')) * 6 + frame + 8, fontMetrics().height() + frame + 8};
}

void TPasswordBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect room = textRect();
    // A password wider than the box is cut off at the text area instead of running over the frame.
    painter.setClipRect(room);
    painter.setPen(palette().color(QPalette::Text));
    {
        // The block ends the life of the readable copy right after drawing, before the caret is
        // worked out.
        const TransientText shown(m_password.view());
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.text);
    }
    // The caret depends on the focus, which is why both focus handlers ask for a repaint.
    if (hasFocus()) {
        const int x = xOf(m_cursor);
        const int h = fontMetrics().height();
        const int top = room.top() + (room.height() - h) / 2;
        painter.drawLine(x, top, x, top + h - 1);
    }
}

void TPasswordBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // The caret is moved before clicked goes out, because ShowZoomedCharacter, connected to
        // it, reads the caret to find the character.
        setCursorPosition(positionAt(event->position().toPoint().x()));
        emit clicked();
    }
    QFrame::mousePressEvent(event);
}

void TPasswordBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setCursorPosition(m_cursor - 1);
        break;
    case Qt::Key_Right:
        setCursorPosition(m_cursor + 1);
        break;
    case Qt::Key_Home:
        setCursorPosition(0);
        break;
    case Qt::Key_End:
        setCursorPosition(static_cast<int>(m_password.size()));
        break;
    default:
        // Keys the box does not use go on to the base class, so Tab, Return and Escape keep their
        // meaning in the dialog. Returning here skips the accept below.
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TPasswordBox::keyReleaseEvent(QKeyEvent* event)
{
    QFrame::keyReleaseEvent(event);
    // A key held down can produce repeated releases. These are left out, so the caret runs along
    // while the key is held and the zoom follows when it is let go.
    if (!event->isAutoRepeat())
        emit keyReleased();
}

void TPasswordBox::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void TPasswordBox::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

// Character zoom

TCharacterZoom::TCharacterZoom(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont zoom = font();
    zoom.setFamily(QStringLiteral("Sans Serif"));
    zoom.setStyleHint(QFont::SansSerif);
    zoom.setBold(true);
    // Starts with the first size of the list; sizeHint already reserves room for the last one.
    zoom.setPointSize(kSizes[0]);
    setFont(zoom);
}

TCharacterZoom::~TCharacterZoom()
{
    clear();
}

void TCharacterZoom::showCharacter(char c)
{
    m_character = c;
    m_shown = true;
    update();
}

void TCharacterZoom::clear()
{
    // The byte itself is overwritten, not just hidden. Whether something is shown is kept in
    // m_shown, so no character value has to serve as "none".
    secureWipe(&m_character, sizeof m_character);
    m_shown = false;
    update();
}

void TCharacterZoom::setPointSize(int size)
{
    QFont zoom = font();
    zoom.setPointSize(size);
    setFont(zoom);
    update();
}

QSize TCharacterZoom::sizeHint() const
{
    // Room for the largest size, so that zooming never moves the controls around it.
    QFont largest = font();
    largest.setPointSize(kSizes.back());
    const QFontMetrics fm(largest);
    // The larger of line height and width of a W makes the square. A height of 60, a W of 55 and a
    // frame of 2 give 60 + 4 + 6 = 70 pixels.
    const int side = std::max(fm.height(), fm.horizontalAdvance(QLatin1Char('W'))) + 2 * frameWidth() + 6;
    return {side, side};
}

QSize TCharacterZoom::minimumSizeHint() const
{
    return sizeHint();
}

void TCharacterZoom::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 128));
    // The view points straight at the member, so the character is not copied until TransientText
    // makes its wiped copy.
    const std::string_view one(&m_character, 1);
    const TransientText shown(one);
    painter.drawText(contentsRect(), Qt::AlignCenter, shown.text);
}

// Analysis list

AnalysisListModel::~AnalysisListModel() = default;

int AnalysisListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children. Answering with the
    // full count there would make the tree view see the whole list again below each row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AnalysisListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AnalysisListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AnalysisRow& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        // The view asks for the text at every paint; it keeps no copy.
        return cp1252::toUnicode(row.password.view());
    case 1:
        return QString::fromLatin1(row.setKey.data(), static_cast<qsizetype>(row.setKey.size()));
    // Column 2 ends up here, the number of characters.
    default:
        return QString::number(row.length);
    }
}

QVariant AnalysisListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"PASSWORD", "INS", "CHR"};
    return section >= 0 && section < 3 ? QString::fromLatin1(kTitles[section]) : QString();
}

void AnalysisListModel::append(AnalysisRow row)
{
    const int at = rowCount();
    // The view has to be told the new row's index before the vector grows and again once the row
    // is in, so that its own row count keeps matching the model's.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void AnalysisListModel::clear()
{
    // The reset encloses the clearing, so the view drops its indexes and selection instead of
    // keeping ones that point at rows no longer there.
    beginResetModel();
    m_rows.clear(); // each password wipes itself
    endResetModel();
}

// Window

TFrmGenera::TFrmGenera(GeneratorHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)), m_generator(*m_host.random)
{
    // The base class has read host before it was moved into m_host. The generator takes its random
    // source from m_host for the same reason: host is spent by then.
    setObjectName(QStringLiteral("FrmGenera"));
    setWindowTitle(QStringLiteral("Tarvonel Vandrel Algorithm..."));
    (void)m_host.options.ensureExists();

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::small(100).pixmap(32, 32));
    QBoxLayout* content = makeDialogLayout(this, header);

    QFont bold = font();
    bold.setBold(true);

    // Left column: the sets and the length, the dictionary, the password and its rating, the zoom.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* sets = new QVBoxLayout(GroupBox1);
    sets->setSpacing(2);
    for (int set = 1; set <= 5; ++set) {
        auto* box = new QCheckBox(GroupBox1);
        box->setObjectName(QStringLiteral("Cb%1").arg(set));
        sets->addWidget(box);
        m_setBoxes[static_cast<std::size_t>(set - 1)] = box;
        // Connected to clicked, which answers the user but not setChecked. Code that ticks a box,
        // as LoadGeneratorSettings does, therefore has to call SetBoxClicked itself. The lambda
        // captures the set number by value, since the loop variable is gone when it runs.
        connect(box, &QCheckBox::clicked, this, [this, set](bool checked) { SetBoxClicked(set, checked); });
    }
    Label1 = makeLabel(GroupBox1, "Label1");
    Spn_Max = new QSpinBox(GroupBox1);
    Spn_Max->setObjectName(QStringLiteral("Spn_Max"));
    // The upper end is a starting value; SyncLengthBox replaces it with the maximum the generator
    // reports.
    Spn_Max->setRange(PasswordGenerator::kMinimumLength, PasswordGenerator::kDefaultMaximum);
    Spn_Max->setValue(PasswordGenerator::kMinimumLength);
    // The arrows only: nothing can be typed into the length.
    if (auto* digits = Spn_Max->findChild<QLineEdit*>())
        digits->setReadOnly(true);
    SbGen = makeButton(GroupBox1, "SbGen", 100);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(Label1);
    lengthRow->addWidget(Spn_Max);
    lengthRow->addStretch(1);
    lengthRow->addWidget(SbGen);
    sets->addSpacing(4);
    sets->addLayout(lengthRow);

    GroupBox8 = new QGroupBox(this);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    auto* dictionary = new QVBoxLayout(GroupBox8);
    Cbx3 = new QComboBox(GroupBox8);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    // The three dictionaries; their captions are the window's texts.
    Cbx3->addItems({QString(), QString(), QString()});
    dictionary->addWidget(Cbx3);

    Edit1 = new TPasswordBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label25 = makeLabel(this, "Label25");
    Pb2 = new StrengthBar(this);
    Pb2->setObjectName(QStringLiteral("Pb2"));
    Pb2->setRange(0, 100);
    Pb1 = new QProgressBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    Pb1->setRange(0, 100);
    Pb1->setValue(0);
    Pb1->setTextVisible(false);
    Pb1->setFixedHeight(10);
    // The run bar shows once a password has been generated; until then its room stays empty.
    QSizePolicy runRoom = Pb1->sizePolicy();
    runRoom.setRetainSizeWhenHidden(true);
    Pb1->setSizePolicy(runRoom);
    Pb1->hide();
    auto* rating = new QGridLayout;
    rating->addWidget(Edit1, 0, 0, 1, 2);
    rating->addWidget(Label25, 1, 0);
    rating->addWidget(Pb2, 1, 1);
    rating->addWidget(Pb1, 2, 0, 1, 2);
    rating->setColumnStretch(1, 1);

    Label11 = makeLabel(this, "Label11");
    Lab_Car = new TCharacterZoom(this);
    Lab_Car->setObjectName(QStringLiteral("Lab_Car"));
    Sb_Piu = new QPushButton(QStringLiteral("+"), this);
    Sb_Piu->setObjectName(QStringLiteral("Sb_Piu"));
    // Without this a dialog makes the button an auto-default one, and Return could set it off.
    Sb_Piu->setAutoDefault(false);
    Sb_Meno = new QPushButton(QStringLiteral("-"), this);
    Sb_Meno->setObjectName(QStringLiteral("Sb_Meno"));
    Sb_Meno->setAutoDefault(false);
    const int zoomButton = Sb_Piu->fontMetrics().height() + 12;
    Sb_Piu->setFixedSize(zoomButton + 8, zoomButton);
    Sb_Meno->setFixedSize(zoomButton + 8, zoomButton);
    auto* zoomButtons = new QVBoxLayout;
    zoomButtons->addWidget(Sb_Piu);
    zoomButtons->addWidget(Sb_Meno);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(Label11, 0, Qt::AlignVCenter);
    zoom->addStretch(1);
    zoom->addWidget(Lab_Car);
    zoom->addLayout(zoomButtons);

    Label12 = makeLabel(this, "Label12");

    auto* left = new QVBoxLayout;
    left->setSpacing(kDialogSpacing);
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox8);
    left->addLayout(rating);
    left->addLayout(zoom);
    left->addWidget(Label12);
    left->addStretch(1);

    // Right column: the rules and results (shown disabled: they take no input), then the analysis list.
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setEnabled(false);
    auto* results = new QHBoxLayout(GroupBox4);
    auto* legend = new QGridLayout;
    Label23 = makeLabel(GroupBox4, "Label23");
    Label23->setFont(bold);
    legend->addWidget(Label23, 0, 0, 1, 2);
    static const char* const kLegendNames[] = {"Label2", "Label3", "Label4", "Label5", "Label24"};
    for (int i = 0; i < 5; ++i) {
        QLabel* picture = makeLabel(GroupBox4, "");
        // Gives the names Image3 to Image7; Image2 is the result picture further down.
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 3));
        picture->setPixmap(icons::small(88).pixmap(16, 16));
        QLabel* rule = makeLabel(GroupBox4, kLegendNames[i]);
        m_legend[static_cast<std::size_t>(i)] = rule;
        legend->addWidget(picture, i + 1, 0);
        legend->addWidget(rule, i + 1, 1);
    }
    legend->setColumnStretch(1, 1);
    // The caption and the five rules fill rows 0 to 5. The empty row 6 takes the spare height, so
    // they stay together at the top.
    legend->setRowStretch(6, 1);

    GroupBox5 = new QGroupBox(GroupBox4);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    auto* counters = new QGridLayout(GroupBox5);
    Label6 = makeLabel(GroupBox5, "Label6");
    Lab_Cb = makeLabel(GroupBox5, "Lab_Cb");
    Label7 = makeLabel(GroupBox5, "Label7", QStringLiteral("Random:"));
    Lab_Con = makeLabel(GroupBox5, "Lab_Con");
    Label8 = makeLabel(GroupBox5, "Label8");
    Lab_Piu = makeLabel(GroupBox5, "Lab_Piu");
    Label9 = makeLabel(GroupBox5, "Label9");
    Lab_Er = makeLabel(GroupBox5, "Lab_Er");
    Label10 = makeLabel(GroupBox5, "Label10");
    Lab_Ris = makeLabel(GroupBox5, "Lab_Ris");
    const std::array<std::pair<QLabel*, QLabel*>, 5> rows{
        {{Label6, Lab_Cb}, {Label7, Lab_Con}, {Label8, Lab_Piu}, {Label9, Lab_Er}, {Label10, Lab_Ris}}};
    for (int r = 0; r < 5; ++r) {
        counters->addWidget(rows[static_cast<std::size_t>(r)].first, r, 0);
        counters->addWidget(rows[static_cast<std::size_t>(r)].second, r, 1);
    }
    // Room for six digits, so that the counters do not shift when the set key's text changes from
    // "12" to "12345".
    const int valueWidth = Lab_Cb->fontMetrics().horizontalAdvance(QStringLiteral("000000"));
    Lab_Cb->setMinimumWidth(valueWidth);
    counters->setColumnStretch(1, 1);
    Image2 = makeLabel(GroupBox5, "Image2");
    Image2->setFixedSize(20, 20);
    Image2->setAlignment(Qt::AlignCenter);
    counters->addWidget(Image2, 0, 2, 2, 1, Qt::AlignTop | Qt::AlignRight);

    Chart1 = new BarChart(GroupBox4);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setScale(1);
    QSizePolicy keepRoom = Chart1->sizePolicy();
    // ShowResults hides the chart when there is nothing to draw. Its room is kept, so the flags
    // below and the group's other parts do not jump.
    keepRoom.setRetainSizeWhenHidden(true);
    Chart1->setSizePolicy(keepRoom);
    Chart1->setMinimumHeight(90);
    auto* flags = new QHBoxLayout;
    flags->setContentsMargins(6, 0, 6, 0);
    static const char* const kFlagNames[] = {"Num_Val", "Min_Val", "Mai_Val", "Spe_Val", "Cod_Val"};
    for (int i = 0; i < 5; ++i) {
        QLabel* flag = makeLabel(GroupBox4, kFlagNames[i], QStringLiteral("0"));
        flag->setAlignment(Qt::AlignCenter);
        flags->addWidget(flag, 1);
        m_flags[static_cast<std::size_t>(i)] = flag;
    }
    auto* chart = new QVBoxLayout;
    chart->setSpacing(2);
    chart->addWidget(Chart1, 1);
    chart->addLayout(flags);

    auto* display = new QVBoxLayout;
    display->addWidget(GroupBox5);
    display->addLayout(chart, 1);
    results->addLayout(legend);
    results->addSpacing(kDialogSpacing);
    results->addLayout(display, 1);

    Lw1 = new QTreeView(this);
    Lw1->setObjectName(QStringLiteral("Lw1"));
    // The model is a member of the window, not a child object, so the view does not own it; the
    // destructor separates the two.
    Lw1->setModel(&m_analysis);
    Lw1->setRootIsDecorated(false);
    Lw1->setItemsExpandable(false);
    Lw1->setUniformRowHeights(true);
    Lw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lw1->setAlternatingRowColors(true);
    // Grid lines between the cells, as a report list draws them.
    Lw1->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight); "
                                      "border-bottom: 1px solid palette(midlight); }"));
    // The password column takes what the two narrow columns leave (345 pixels at the window's size).
    Lw1->header()->setStretchLastSection(false);
    Lw1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Lw1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Lw1->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    Lw1->header()->setDefaultAlignment(Qt::AlignCenter);

    Cb7 = new QCheckBox(this);
    Cb7->setObjectName(QStringLiteral("Cb7"));
    Cb7->setFont(bold);
    Cb8 = new QCheckBox(this);
    Cb8->setObjectName(QStringLiteral("Cb8"));
    Cb8->setFont(bold);
    SbPul = makeButton(this, "SbPul", 83);
    SbSalva = makeButton(this, "SbSalva", 106);
    auto* listRow = new QHBoxLayout;
    auto* listBoxes = new QVBoxLayout;
    listBoxes->addWidget(Cb7);
    listBoxes->addWidget(Cb8);
    listRow->addLayout(listBoxes);
    listRow->addStretch(1);
    listRow->addWidget(SbPul);
    listRow->addWidget(SbSalva);

    auto* right = new QVBoxLayout;
    right->setSpacing(kDialogSpacing);
    right->addWidget(GroupBox4);
    right->addWidget(Lw1, 1);
    right->addLayout(listRow);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(2 * kDialogSpacing);
    columns->addLayout(left, 0);
    columns->addLayout(right, 1);
    content->addLayout(columns, 1);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    // The signals are connected after the controls have their first values. Setting the length
    // earlier in this constructor would otherwise run Spn_MaxChange, and with it ShowResults,
    // before the controls it writes to exist.
    connect(Spn_Max, &QSpinBox::valueChanged, this, &TFrmGenera::Spn_MaxChange);
    connect(SbGen, &QPushButton::clicked, this, &TFrmGenera::SbGenClick);
    connect(SbOk, &QPushButton::clicked, this, &TFrmGenera::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    connect(SbSalva, &QPushButton::clicked, this, &TFrmGenera::SbSalvaClick);
    connect(SbPul, &QPushButton::clicked, this, &TFrmGenera::SbPulClick);
    connect(Sb_Piu, &QPushButton::clicked, this, [this] { ZoomStep(+1); });
    connect(Sb_Meno, &QPushButton::clicked, this, [this] { ZoomStep(-1); });
    // A mouse click and a released key both end in the same handler, which reads the caret the box
    // has already moved.
    connect(Edit1, &TPasswordBox::clicked, this, &TFrmGenera::ShowZoomedCharacter);
    connect(Edit1, &TPasswordBox::keyReleased, this, &TFrmGenera::ShowZoomedCharacter);

    // The captions have to be in place before the resize below, because the minimum size it
    // compares with depends on them.
    ApplyTexts();
    ShowResults();
    // The client area of the window; it grows only when a larger font needs more.
    resize(QSize(814, 576).expandedTo(minimumSizeHint()));
}

TFrmGenera::~TFrmGenera()
{
    // Wiping needs the child controls and the model alive. Members such as m_analysis go before
    // the base class deletes the child widgets, so the view lets go of the model first, while both
    // still exist.
    WipeSecrets();
    Lw1->setModel(nullptr);
}

void TFrmGenera::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // The first dictionary is selected again at each showing, as FormShow calls this method too;
    // SaveGeneratorSettings does not store the choice.
    Cbx3->setCurrentIndex(0);
    // The Italian text gives "Lunghezza password" before the bar and so the caption "Lunghezza
    // password:".
    Label1->setText(Text(396, QString::fromLatin1(kLengthHint)).section(QLatin1Char('|'), 0, 0) + QLatin1Char(':'));
    // The Italian caption is bold and set off from the edge; a pack's caption is plain at the edge.
    QFont captionFont = Label25->font();
    // Weight and indent are set in both cases, so a change of language between two showings also
    // takes the Italian look back.
    captionFont.setBold(Language().isItalian());
    Label25->setFont(captionFont);
    Label25->setIndent(Language().isItalian() ? 5 : 0);
}

void TFrmGenera::done(int result)
{
    // Nothing of the passwords outlives the closing; the window is freed after it.
    WipeSecrets();
    // Ok, Close and Escape all arrive here through accept or reject. SbOkClick has handed the
    // password over by then, so wiping first takes nothing from the caller.
    QDialog::done(result);
}

void TFrmGenera::FormShow()
{
    // The caller's code and target hold for this showing, whatever a window opened from here writes.
    m_caller = m_host.callerCode;
    m_handBack = m_host.handBack;
    LoadGeneratorSettings();
    BeginModal();
    // When the file-encryption window is the caller, the box that sends the saved list to such a
    // window is disabled. SbSalvaClick also tests for this, so a tick left from the settings has
    // no effect then.
    if (m_caller == kFileEncryption)
        Cb8->setEnabled(false);
    Pb2->setCaption(QString());
    ApplyTexts();
    // Comes after loading the settings, which may already have refreshed the display through
    // SetBoxClicked. The window thus opens without results from an earlier run.
    m_generator.ResetResults();
    ShowResults();
}

void TFrmGenera::FormHide()
{
    EndModal();
    // The host's copies are cleared along with the window's own, so a later showing that sets no
    // caller does not write into the fields of the previous one.
    m_host.callerCode = kNoCaller;
    m_host.handBack = {};
    m_caller = kNoCaller;
    m_handBack = {};
    Cb8->setEnabled(true);
    // The tick of Cb8 is saved whether the box was enabled or not, since disabling does not change
    // it.
    SaveGeneratorSettings();
}

void TFrmGenera::LoadGeneratorSettings()
{
    // The options lines are loaded afresh, so that the settings written at hiding replace lines of the
    // current file.
    (void)m_host.options.load();
    for (int set = 1; set <= 5; ++set) {
        // Only flags that are on do anything here; one that is off leaves its box as it stands.
        if (!readOptionFlag(m_host.options, kSetOptions[static_cast<std::size_t>(set - 1)]))
            continue;
        QCheckBox* box = m_setBoxes[static_cast<std::size_t>(set - 1)];
        if (!box->isChecked()) {
            // setChecked does not emit clicked, so the generator is told by the direct call.
            // Without it the box would look ticked while the set stays out of the next password.
            box->setChecked(true);
            SetBoxClicked(set, true);
        }
    }
    Cb7->setChecked(readOptionFlag(m_host.options, Option::VandrelAnalysisList));
    Cb8->setChecked(readOptionFlag(m_host.options, Option::CryptAnalysisList));
    // The stored length goes to the generator first, after the sets have been chosen, and the spin
    // box then shows the length the generator reports.
    m_generator.SetLength(readOptionNumber(m_host.options, Option::VandrelLength, PasswordGenerator::kMinimumLength));
    SyncLengthBox();
}

void TFrmGenera::SaveGeneratorSettings()
{
    OptionsFile& options = m_host.options;
    bool replaced = true;
    // The write stands before the && so that it runs even when an earlier one failed. Written the
    // other way round, one failure would skip the remaining lines.
    for (std::size_t set = 0; set < kSetOptions.size(); ++set)
        replaced = writeOptionFlag(options, kSetOptions[set], m_setBoxes[set]->isChecked()) && replaced;
    replaced = writeOptionFlag(options, Option::VandrelAnalysisList, Cb7->isChecked()) && replaced;
    replaced = writeOptionFlag(options, Option::CryptAnalysisList, Cb8->isChecked()) && replaced;
    replaced = writeOption(options, Option::VandrelLength, QString::number(m_generator.Length())) && replaced;
    // The file is saved when each line was replaced; after one failure it is left as it is on
    // disk, without a partly updated set of lines.
    if (replaced)
        (void)options.save();
}

void TFrmGenera::SyncLengthBox()
{
    // Both calls below can emit valueChanged, which would run Spn_MaxChange and come back here.
    const QSignalBlocker quiet(Spn_Max);
    // The maximum has to come before the value, because the spin box cuts a value to its range.
    // With an old maximum of 20, a new one of 30 and a length of 25, setting the value first would
    // leave 20.
    Spn_Max->setMaximum(m_generator.MaximumLength());
    Spn_Max->setValue(m_generator.Length());
}

void TFrmGenera::SetBoxClicked(int set, bool checked)
{
    // The generator learns of the set first; the length box and the display are then read back
    // from it.
    m_generator.SetChosen(set, checked);
    SyncLengthBox();
    ShowResults();
}

void TFrmGenera::Spn_MaxChange(int value)
{
    // The box does not keep the value on its own authority: it goes to the generator, and
    // SyncLengthBox writes back the length found there.
    m_generator.SetLength(value);
    SyncLengthBox();
    ShowResults();
}

void TFrmGenera::SbGenClick()
{
    // Exceptions have to end inside this slot, since Qt does not support them passing through its
    // event loop.
    try {
        // Without a character set the user gets a message and the method leaves before a row could
        // be added to the analysis list.
        if (m_generator.Generate() == PasswordGenerator::Outcome::NoCharacterSet) {
            m_host.messages.ShowMsgNoCharacterSet();
            return;
        }
        ShowResults();
        // The results are shown before the row is added, so a failure in adding it does not keep
        // the new password from the box.
        if (Cb7->isChecked())
            AddAnalysisRow();
    } catch (const std::exception&) {
        // Out of memory inside a run: the box shows what the run left, as after any failed step.
        ShowResults();
    }
}

void TFrmGenera::AddAnalysisRow()
{
    const ResultDisplay& d = m_generator.CurrentDisplay();
    // The row gets its own copy of the password and so outlasts the next run, which replaces the
    // display. The length can be taken from the byte count because each character is one byte.
    m_analysis.append({d.Edit1, std::string(m_generator.CurrentSetKey().text()), static_cast<int>(d.Edit1.size())});
}

void TFrmGenera::ShowResults()
{
    const ResultDisplay& d = m_generator.CurrentDisplay();
    // This comparison needs the password still in the box, so it comes before setPassword. A new
    // password clears the zoomed character, which belonged to the old one; a refresh with the same
    // password, for example after changing the length, leaves it standing.
    if (d.Edit1.view() != Edit1->password().view() || d.Edit1.empty())
        Lab_Car->clear();
    Edit1->setPassword(d.Edit1.view());
    // setPassword has removed the hint if the box is empty, so it is needed only with a password.
    if (!d.Edit1.empty())
        SetHint(Edit1, QStringLiteral("Click per selezionare|Immette il carattere selezionato nel pannello analisi"));
    Pb1->setValue(d.Pb1);
    Pb1->setVisible(d.Pb1 > 0);
    // A rating above the bar's range is cut to its end: 130 is shown as 100.
    Pb2->setValue(std::min(d.Pb2, Pb2->maximum()));
    Pb2->showMeter(ratingBandColour(d.band), d.Pb2Caption);
    Image2->setPixmap(icons::small(d.Image2 == Indicator::Success ? 48 : 60).pixmap(16, 16));
    // Sets are numbered from 1 and the labels from 0, so the flag of set 5 goes into label 4.
    for (int set = 1; set <= 5; ++set)
        m_flags[static_cast<std::size_t>(set - 1)]->setText(d.flags.of(set) ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
    Lab_Cb->setText(QString::fromLatin1(m_generator.CurrentSetKey().text().data(),
                                        static_cast<qsizetype>(m_generator.CurrentSetKey().text().size())));
    Lab_Con->setText(QString::number(d.Lab_Con));
    Lab_Piu->setText(QString::number(d.Lab_Piu));
    Lab_Er->setText(QString::number(d.Lab_Er));
    Lab_Ris->setText(d.Lab_Ris);
    QList<BarChart::Bar> bars;
    for (const ChartBar& bar : d.chart)
        bars.append({bar.label, static_cast<double>(bar.value), bar.colour});
    // A hidden chart is also emptied, so old bars do not reappear when it is next shown.
    if (d.chartVisible)
        Chart1->setBars(bars);
    else
        Chart1->clear();
    Chart1->setVisible(d.chartVisible);
}

void TFrmGenera::ShowZoomedCharacter()
{
    const SecureString& password = Edit1->password();
    if (password.empty())
        return;
    const int caret = Edit1->cursorPosition();
    // The character picked is the one left of the caret: caret 3 gives index 2. At caret 0 nothing
    // stands to the left, so max keeps the index at 0 and the first character is shown, as for
    // caret 1. The empty password has been ruled out above, so the index is valid.
    Lab_Car->showCharacter(password[static_cast<std::size_t>(std::max(caret - 1, 0))]);
    Lab_Car->setPointSize(TCharacterZoom::kSizes[static_cast<std::size_t>(m_zoomLevel)]);
}

void TFrmGenera::ZoomStep(int step)
{
    // With nothing shown the level does not move, so the buttons have no hidden effect on the next
    // character.
    if (!Lab_Car->showsCharacter())
        return;
    // The level stays within the list of sizes: a step down at level 0 stays at 0, and a step up
    // at the last index stays there.
    m_zoomLevel = std::clamp(m_zoomLevel + step, 0, static_cast<int>(TCharacterZoom::kSizes.size()) - 1);
    Lab_Car->setPointSize(TCharacterZoom::kSizes[static_cast<std::size_t>(m_zoomLevel)]);
}

void TFrmGenera::SbPulClick()
{
    // A single row stays.
    if (m_analysis.rowCount() > 1)
        m_analysis.clear();
}

void TFrmGenera::SbSalvaClick()
{
    // Emptied before the first possible return, so that a file from an earlier save is not handed
    // on when this one is cancelled or fails.
    m_host.fileHandOff.clear();
    const QString title = Text(669, QStringLiteral("Salva lista analisi in formato lxd, doc, rtf, txt, xls"));
    if (m_analysis.rowCount() == 0)
        return;
    // Held in a SecureString, since this text contains all the listed passwords at once.
    const SecureString content = analysisListFile(m_analysis.rows());
    // A host without a file chooser counts as a cancelled dialog.
    const QString path = m_host.chooseExportFile ? m_host.chooseExportFile(this, title) : QString();
    if (path.isEmpty())
        return;
    // A failed write ends here, so the path of a file that was not written does not reach the
    // file-encryption window.
    if (!tryWriteFileAtomically(QFile::encodeName(path).toStdString(), content.view(), AtomicFile::Mode::Private)) {
        m_host.messages.ShowMsgOperationFailed();
        return;
    }
    // Only a file the user wants encrypted is handed on; another would show up in a later
    // file-encryption window unasked.
    if (!Cb8->isChecked() || !Cb8->isEnabled())
        return;
    // The path is made absolute, so its meaning does not depend on the working directory, and it
    // is appended before the window that is to find it is opened.
    m_host.fileHandOff.append(QFileInfo(path).absoluteFilePath());
    if (m_host.showFileEncryption)
        m_host.showFileEncryption();
}

void TFrmGenera::SbOkClick()
{
    // A reference into the generator's display, not a copy. Closing resets that display, so it
    // must not be read after accept.
    const SecureString& password = m_generator.CurrentDisplay().Edit1;
    const bool expectsPassword =
        m_caller == kRecordEditor || m_caller == kMasterKeyDialog || m_caller == kFileEncryption;
    // For the three callers that wait for a password, Ok without one keeps the window open. Opened
    // by anyone else, the window simply closes.
    if (expectsPassword && password.empty()) {
        m_host.messages.ShowMsgGeneratePasswordFirst();
        return;
    }
    if (expectsPassword && m_handBack) {
        try {
            // Has to happen before accept, which leads through done to WipeSecrets and would leave
            // nothing to hand over.
            m_handBack(password);
        } catch (const std::exception&) {
            // The caller's fields keep what they could take; the window closes as always.
        }
    }
    accept();
}

void TFrmGenera::WipeSecrets()
{
    // The list rows, the box, the zoom and the generator each hold password characters of their
    // own, so clearing one does not clear the others. Both done and the destructor call this; a
    // second run finds everything empty and just resets it again.
    m_analysis.clear();
    Edit1->wipe();
    Lab_Car->clear();
    m_generator.ResetResults();
}

} // namespace tarvonel::generator
