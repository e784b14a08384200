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
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>

namespace tarvonel {

namespace {

constexpr int kGridColumns = 4;
constexpr int kGridRows = 11;
constexpr int kDictionaryRow = 10;

// A real number as the chart's value text: two decimals, the user's decimal separator, no group
// separator.
QString realText(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

TFrmAnalizza::TFrmAnalizza(AnalysisHost host, QWidget* parent) : QDialog(parent), m_host(std::move(host))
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
    connect(SbHelp, &QPushButton::clicked, this, [this] { m_host.showHelp(kHelpContext); });

    applyTexts();
    fitGrid(Sg2);
    fitDialogSize(this, QSize());
}

TFrmAnalizza::~TFrmAnalizza()
{
    Lab_pas->clear();
}

QString TFrmAnalizza::cell(int row, int column) const
{
    return gridText(Sg2, row, column);
}

QString TFrmAnalizza::text(int index, const QString& italian) const
{
    return m_host.language.text(index, italian);
}

void TFrmAnalizza::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmAnalizza::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TFrmAnalizza::FormShow()
{
    if (!m_modal) {
        m_modal = true;
        m_host.beginModalDialog();
    }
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
        applyTexts();
        if (record)
            showRecord(*record);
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
    if (m_modal) {
        m_modal = false;
        m_host.endModalDialog();
    }
}

void TFrmAnalizza::showRecord(const TPasswordRecord& record)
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
    m_analysis = tarvonel::AnalysePassword(password.view());
    const PasswordAnalysis& a = m_analysis;

    Pb4->setValue(std::clamp(Lab_per, 0, 100));
    Pb4->setCaption(Lab_val);
    Pb4->setEndColour(BandColour(AnalysisBandOfScore(Lab_per)));
    Lab_pas->setText(AnalysisCaption(shown, a));

    const int rows[5][3] = {
        {a.Lab_num, a.Lab_let, a.Lab_cod},
        {a.Lab_num1, a.Lab_let1, a.Lab_cod1},
        {a.Lab_num - a.Lab_num1, a.Lab_let - a.Lab_let1, a.Lab_cod - a.Lab_cod1},
        {a.Seq_num, a.Seq_let, a.Seq_cod},
        {a.Tast_num, a.Tast_let, a.Tast_cod},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            setGridText(Sg2, r + 1, c + 1, QString::number(rows[r][c]));
    setGridText(Sg2, 6, 1, QString::number(Lab_len));
    setGridText(Sg2, 7, 1, Lab_val1);
    setGridText(Sg2, 8, 1, Lab_val);
    setGridText(Sg2, 9, 1, Lab_ac);
}

void TFrmAnalizza::applyTexts()
{
    auto spaced = [this](int index, const QString& italianText) { return QLatin1Char(' ') + text(index, italianText); };
    auto colon = [&](int index, const QString& italianText) { return spaced(index, italianText) + QLatin1Char(':'); };
    setWindowTitle(text(316, QStringLiteral("Analisi password")));
    setCaption(Label20, text(316, QStringLiteral("Caratteristiche password")));
    setCaption(Label21, text(317, QStringLiteral("Sicurezza password")));
    setCaption(Label1, text(319, QStringLiteral("Password in cifre:")));

    setGridText(Sg2, 0, 0, spaced(316, QStringLiteral("Analisi password")));
    setGridText(Sg2, 0, 1, colon(273, QStringLiteral("Numeri")));
    setGridText(Sg2, 0, 2, text(181, QStringLiteral(" Lettere:")));
    setGridText(Sg2, 0, 3, colon(670, QStringLiteral("Valori speciali")));
    setGridText(Sg2, 1, 0, BlankCapitalised(text(204, QStringLiteral("Password"))) + QLatin1Char(':'));
    setGridText(Sg2, 2, 0, colon(671, QStringLiteral("Valutazione")));
    setGridText(Sg2, 3, 0, colon(386, QStringLiteral("Doppi")));
    setGridText(Sg2, 4, 0, colon(388, QStringLiteral("Sequenze")));
    setGridText(Sg2, 5, 0, colon(389, QStringLiteral("Sequenze tasti")));
    setGridText(Sg2, 6, 0, spaced(320, QStringLiteral("Lunghezza caratteri:")));
    setGridText(Sg2, 7, 0, colon(322, QStringLiteral("Valutazione carattere singolo")));
    setGridText(Sg2, 8, 0, colon(321, QStringLiteral("Valutazione globale")));
    setGridText(Sg2, 9, 0, spaced(303, QStringLiteral("Acquisizione mnemonica:")));
    setGridText(Sg2, kDictionaryRow, 0, spaced(325, QStringLiteral("Analisi dizionario:")));

    setCaption(SbClose, text(231, QStringLiteral("&Chiudi")));
    setCaption(SbHelp, text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbHelp,
            text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
}

} // namespace tarvonel
