/*
 * Mirrors the system clipboard in a window with two stacked pages, one for text and one for a
 * picture. ShowClipboard does the work: it empties both pages, then fills the one that suits the
 * present content. It runs at construction, on FormShow and whenever the clipboard reports a
 * change, so the pages follow the clipboard without polling. ShownText and ShowsImage read their
 * answer from the current page.
 */
#include "Clipbo.h"

#include "ClipboardCopy.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/WindowParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

using P = TextProperty;

constexpr WindowText kTexts[] = {
    {nullptr, 375, "Vedi clipboard", P::WindowTitle},
    {"Label1", 376, "Clipboard di Windows"},
    {"Label2", 377, "Controlla la presenza di valori in memoria"},
};

} // namespace

// The length is fixed, so the dots do not tell how long the secret is.
QString TFrmClipbo::SecretPlaceholder()
{
    return QString(8, QChar(0x2022));
}

// The clipboard object belongs to the application; the viewer only refers to it and must not
// delete it.
TFrmClipbo::TFrmClipbo(const LanguageTable& language, std::function<void(int)> showHelp, QWidget* parent)
    : TDialogBase(language, ModalHost{.showHelp = std::move(showHelp)}, parent),
      m_clipboard(QGuiApplication::clipboard())
{
    setObjectName(QStringLiteral("FrmClipbo"));
    QHBoxLayout* header = makeHeader(this, "Label1", "Label2", Label1, Label2);
    Header = findChild<QWidget*>(QStringLiteral("Header"));
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));

    ClipboardViewer1 = new QStackedWidget(this);
    ClipboardViewer1->setObjectName(QStringLiteral("ClipboardViewer1"));
    m_text = new QPlainTextEdit(ClipboardViewer1);
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    // This must follow setReadOnly, which sets interaction flags of its own and would make the
    // text selectable with the mouse again.
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_image = new QLabel(ClipboardViewer1);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setBackgroundRole(QPalette::Base);
    // Without automatic filling the background role set above would have no effect.
    m_image->setAutoFillBackground(true);
    ClipboardViewer1->addWidget(m_text);
    ClipboardViewer1->addWidget(m_image);

    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(ClipboardViewer1, 1);
    content->addLayout(makeButtonRow({SbClose, SbHelp}));

    connect(SbClose, &QPushButton::clicked, this, &TFrmClipbo::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmClipbo::SbHelpClick);
    connect(m_clipboard, &QClipboard::dataChanged, this, &TFrmClipbo::ShowClipboard);

    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
    ShowClipboard();
}

TFrmClipbo::~TFrmClipbo()
{
    m_text->clear();
}

void TFrmClipbo::FormShow()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
    Image1->setPixmap(icons::named("edit-paste").pixmap(32, 32));
    // Runs after the window is fitted, because a large picture is scaled to the current size of
    // the stack.
    ShowClipboard();
}

void TFrmClipbo::ShowClipboard()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    // Both pages are emptied before any return below, so old content cannot remain when the
    // clipboard is empty or holds an unsupported format.
    m_text->clear();
    m_image->clear();
    ClipboardViewer1->setCurrentWidget(m_text);
    if (!data)
        return;
    // A picture takes precedence over text offered with it; one that cannot be read as an image
    // falls through to the text.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            const QSize room = ClipboardViewer1->size();
            QPixmap picture = QPixmap::fromImage(image);
            // Pictures are only shrunk, never enlarged: 800 by 400 in a room of 400 by 300 becomes
            // 400 by 200.
            if (picture.width() > room.width() || picture.height() > room.height())
                picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_image->setPixmap(picture);
            ClipboardViewer1->setCurrentWidget(m_image);
            return;
        }
    }
    if (!data->hasText())
        return;
    // This test must come before the plain display at the end, which shows the text in clear. An
    // empty secret gets no dots.
    if (isMarkedSecret(data)) {
        if (!data->text().isEmpty())
            m_text->setPlainText(SecretPlaceholder());
        return;
    }
    m_text->setPlainText(data->text());
}

QString TFrmClipbo::ShownText() const
{
    return ClipboardViewer1->currentWidget() == m_text ? m_text->toPlainText() : QString();
}

bool TFrmClipbo::ShowsImage() const
{
    return ClipboardViewer1->currentWidget() == m_image;
}

void TFrmClipbo::SbCloseClick()
{
    close();
}

void TFrmClipbo::SbHelpClick()
{
    ShowHelp(kHelpContext);
}

} // namespace tarvonel
