#include "Analizza.h"

#include "AnalysisGrid.h"
#include "card/CardData.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/StrengthBar.h"
#include "ui/WindowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace tarvonel {

namespace {

// Rows are counted with the heading row, so 11 rows give a table of 10. kDictionaryRow is counted
// the same way, and calls made directly on the table subtract 1: window row 10 is table row 9.
constexpr int kGridColumns = 4;
constexpr int kGridRows = 11;
constexpr int kDictionaryRow = 10;

using P = TextProperty;
using F = LanguageTextForm;

// The headings are the grid's column titles; row r of the analysis is row r - 1 of the grid's table.
// Lines 670 and 671 lie beyond the 670 lines a pack needs: a pack that stops there shows them in Italian.
constexpr WindowText kTexts[] = {
    {nullptr, 316, "Analisi password", P::WindowTitle},
    {"Label20", 316, "Caratteristiche password"},
    {"Label21", 317, "Sicurezza password"},
    {"Label1", 319, "Password in cifre:"},
    {"Sg2", 316, " Analisi password", P::ColumnTitle, F::LeadingBlank, 0},
    {"Sg2", 273, " Numeri:", P::ColumnTitle, F::BlankColon, 1},
    {"Sg2", 181, " Lettere:", P::ColumnTitle, F::AsIs, 2},
    {"Sg2", 670, " Valori speciali:", P::ColumnTitle, F::BlankColon, 3},
    {"Sg2", 671, " Valutazione:", P::Cell, F::BlankColon, 0, 1},
    {"Sg2", 386, " Doppi:", P::Cell, F::BlankColon, 0, 2},
    {"Sg2", 388, " Sequenze:", P::Cell, F::BlankColon, 0, 3},
    {"Sg2", 389, " Sequenze tasti:", P::Cell, F::BlankColon, 0, 4},
    {"Sg2", 320, " Lunghezza caratteri:", P::Cell, F::LeadingBlank, 0, 5},
    {"Sg2", 322, " Valutazione carattere singolo:", P::Cell, F::BlankColon, 0, 6},
    {"Sg2", 321, " Valutazione globale:", P::Cell, F::BlankColon, 0, 7},
    {"Sg2", 303, " Acquisizione mnemonica:", P::Cell, F::LeadingBlank, 0, 8},
    {"Sg2", 325, " Analisi dizionario:", P::Cell, F::LeadingBlank, 0, kDictionaryRow - 1},
};

// A real number as the chart's value text: two decimals, the user's decimal separator, no group
// separator.
QString realText(double value)
{
    // QString::number writes a point whatever the locale and never groups digits, so replacing the
    // point is enough: 1234.5 becomes "1234.50", or "1234,50" where the comma is the separator.
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

TFrmAnalizza::TFrmAnalizza(AnalysisHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmAnalizza"));
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));

    Label1 = makeLabel(this, "Label1");
    Lab_pas = makeLabel(this, "Lab_pas");
    Pb4 = new StrengthBar(this);
    Pb4->setObjectName(QStringLiteral("Pb4"));
    Pb4->setRange(0, 100);
    Pb4->setValue(0);

    Sg2 = makeAnalysisGrid(this, "Sg2", kGridColumns, kGridRows);
    Listgrup = new QListWidget(Sg2);
    Listgrup->setObjectName(QStringLiteral("Listgrup"));
    Listgrup->setFrameShape(QFrame::NoFrame);
    Listgrup->setFocusPolicy(Qt::NoFocus);
    Listgrup->setSelectionMode(QAbstractItemView::NoSelection);
    Listgrup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listgrup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listgrup->setIconSize(QSize(16, 16));
    // One item, one grid row high.
    Listgrup->setFixedHeight(std::max(16, Listgrup->fontMetrics().height()) + 6);
    Sg2->setSpan(kDictionaryRow - 1, 1, 1, kGridColumns - 1);
    Sg2->setCellWidget(kDictionaryRow - 1, 1, Listgrup);

    Chart1 = new BarChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumWidth(160);

    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    auto* password = new QHBoxLayout;
    password->setSpacing(kDialogSpacing);
    password->addWidget(Label1);
    password->addWidget(Lab_pas, 1);
    content->addLayout(password);
    content->addWidget(Pb4);
    auto* body = new QHBoxLayout;
    body->setSpacing(kDialogSpacing);
    body->addWidget(Sg2, 0, Qt::AlignTop);
    body->addWidget(Chart1, 1);
    content->addLayout(body, 1);
    content->addLayout(makeButtonRow({SbClose, SbHelp}));

    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });

    ApplyTexts();
    fitGrid(Sg2);
    fitDialogSize(this, QSize());
}

TFrmAnalizza::~TFrmAnalizza()
{
    // The label is a child widget, still alive here and destroyed later by the base class.
    // Clearing it covers a window destroyed while its text is still set.
    Lab_pas->clear();
}

QString TFrmAnalizza::Cell(int row, int column) const
{
    return gridText(Sg2, row, column);
}

void TFrmAnalizza::FormShow()
{
    BeginModal();
    Image1->setPixmap(icons::named("system-search").pixmap(32, 32));
    try {
        const TPasswordRecord* record = m_host.card.SelectedRecord();
        SecureString password;
        if (record) {
            try {
                password = m_host.keys.DecryptWithRecordKey(record->PASSWORD);
            } catch (...) {
                // A password that does not decrypt is analysed as an empty one; no message.
                password = SecureString();
            }
        }
        Lab_len = static_cast<int>(password.size());
        ApplyTexts();
        if (record)
            ShowRecord(*record);
        AnalysePassword(password, cp1252::toUnicode(password.view()));
    } catch (...) {
        // The window only shows; what could be filled stays.
    }
    fitGrid(Sg2);
    fitDialogSize(this, QSize());
}

void TFrmAnalizza::FormHide()
{
    // The password leaves the window with it.
    Lab_pas->setText(QStringLiteral("Tarvonel"));
    Lab_pas->clear();
    EndModal();
}

void TFrmAnalizza::ShowRecord(const TPasswordRecord& record)
{
    // The texts as the card stores them; the numbers read from them count as 0 when they are none.
    Lab_per = RecordScore(record);
    Lab_val = record.VALUT + QStringLiteral(" %");
    Lab_val1 = record.CHR + QStringLiteral(" %");
    Lab_ac = QLatin1Char(' ') + record.MEMOR;
    Listgrup->clear();
    new QListWidgetItem(icons::small(DictionaryIcon(record.N_DIZIO)), record.DIZIO, Listgrup);

    const double perCharacter = RecordScorePerCharacter(record);
    const auto bar = [](double value, QRgb colour, const QString& shown) {
        return BarChart::Bar{QString(), value, QColor::fromRgb(colour), shown};
    };
    Chart1->setBars({bar(Lab_len, kChartSkyBlue, QString::number(Lab_len)),
                     bar(Lab_per, kChartYellow, QString::number(Lab_per)),
                     bar(perCharacter, kChartRed, realText(perCharacter))});
}

void TFrmAnalizza::AnalysePassword(const SecureString& password, const QString& shown)
{
    // The namespace must be written out: inside the class the plain name finds this two-argument
    // method and hides the free function that does the counting.
    m_analysis = tarvonel::AnalysePassword(password.view());
    const PasswordAnalysis& a = m_analysis;

    // The bar is limited to its range of 0 to 100, while the caption keeps the stored text and the
    // colour follows the unlimited score. A stored 130 fills the bar to 100 and still reads "130
    // %".
    Pb4->setValue(std::clamp(Lab_per, 0, 100));
    Pb4->setCaption(Lab_val);
    Pb4->setEndColour(BandColour(AnalysisBandOfScore(Lab_per)));
    Lab_pas->setText(AnalysisCaption(shown, a));

    // One line for each of the grid rows 1 to 5, with digits, letters and special values as
    // columns. The third line is the first minus the second and goes under the heading for
    // doubles: with Lab_num 5 and Lab_num1 3 it shows 2.
    const int rows[5][3] = {
        {a.Lab_num, a.Lab_let, a.Lab_cod},
        {a.Lab_num1, a.Lab_let1, a.Lab_cod1},
        {a.Lab_num - a.Lab_num1, a.Lab_let - a.Lab_let1, a.Lab_cod - a.Lab_cod1},
        {a.Seq_num, a.Seq_let, a.Seq_cod},
        {a.Tast_num, a.Tast_let, a.Tast_cod},
    };
    // Both indexes move by one to pass the heading row and the caption column: rows[0][0] lands in
    // row 1, column 1, and rows[4][2] in row 5, column 3.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            setGridText(Sg2, r + 1, c + 1, QString::number(rows[r][c]));
    // From here on a row has a single value, in column 1. Row 10 is left out because the
    // dictionary list fills it.
    setGridText(Sg2, 6, 1, QString::number(Lab_len));
    setGridText(Sg2, 7, 1, Lab_val1);
    setGridText(Sg2, 8, 1, Lab_val);
    setGridText(Sg2, 9, 1, Lab_ac);
}

void TFrmAnalizza::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    setGridText(Sg2, 1, 0, BlankCapitalised(Text(204, QStringLiteral("Password"))) + QLatin1Char(':'));
}

} // namespace tarvonel
