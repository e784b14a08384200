#include "Language.h"

#include "ui/LanguageMap.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace tarvonel {

TFrmLanguage::TFrmLanguage(LanguageWindowHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), Lw1(new QTableWidget(0, 2, this)), SbOk(new QPushButton(this)),
      SbClose(new QPushButton(this)), SbHelp(new QPushButton(this)), Label20(new QLabel(this)),
      Label21(new QLabel(this)), Image1(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmLanguage"));
    Lw1->setObjectName(QStringLiteral("Lw1"));
    SbOk->setObjectName(QStringLiteral("SbOk"));
    SbClose->setObjectName(QStringLiteral("SbClose"));
    SbHelp->setObjectName(QStringLiteral("SbHelp"));
    Label20->setObjectName(QStringLiteral("Label20"));
    Label21->setObjectName(QStringLiteral("Label21"));
    Image1->setObjectName(QStringLiteral("Image1"));

    Label20->setTextFormat(Qt::PlainText);
    Label21->setTextFormat(Qt::PlainText);
    Image1->setFixedSize(32, 32);

    Lw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lw1->setSelectionMode(QAbstractItemView::SingleSelection);
    Lw1->setShowGrid(true);
    Lw1->verticalHeader()->hide();
    Lw1->horizontalHeader()->setSectionsClickable(false);
    Lw1->setColumnWidth(0, 300);
    Lw1->setColumnWidth(1, 110);

    SbOk->setText(QStringLiteral("&Ok"));

    auto* heading = new QVBoxLayout;
    heading->addWidget(Label20);
    heading->addWidget(Label21);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(heading, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SbOk);
    buttons->addWidget(SbClose);
    buttons->addWidget(SbHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Lw1, 1);
    layout->addLayout(buttons);
    resize(440, 320);

    connect(Lw1, &QTableWidget::itemSelectionChanged, this, &TFrmLanguage::Lw1Click);
    connect(SbOk, &QPushButton::clicked, this, &TFrmLanguage::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &TFrmLanguage::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmLanguage::SbHelpClick);

    applyTexts();
}

TFrmLanguage::~TFrmLanguage()
{
    FormClose();
}

QString TFrmLanguage::languageOptionLine(const QString& name)
{
    return QStringLiteral("TarvoLanguagePack = ") + name;
}

// Spontaneous show and hide events come from the window system (minimising the program); only
// the dialog's own opening and closing count.
void TFrmLanguage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_modal)
        FormShow();
}

void TFrmLanguage::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

void TFrmLanguage::FormShow()
{
    try {
        m_host.writeOptionsFile();
        LoadLanguageOption();
        applyTexts();
        Image1->setPixmap(m_host.sharedImage(3, 23).pixmap(32, 32));
        SbClose->setIcon(m_host.sharedImage(1, 98));
        SbOk->setIcon(m_host.sharedImage(1, 99));
        SbHelp->setIcon(m_host.sharedImage(1, 117));
        m_host.beginModalDialog();
        m_modal = true;
        ListLanguagePacks();
    } catch (const std::exception&) {
        // The window stays usable with what it could fill; nothing may leave the event loop.
    }
}

void TFrmLanguage::FormClose()
{
    if (!m_modal)
        return;
    m_modal = false;
    m_host.endModalDialog();
}

void TFrmLanguage::LoadLanguageOption()
{
    Lab_lang = m_host.readOption(QStringLiteral("TarvoLanguagePack"), LanguageTable::italian());
}

void TFrmLanguage::applyTexts()
{
    const LanguageTable& t = m_host.language();
    setWindowTitle(t.text(447, QStringLiteral("Seleziona lingua")) + QStringLiteral("..."));
    setCaption(SbClose, t.text(231, QStringLiteral("&Chiudi")));
    setCaption(SbHelp, t.text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, t.text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbOk,
            t.text(234, QStringLiteral("Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra")));
    setHint(SbHelp,
            t.text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
    setCaption(Label20, t.text(448, QStringLiteral("Selezione della lingua")));
    setCaption(Label21, t.text(449, QStringLiteral("Selezionare la lingua in dotazione al programma")));
    Lw1->setHorizontalHeaderLabels(
        {t.text(450, QStringLiteral("LINGUA")), t.text(451, QStringLiteral("IMPOSTAZIONE"))});
}

void TFrmLanguage::ListLanguagePacks()
{
    ListBox1.clear();
    ListBox1.append(LanguageTable::packFileName(LanguageTable::italian()));
    // "*.pkg" matches without regard to case; only names that the options file can hold are listed.
    const QStringList found =
        QDir(m_host.programDir()).entryList({QStringLiteral("*.pkg")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : found) {
        if (file.endsWith(QStringLiteral(".pkg"), Qt::CaseInsensitive) &&
            LanguageTable::isSafePackName(file.chopped(4)))
            ListBox1.append(file);
    }

    const LanguageTable& t = m_host.language();
    const QString inactive = t.text(453, QStringLiteral("Inattivo"));
    const QString active = t.text(452, QStringLiteral("Attivo"));
    const QString chosen = Lab_lang;
    Lw1->clearContents();
    Lw1->setRowCount(0);
    for (const QString& file : ListBox1) {
        const int row = Lw1->rowCount();
        Lw1->insertRow(row);
        const QString caption = file.chopped(4);
        Lw1->setItem(row, 0, new QTableWidgetItem(caption));
        Lw1->setItem(row, 1, new QTableWidgetItem(caption == chosen ? active : inactive));
        if (caption == chosen)
            Lw1->selectRow(row);
    }
}

void TFrmLanguage::Lw1Click()
{
    const QList<QTableWidgetItem*> selected = Lw1->selectedItems();
    for (QTableWidgetItem* item : selected) {
        if (item->column() == 0) {
            Lab_lang = item->text();
            return;
        }
    }
}

bool TFrmLanguage::SaveLanguageOption()
{
    return m_host.saveLanguageOption(Lab_lang);
}

void TFrmLanguage::RefreshMainStatus()
{
    m_host.refreshMainStatus();
}

void TFrmLanguage::SbOkClick()
{
    try {
        // A failed save keeps the window open: the language on disk and on screen stay as they were.
        if (!SaveLanguageOption())
            return;
        m_host.applyLanguage();
        RefreshMainStatus();
    } catch (const std::exception&) {
    }
    accept();
}

void TFrmLanguage::SbCloseClick()
{
    reject();
}

void TFrmLanguage::SbHelpClick()
{
    m_host.showHelp(kHelpContext);
}

} // namespace tarvonel
