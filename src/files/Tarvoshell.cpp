/*
 * Shows a folder tree and passes the folder picked to the caller through callbacks. The Ok button,
 * a double click and Return or Enter in the tree all lead to SbOkClick, which reads the tree's
 * current index and then hands over, refuses or just closes. The caller sets Lab_form and the
 * handlers before showing, and ShowSelection keeps the subtitle in step with the tree.
 */
#include "Tarvoshell.h"

#include "FolderScan.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/WindowParts.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace tarvonel {

namespace {

constexpr WindowText kTexts[] = {
    {"SbOk", -1, "&Ok"},
};

} // namespace

TFrmShell::TFrmShell(QString programDir, const LanguageTable& language, QWidget* parent)
    : TDialogBase(language, ModalHost{}, parent), m_programDir(std::move(programDir))
{
    setObjectName(QStringLiteral("FrmShell"));
    setWindowTitle(QStringLiteral("Tarvonel Windows Shell"));
    QHBoxLayout* header = makeHeader(this, "Lab_sel", "Label2", Lab_sel, Label2);
    if (auto* image = findChild<QLabel*>(QStringLiteral("Image1")))
        image->setPixmap(icons::named("folder-open").pixmap(32, 32));
    Lab_sel->setText(QStringLiteral("Selezionare la cartella da cifrare:"));

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(m_model);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setSortingEnabled(true);
    ShellTreeView1->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 1; column < m_model->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setContextMenuPolicy(Qt::NoContextMenu);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Return and Enter pressed in the tree reach eventFilter before the tree handles them itself.
    ShellTreeView1->installEventFilter(this);

    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(ShellTreeView1, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose}));

    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbOk, &QPushButton::clicked, this, &TFrmShell::SbOkClick);
    connect(ShellTreeView1, &QTreeView::doubleClicked, this, &TFrmShell::SbOkClick);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrmShell::ShowSelection);
    // The model fills and sorts its folders later on a thread of its own; the selected one stays in sight.
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            [this] { ShellTreeView1->scrollTo(ShellTreeView1->currentIndex()); });

    SelectFolder(QDir::homePath());
    ApplyTexts();
}

void TFrmShell::SetPrompt(const QString& text)
{
    Lab_sel->setText(text);
    fitDialogSize(this, QSize(kWidth, kHeight));
}

QString TFrmShell::SelectedFolder() const
{
    const QModelIndex current = ShellTreeView1->currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

void TFrmShell::SelectFolder(const QString& folder)
{
    const QModelIndex index = m_model->index(folder);
    ShellTreeView1->setCurrentIndex(index);
    // The parents are expanded up to the top so that the row can be scrolled to. An invalid index,
    // from a folder the model cannot find, has no parents and leaves nothing selected.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ShellTreeView1->expand(up);
    ShellTreeView1->scrollTo(index);
    // Selecting the index that is already current emits no currentChanged, so the subtitle is
    // refreshed directly.
    ShowSelection();
}

void TFrmShell::ShowSelection()
{
    const QString folder = QDir::toNativeSeparators(SelectedFolder());
    // Before the layout has run the label can be narrow, so at least 339 - 80 = 259 pixels are
    // counted; a label 400 wide gives 400.
    const int room = qMax(Label2->width(), kWidth - 80);
    Label2->setText(Label2->fontMetrics().elidedText(folder, Qt::ElideMiddle, room));
    Label2->setToolTip(folder);
}

void TFrmShell::FormShow()
{
    ApplyTexts();
    SelectFolder(QDir::homePath());
}

void TFrmShell::ApplyTexts()
{
    ApplyStandardButtonTexts();
    ApplyTextTable(kTexts);
    fitDialogSize(this, QSize(kWidth, kHeight));
}

bool TFrmShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ShellTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SbOkClick();
            return true;
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

void TFrmShell::SbOkClick()
{
    if (m_clearListTools)
        m_clearListTools();
    const QString folder = SelectedFolder();
    // Cleared before the checks, so a refusal or an early close cannot leave the previous choice
    // standing.
    m_chosen.clear();
    if (folder.isEmpty() || (Lab_form != QLatin1String("a") && Lab_form != QLatin1String("b"))) {
        close();
        return;
    }
    if (isRefusedFolder(folder, m_programDir))
        return;
    // Stored before the handler runs, so ChosenFolder already answers with this folder during the
    // call; the picker closes after the handler returns.
    m_chosen = folder;
    if (m_onFolder)
        m_onFolder(folder);
    accept();
}

} // namespace tarvonel
