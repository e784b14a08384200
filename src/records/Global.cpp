/*
 * Fills a modal window that compares a card's strongest and weakest records in a grid, a score bar
 * and a three-bar chart. The constructor builds the widgets; FormShow then scores the card's
 * record list and keeps the outcome in m_security, on which the later steps depend. The toggle
 * swaps the two password cells between decrypted text and the substitute words saved in Label3 and
 * Label5. Those words go back into the grid when the window hides and again when it is destroyed.
 */
#include "Global.h"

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
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace tarvonel {

namespace {

constexpr int kGridColumns = 4;
constexpr int kGridRows = 4;
constexpr int kMostSecureRow = 1;
constexpr int kLeastSecureRow = 2;
constexpr int kDifferenceRow = 3;

using P = TextProperty;
using F = LanguageTextForm;

// The headings are the grid's column titles; row r of the window is row r - 1 of the grid's table.
constexpr WindowText kTexts[] = {
    {nullptr, 409, "Sicurezza archivio", P::WindowTitle},
    {"Label20", 410, "Sicurezza globale archivio"},
    {"Label21", 411, "Analisi password meno è più sicura"},
    {"Sg2", -1, " V%", P::ColumnTitle, F::AsIs, 3},
    {"Sg2", 414, " Password più sicura", P::Cell, F::LeadingBlank, 0, kMostSecureRow - 1},
    {"Sg2", 413, " Password meno sicura", P::Cell, F::LeadingBlank, 0, kLeastSecureRow - 1},
    {"Sg2", 415, " Differenza dei valori", P::Cell, F::LeadingBlank, 0, kDifferenceRow - 1},
    {"SbVis", 418, "Visualizza / Sostituisce password|Visualizza / sostituisce le password in esame", P::Hint},
};

} // namespace

// The base class is initialised before m_host, so host.language and modalHostOf(host) are read
// while host is still whole. After the move the body has to use m_host.
TFrmGlobal::TFrmGlobal(AnalysisHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmGlobal"));
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    // The picture label is looked up by object name: makeHeader has to create a QLabel called
    // "Image1" under this window, because FormShow sets its pixmap.
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));

    Sg2 = makeAnalysisGrid(this, "Sg2", kGridColumns, kGridRows);
    Label4 = makeLabel(this, "Label4");
    Pb4 = new StrengthBar(this);
    Pb4->setObjectName(QStringLiteral("Pb4"));
    Pb4->setRange(0, 100);
    Pb4->setValue(0);
    Chart1 = new BarChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumHeight(150);

    SbVis = makeButton(this, "SbVis", kShowPicture);
    SbVis->setCheckable(true);
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(Sg2, 0, Qt::AlignLeft);
    auto* score = new QHBoxLayout;
    score->setSpacing(kDialogSpacing);
    score->addWidget(Label4);
    score->addWidget(Pb4, 1);
    content->addLayout(score);
    content->addWidget(Chart1, 1);
    content->addLayout(makeButtonRow({SbClose, SbHelp}, {SbVis}));

    // The toggled signal also fires when code calls setChecked, which is why FormHide and the
    // failure path of SbVisClick block signals around that call.
    connect(SbVis, &QPushButton::toggled, this, &TFrmGlobal::SbVisClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });

    ApplyTexts();
    fitGrid(Sg2);
    fitDialogSize(this, QSize(460, 0));
}

// The grid can still be written here: QWidget deletes its children in its own destructor, which
// runs after this one.
TFrmGlobal::~TFrmGlobal()
{
    ShowSubstitutes();
}

QString TFrmGlobal::Cell(int row, int column) const
{
    return gridText(Sg2, row, column);
}

void TFrmGlobal::FormShow()
{
    ApplyTexts();
    Image1->setPixmap(icons::named("security-medium").pixmap(32, 32));
    BeginModal();
    try {
        ComputeGlobalSecurity();
    } catch (...) {
        // Nothing to show beyond what was filled; the window stays without a message.
    }
    // The grid and window are measured again because the record names and words just filled in may
    // be wider than the headings the constructor fitted.
    fitGrid(Sg2);
    fitDialogSize(this, QSize(460, 0));
}

void TFrmGlobal::FormHide()
{
    // The passwords shown leave the grid with the window.
    const QSignalBlocker block(SbVis);
    // With signals blocked SbVisClick does not run, so the two calls below put the words and the
    // caption back themselves.
    SbVis->setChecked(false);
    ShowSubstitutes();
    ApplyRevealCaption(false);
    EndModal();
}

void TFrmGlobal::ComputeGlobalSecurity()
{
    Chart1->clear();
    m_security = tarvonel::ComputeGlobalSecurity(m_host.card.Lv_pas1, QLocale().decimalPoint());
    // Without a result there are no record indexes to decrypt, so the toggle is disabled and the
    // rows stay unfilled.
    SbVis->setEnabled(m_security.has_value());
    if (!m_security)
        return;
    const GlobalSecurity& g = *m_security;
    const auto& records = m_host.card.Lv_pas1;
    auto fillRow = [&](int row, int record, int score) {
        const TPasswordRecord& r = records[static_cast<std::size_t>(record)];
        setGridText(Sg2, row, 1, r.IDENTIFICATIVO);
        setGridText(Sg2, row, 2, r.PAROLA);
        setGridText(Sg2, row, 3, QString::number(score));
    };
    // Labind1 and Labind are positions in Lv_pas1, of the highest and the lowest score
    // respectively. Swapping them would show the right scores beside the wrong records.
    fillRow(kMostSecureRow, g.Labind1, g.highest);
    fillRow(kLeastSecureRow, g.Labind, g.lowest);
    setGridText(Sg2, kDifferenceRow, 3, QString::number(g.Label1));
    // The substitute words are taken once, here: the toggle puts these back, whatever it showed.
    Label3 = gridText(Sg2, kMostSecureRow, 2);
    Label5 = gridText(Sg2, kLeastSecureRow, 2);

    // The average is already formatted with the locale's decimal point. An average of "62,5" in
    // Italian gives " Sicurezza globale archivio 62,5 %".
    Label4->setText(Label4Caption() + QLatin1Char(' ') + g.average + QStringLiteral(" %"));
    Pb4->setValue(g.position);
    Pb4->setEndColour(BandColour(g.band));

    auto bar = [](long long value, QRgb colour) {
        return BarChart::Bar{QString(), static_cast<double>(value), QColor::fromRgb(colour), QString::number(value)};
    };
    Chart1->setBars({bar(g.highest, kChartSkyBlue), bar(g.lowest, kChartYellow), bar(g.Label1, kChartRed)});
}

void TFrmGlobal::SbVisClick(bool down)
{
    if (!down || !m_security) {
        ShowSubstitutes();
        ApplyRevealCaption(false);
        return;
    }
    try {
        // The record indexes date from the computation in FormShow, so Lv_pas1 must keep its order
        // and size while the window is open.
        const auto& records = m_host.card.Lv_pas1;
        const auto plain = [&](int record) {
            const SecureString password =
                m_host.keys.DecryptWithRecordKey(records[static_cast<std::size_t>(record)].PASSWORD);
            return cp1252::toUnicode(password.view());
        };
        // Both passwords are decrypted before either cell is written. If the second one throws,
        // the first has not reached the grid.
        const QString least = plain(m_security->Labind);
        const QString most = plain(m_security->Labind1);
        setGridText(Sg2, kLeastSecureRow, 2, least);
        setGridText(Sg2, kMostSecureRow, 2, most);
        ApplyRevealCaption(true);
    } catch (...) {
        // A password that does not decrypt shows nothing: the button goes back up.
        const QSignalBlocker block(SbVis);
        SbVis->setChecked(false);
        ShowSubstitutes();
        ApplyRevealCaption(false);
    }
    fitGrid(Sg2);
    fitDialogSize(this, QSize(460, 0));
}

void TFrmGlobal::ShowSubstitutes()
{
    // Before a computation Label3 and Label5 are empty, and writing them would blank the cells.
    if (!m_security)
        return;
    setGridText(Sg2, kMostSecureRow, 2, Label3);
    setGridText(Sg2, kLeastSecureRow, 2, Label5);
}

void TFrmGlobal::ApplyRevealCaption(bool down)
{
    SetCaption(SbVis, down ? Text(417, QStringLiteral("Sostituisci")) : Text(416, QStringLiteral("Visualizza")));
    SbVis->setIcon(icons::small(down ? kReplacePicture : kShowPicture));
}

QString TFrmGlobal::Label4Caption() const
{
    // The leading blank is part of the caption; the colon is added for languages other than
    // Italian only.
    const QString caption = QLatin1Char(' ') + Text(410, QStringLiteral("Sicurezza globale archivio"));
    return m_host.language.isItalian() ? caption : caption + QLatin1Char(':');
}

void TFrmGlobal::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    const QString password = BlankCapitalised(Text(204, QStringLiteral("Password")));
    setGridText(Sg2, 0, 0, password + QStringLiteral(" + % - %"));
    setGridText(Sg2, 0, 1, BlankCapitalised(Text(584, QStringLiteral("Identificativo"))));
    setGridText(Sg2, 0, 2, password);
    // Once a score is computed, Label4 holds caption and percentage together, and resetting it to
    // the bare caption would lose the number.
    if (!m_security)
        Label4->setText(Label4Caption());
    // The toggle keeps one width for both its captions, with room to spare around the longer one.
    int widest = 0;
    for (const QString& caption : {Text(416, QStringLiteral("Visualizza")), Text(417, QStringLiteral("Sostituisci"))}) {
        SetCaption(SbVis, caption);
        widest = std::max(widest, SbVis->sizeHint().width());
    }
    SbVis->setMinimumWidth(widest + 8);
    // Measuring left the longer-lived state wrong: the button now carries the last caption tried,
    // "Sostituisci". Caption and picture are set again from the real toggle state.
    ApplyRevealCaption(SbVis->isChecked());
}

} // namespace tarvonel
