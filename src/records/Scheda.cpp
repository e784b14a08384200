#include "Scheda.h"

#include "AnalysisGrid.h"
#include "card/CardData.h"
#include "card/KeyStore.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/WindowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace tarvonel {

namespace {

constexpr int kGridRows = 10;
// The value column's most room: a longer path, or a Master Key placeholder of many characters, is cut
// with an ellipsis (its whole text in the cell's tool tip), so the summary stays within the screen.
constexpr int kWidestValue = 420;

using P = TextProperty;
using F = LanguageTextForm;

// The headings are the grid's column titles; row r of the summary is row r - 1 of the grid's table.
constexpr WindowText kTexts[] = {
    {nullptr, 629, "Riepilogo scheda", P::WindowTitle},
    {"Label20", 630, "Riepilogo argomenti"},
    {"Label21", 631, "Caratteristiche operative"},
    {"Sg2", 632, "REFERENZE", P::ColumnTitle, F::LeadingBlank, 0},
    {"Sg2", 633, "DESCRIZIONE", P::ColumnTitle, F::LeadingBlank, 1},
    {"Sg2", 634, " Percorso file", P::Cell, F::LeadingBlank, 0, 0},
    {"Sg2", 635, " Protezione scheda", P::Cell, F::LeadingBlank, 0, 1},
    {"Sg2", 625, " Master Key", P::Cell, F::LeadingBlank, 0, 2},
    {"Sg2", 212, " Voci nella scheda", P::Cell, F::LeadingBlank, 0, 3},
    {"Sg2", 179, " Gruppi", P::Cell, F::LeadingBlank, 0, 4},
    {"Sg2", 203, " Sottogruppi", P::Cell, F::LeadingBlank, 0, 5},
    {"Sg2", 636, " Alfabeto personalizzato", P::Cell, F::LeadingBlank, 0, 7},
    {"Sg2", 639, " Archivi cifrati", P::Cell, F::LeadingBlank, 0, 8},
};

} // namespace

TFrmScheda::TFrmScheda(AnalysisHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmScheda"));
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));
    Image1->setPixmap(icons::named("x-office-document").pixmap(32, 32));

    Sg2 = makeAnalysisGrid(this, "Sg2", 2, kGridRows);
    Chart1 = new BarChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    auto* body = new QHBoxLayout;
    body->setSpacing(kDialogSpacing);
    body->addWidget(Sg2, 0, Qt::AlignTop);
    body->addWidget(Chart1, 1);
    content->addLayout(body, 1);
    content->addLayout(makeButtonRow({SbClose, SbHelp}));

    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });

    applyTexts();
    fitGrid(Sg2, kWidestValue);
    fitDialogSize(this, QSize());
}

QString TFrmScheda::cell(int row, int column) const
{
    return gridText(Sg2, row, column);
}

QString TFrmScheda::spaced(int index, const QString& italian) const
{
    return QLatin1Char(' ') + Text(index, italian);
}

void TFrmScheda::FormShow()
{
    Chart1->clear();
    BeginModal();
    applyTexts();
    // As many digits as the held Master Key has characters in the form it is held in: the
    // placeholder neither shows nor measures the key itself.
    Lab_mas.clear();
    try {
        const std::size_t length = m_host.keys.MasterKey().size();
        for (std::size_t i = 0; i < length; ++i)
            Lab_mas += QChar(u'0' + static_cast<char16_t>(m_host.random.uniform(10)));
    } catch (...) {
        // No random digits to be had: the row stays empty, the rest of the summary is shown.
        Lab_mas.clear();
    }
    m_counts = CountCard(m_host.card);
    fillGrid();
    try {
        fillChart();
    } catch (...) {
        Chart1->clear();
    }
    fitGrid(Sg2, kWidestValue);
    fitDialogSize(this, QSize());
}

void TFrmScheda::FormHide()
{
    EndModal();
}

void TFrmScheda::applyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    setGridText(Sg2, 7, 0, BlankCapitalised(Text(204, QStringLiteral("Password"))));
}

void TFrmScheda::fillGrid()
{
    setGridText(Sg2, 1, 1, m_host.cardPath());
    setGridText(Sg2, 2, 1, CardCipherDescription(m_host.cardCipher()));
    setGridText(Sg2, 3, 1, Lab_mas);
    setGridText(Sg2, 4, 1, QString::number(m_counts.Lab_voci));
    setGridText(Sg2, 5, 1, QString::number(m_counts.Lab_pad));
    setGridText(Sg2, 6, 1, QString::number(m_counts.Lab_fil));
    setGridText(Sg2, 7, 1, QString::number(m_counts.Lab_pas));
    setGridText(Sg2, 8, 1,
                m_host.card.Listalfa.isEmpty() ? Text(638, QStringLiteral(" Non attivo nella scheda"))
                                               : spaced(637, QStringLiteral("Attivo nella scheda")));
    setGridText(Sg2, 9, 1, Text(640, QStringLiteral(" Protocollo Orvane Ship su file di testo codificato")));
}

void TFrmScheda::fillChart()
{
    const bool italian = m_host.language.isItalian();
    auto bar = [](const QString& name, int value, QRgb colour) {
        return BarChart::Bar{name, static_cast<double>(value), QColor::fromRgb(colour), QString::number(value)};
    };
    Chart1->setBars({bar(Text(201, QStringLiteral("Voci")), m_counts.Lab_voci, kChartSkyBlue),
                     bar(Text(202, QStringLiteral("Gruppi")), m_counts.Lab_pad, kChartYellow),
                     bar(Text(203, QStringLiteral("Sottogruppi")), m_counts.Lab_fil, kChartRed),
                     bar(Text(204, QStringLiteral("Password")), m_counts.Lab_pas, italian ? kChartCream : kChartLime)});
}

} // namespace tarvonel
