/*
 * Builds the recurring pieces of the program's windows: labels, buttons, a heading band, button
 * rows, dialog layouts and file dialogs. A dialog is put together in order: makeHeader returns a
 * layout, makeDialogLayout places it at the top and returns the content layout, and fitDialogSize
 * comes last, once the texts are in. Widgets get an object name and a parent, and Qt's parent
 * ownership frees them. The functions share no state beyond the spacing constants.
 */
#include "WindowParts.h"

#include "Icons.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace tarvonel {

namespace {

// The heading band: the base colour of the palette, a line of the mid colour at its foot.
class HeaderBand : public QWidget
{
public:
    // The auto fill paints the base colour before paintEvent runs, which is why paintEvent draws
    // nothing but the line.
    explicit HeaderBand(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Header"));
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
};

} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // With Qt's default format a text that looks like HTML would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, int icon)
{
    return makeButton(parent, name, icons::small(icon));
}

QPushButton* makeButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    // Inside a QDialog a push button is auto-default from the start and would react to Enter.
    button->setAutoDefault(false);
    return button;
}

QPushButton* makeDialogButton(QWidget* parent, const char* name, DialogButton kind)
{
    switch (kind) {
    case DialogButton::Ok:
        return makeButton(parent, name, icons::kOkPicture);
    case DialogButton::Close:
        return makeButton(parent, name, icons::kClosePicture);
    case DialogButton::Help: {
        QPushButton* help = makeButton(parent, name, icons::kHelpPicture);
        // F1 anywhere in the window asks for the same help as the button, through the button's own
        // handler; a disabled or hidden button gives none.
        auto* key = new QShortcut(QKeySequence(Qt::Key_F1), parent);
        // Naming help as the context object ends the connection when the button is destroyed, so
        // the lambda never runs with a dangling pointer.
        QObject::connect(key, &QShortcut::activated, help, [help] {
            // click() already ignores a disabled button but would still work on a hidden one,
            // hence this test.
            if (help->isVisible())
                help->click();
        });
        return help;
    }
    }
    return makeButton(parent, name, icons::kOkPicture);
}

// Hands back the two labels through title and subtitle, so that the caller can set their texts,
// which start out empty.
QHBoxLayout* makeHeader(QWidget* parent, const char* titleName, const char* subtitleName, QLabel*& title,
                        QLabel*& subtitle)
{
    auto* band = new HeaderBand(parent);
    QLabel* picture = makeLabel(band, "Image1");
    picture->setPixmap(icons::large(30).pixmap(32, 32));
    // A picture of 32 pixels in a label of 36 keeps 2 pixels clear on each side.
    picture->setFixedSize(36, 36);
    picture->setAlignment(Qt::AlignCenter);
    title = makeLabel(band, titleName);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    subtitle = makeLabel(band, subtitleName);
    subtitle->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // The stretches above and below keep both lines centred against the picture when the band is
    // taller than they need.
    text->addStretch(1);
    text->addWidget(title);
    text->addWidget(subtitle);
    text->addStretch(1);
    auto* inside = new QHBoxLayout(band);
    // One pixel more at the bottom than at the top: the lowest pixel row holds the band's line,
    // which leaves 6 clear on both sides.
    inside->setContentsMargins(kDialogMargin, 6, kDialogMargin, 7);
    inside->setSpacing(kDialogSpacing);
    inside->addWidget(picture, 0, Qt::AlignVCenter);
    inside->addLayout(text, 1);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(band);
    return header;
}

QHBoxLayout* makeButtonRow(std::initializer_list<QWidget*> trailing, std::initializer_list<QWidget*> leading)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, kDialogSpacing / 2, 0, 0);
    row->setSpacing(6);
    for (QWidget* button : leading)
        row->addWidget(button);
    // The stretch is there even without leading buttons and pushes the trailing ones to the right
    // edge.
    row->addStretch(1);
    for (QWidget* button : trailing)
        row->addWidget(button);
    return row;
}

QBoxLayout* makeDialogLayout(QWidget* dialog, QHBoxLayout* header)
{
    auto* outer = new QVBoxLayout(dialog);
    // The outer layout has no margins so that the band reaches the window's edges; the content
    // layout brings its own.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(header);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    content->setSpacing(kDialogSpacing);
    // The stretch factor gives spare height to the content, not to the header.
    outer->addLayout(content, 1);
    return content;
}

void fitDialogSize(QWidget* dialog, QSize least)
{
    QLayout* layout = dialog->layout();
    if (!layout) {
        dialog->setFixedSize(least);
        return;
    }
    // Drops cached hints, so that the measurements below reflect the texts just set.
    layout->invalidate();
    layout->activate();
    // The width is settled first because the height depends on it. With least at 400 by 200, a
    // hint 450 wide and 230 needed at that width, the dialog becomes 450 by 230.
    const int width = std::max(least.width(), layout->totalSizeHint().width());
    // Wrapped texts need more height as their room gets narrower.
    const int need =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    dialog->setFixedSize(width, std::max({least.height(), need, layout->totalMinimumSize().height()}));
}

void prepareFileDialog(QFileDialog& dialog)
{
    // Set before the other properties: the child widgets looked up below belong to Qt's own
    // dialog, and Qt wants this option ahead of further changes.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Room for the places at the left and for the name, size, type and date columns side by side.
    dialog.resize(800, 500);
    // The child names are internal to Qt. If a lookup finds nothing, the dialog simply keeps its
    // default proportions.
    if (auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        split->setSizes({160, 620});
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->resizeSection(0, 300);
}

QToolButton* makeBarButton(QWidget* parent, const char* name, const char* theme)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::named(theme));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

QStringList chooseExistingFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString chooseExistingFolder(QWidget* parent, const QString& title, const QString& folder)
{
    QFileDialog dialog(parent, title, folder);
    prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The second test guards constFirst(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tarvonel
