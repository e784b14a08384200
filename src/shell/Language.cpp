/*
 * Lets the user choose among the language packs in the program folder. Lab_lang carries the choice
 * through the window: FormShow loads it from the options, a click in the list changes it, and only
 * the Ok button saves it and has the host apply it. FormShow also begins the modal state, which
 * ends when the window hides or is destroyed. The host does the work outside the window, such as
 * writing options and supplying pictures.
 */
#include "Language.h"

#include "appdata/OptionLines.h"
#include "ui/LanguageMap.h"
#include "ui/WindowParts.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace tarvonel {

namespace {

using P = TextProperty;

// The last number of the two Lw1 rows is the column, 0 for the name and 1 for the state, in the
// order in which ListLanguagePacks fills them.
constexpr WindowText kTexts[] = {
    {nullptr, 447, "Seleziona lingua...", P::WindowTitle, LanguageTextForm::Ellipsis},
    {"Label20", 448, "Selezione della lingua"},
    {"Label21", 449, "Selezionare la lingua in dotazione al programma"},
    {"Lw1", 450, "LINGUA", P::ColumnTitle, LanguageTextForm::AsIs, 0},
    {"Lw1", 451, "IMPOSTAZIONE", P::ColumnTitle, LanguageTextForm::AsIs, 1},
};

// The callbacks keep a reference to the host, so the host must outlive the window.
ModalHost modalHostOf(LanguageWindowHost& host)
{
    return {[&host] { host.beginModalDialog(); }, [&host] { host.endModalDialog(); },
            [&host](int context) { host.showHelp(context); }};
}

} // namespace

TFrmLanguage::TFrmLanguage(LanguageWindowHost& host, QWidget* parent)
    : TDialogBase(host.language(), modalHostOf(host), parent), m_host(host), Lw1(new QTableWidget(0, 2, this)),
      SbOk(makeDialogButton(this, "SbOk", DialogButton::Ok)),
      SbClose(makeDialogButton(this, "SbClose", DialogButton::Close)),
      SbHelp(makeDialogButton(this, "SbHelp", DialogButton::Help))
{
    setObjectName(QStringLiteral("FrmLanguage"));
    Lw1->setObjectName(QStringLiteral("Lw1"));
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));

    Lw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lw1->setSelectionMode(QAbstractItemView::SingleSelection);
    Lw1->setShowGrid(true);
    // Tab leaves the list for the buttons; the arrows move in it.
    Lw1->setTabKeyNavigation(false);
    Lw1->verticalHeader()->hide();
    Lw1->horizontalHeader()->setSectionsClickable(false);

    SbOk->setText(QStringLiteral("&Ok"));

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(Lw1, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    connect(Lw1, &QTableWidget::itemSelectionChanged, this, &TFrmLanguage::Lw1Click);
    connect(SbOk, &QPushButton::clicked, this, &TFrmLanguage::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &TFrmLanguage::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmLanguage::SbHelpClick);

    ApplyTexts();
    resize(sizeHint().expandedTo(QSize(440, 320)));
}

// Covers a window destroyed without having been hidden, which would otherwise leave the modal
// state on. After a normal hide this is a further call of EndModal for the same BeginModal.
TFrmLanguage::~TFrmLanguage()
{
    FormClose();
}

QString TFrmLanguage::LanguageOptionLine(const QString& name)
{
    return optionLineText(Option::LanguagePack, name);
}

void TFrmLanguage::FormShow()
{
    // A repeated show while the modal state is on changes nothing; reloading here would replace a
    // choice the user has made but not yet saved.
    if (ModalBegun())
        return;
    try {
        m_host.writeOptionsFile();
        LoadLanguageOption();
        ApplyTexts();
        // Texts of another language may need more room than the Italian ones.
        resize(size().expandedTo(sizeHint()));
        // The header and the buttons keep the pictures they were made with where the image lists give none.
        if (const QIcon picture = m_host.sharedImage(3, 23); !picture.isNull())
            Image1->setPixmap(picture.pixmap(32, 32));
        const std::pair<QPushButton*, int> glyphs[] = {{SbClose, 98}, {SbOk, 99}, {SbHelp, 117}};
        for (const auto& [button, index] : glyphs) {
            const QIcon glyph = m_host.sharedImage(1, index);
            if (!glyph.isNull())
                button->setIcon(glyph);
        }
        BeginModal();
        ListLanguagePacks();
    } catch (const std::exception&) {
        // The window stays usable with what it could fill; nothing may leave the event loop.
    }
}

void TFrmLanguage::FormHide()
{
    FormClose();
}

void TFrmLanguage::FormClose()
{
    EndModal();
}

// Italian is passed as the fallback value for the option.
void TFrmLanguage::LoadLanguageOption()
{
    Lab_lang = m_host.readOption(optionKey(Option::LanguagePack), LanguageTable::italian());
}

// The titles must be set before the columns are measured. A state title that needs 130 widens its
// column from 110 to 130, and the list's minimum width becomes 300 + 130 plus both frame edges and
// 4 spare pixels.
void TFrmLanguage::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // The columns are 300 and 110 wide, or as wide as their titles; both fit without a scroll bar.
    QHeaderView* header = Lw1->horizontalHeader();
    Lw1->setColumnWidth(0, std::max(300, header->sectionSizeHint(0)));
    Lw1->setColumnWidth(1, std::max(110, header->sectionSizeHint(1)));
    Lw1->setMinimumWidth(Lw1->columnWidth(0) + Lw1->columnWidth(1) + 2 * Lw1->frameWidth() + 4);
}

void TFrmLanguage::ListLanguagePacks()
{
    ListBox1.clear();
    // Italian is put first without looking for a file, so the list has a row even when the folder
    // holds no pack.
    ListBox1.append(LanguageTable::packFileName(LanguageTable::italian()));
    // "*.pkg" matches without regard to case; only names that the options file can hold are listed.
    const QStringList found =
        QDir(m_host.programDir()).entryList({QStringLiteral("*.pkg")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : found) {
        // The ending is checked first, which guarantees the four characters that chopped(4)
        // removes: "Abc.pkg" is tested as "Abc".
        if (cp1252::endsWithWithoutCase(file, u".pkg") && LanguageTable::isSafePackName(file.chopped(4)))
            ListBox1.append(file);
    }

    const LanguageTable& t = m_host.language();
    const QString inactive = t.text(453, QStringLiteral("Inattivo"));
    const QString active = t.text(452, QStringLiteral("Attivo"));
    // Selecting a row below calls Lw1Click, which writes Lab_lang. The copy keeps the value that
    // the rows are compared with fixed while the list is filled.
    const QString chosen = Lab_lang;
    Lw1->clearContents();
    Lw1->setRowCount(0);
    for (const QString& file : ListBox1) {
        const int row = Lw1->rowCount();
        Lw1->insertRow(row);
        const QString caption = file.chopped(4);
        Lw1->setItem(row, 0, new QTableWidgetItem(caption));
        Lw1->setItem(row, 1, new QTableWidgetItem(caption == chosen ? active : inactive));
        // Selected only after both cells exist, because Lw1Click reads the name from the cell in
        // column 0. The comparison is exact, including case; if no caption matches, no row is
        // selected and Lab_lang keeps its value.
        if (caption == chosen)
            Lw1->selectRow(row);
    }
}

// A selected row yields one item for each column, and only the one in column 0 holds the pack
// name. An empty selection, as when the list is cleared, leaves Lab_lang alone.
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
        // Applied only after the save has succeeded, and the status is refreshed last, once the
        // new language is in place. An exception from either step does not hold the window open,
        // as the choice is already stored.
        m_host.applyLanguage();
        RefreshMainStatus();
    } catch (const std::exception&) {
    }
    accept();
}

// A changed Lab_lang is simply not saved; the next FormShow reads the stored option over it.
void TFrmLanguage::SbCloseClick()
{
    reject();
}

void TFrmLanguage::SbHelpClick()
{
    ShowHelp(kHelpContext);
}

} // namespace tarvonel
