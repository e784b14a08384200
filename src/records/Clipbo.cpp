#include "Clipbo.h"

#include "ClipboardCopy.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/LanguageTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

class GradientBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0.0, QColor(255, 255, 255));
        gradient.setColorAt(1.0, QColor(188, 210, 238));
        painter.fillRect(rect(), gradient);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
};

} // namespace

QString TFrmClipbo::secretPlaceholder()
{
    return QString(8, QChar(0x2022));
}

TFrmClipbo::TFrmClipbo(const LanguageTable& language, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent), m_language(language), m_showHelp(std::move(showHelp)), m_clipboard(QGuiApplication::clipboard()),
      Header(new GradientBand(this)), Image1(new QLabel(Header)), Label1(new QLabel(Header)),
      Label2(new QLabel(Header)), ClipboardViewer1(new QStackedWidget(this)),
      m_text(new QPlainTextEdit(ClipboardViewer1)), m_image(new QLabel(ClipboardViewer1)),
      SbClose(new QPushButton(this)), SbHelp(new QPushButton(this))
{
    setObjectName(QStringLiteral("FrmClipbo"));
    Header->setObjectName(QStringLiteral("Header"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    ClipboardViewer1->setObjectName(QStringLiteral("ClipboardViewer1"));
    SbClose->setObjectName(QStringLiteral("SbClose"));
    SbHelp->setObjectName(QStringLiteral("SbHelp"));

    Label1->setTextFormat(Qt::PlainText);
    Label2->setTextFormat(Qt::PlainText);
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    Label1->setFont(title);
    Image1->setFixedSize(32, 32);
    Header->setFixedHeight(56);

    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setBackgroundRole(QPalette::Base);
    m_image->setAutoFillBackground(true);
    ClipboardViewer1->addWidget(m_text);
    ClipboardViewer1->addWidget(m_image);

    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    headings->addStretch(1);
    headings->addWidget(Label1);
    headings->addWidget(Label2);
    headings->addStretch(1);
    auto* band = new QHBoxLayout(Header);
    band->setContentsMargins(10, 4, 10, 4);
    band->addWidget(Image1);
    band->addSpacing(8);
    band->addLayout(headings, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SbClose);
    buttons->addWidget(SbHelp);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(ClipboardViewer1, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Header);
    layout->addLayout(body, 1);
    setFixedSize(420, 320);

    connect(SbClose, &QPushButton::clicked, this, &TFrmClipbo::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmClipbo::SbHelpClick);
    connect(m_clipboard, &QClipboard::dataChanged, this, &TFrmClipbo::showClipboard);

    applyTexts();
    showClipboard();
}

TFrmClipbo::~TFrmClipbo()
{
    m_text->clear();
}

void TFrmClipbo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmClipbo::FormShow()
{
    applyTexts();
    Image1->setPixmap(icons::named("edit-paste").pixmap(32, 32));
    SbClose->setIcon(icons::small(icons::kClosePicture));
    SbHelp->setIcon(icons::small(icons::kHelpPicture));
    showClipboard();
}

void TFrmClipbo::applyTexts()
{
    const LanguageTable& t = m_language;
    setWindowTitle(t.text(375, QStringLiteral("Vedi clipboard")));
    setCaption(Label1, t.text(376, QStringLiteral("Clipboard di Windows")));
    setCaption(Label2, t.text(377, QStringLiteral("Controlla la presenza di valori in memoria")));
    setCaption(SbClose, t.text(231, QStringLiteral("&Chiudi")));
    setCaption(SbHelp, t.text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, t.text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbHelp,
            t.text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
}

void TFrmClipbo::showClipboard()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    m_text->clear();
    m_image->clear();
    ClipboardViewer1->setCurrentWidget(m_text);
    if (!data)
        return;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            const QSize room = ClipboardViewer1->size();
            QPixmap picture = QPixmap::fromImage(image);
            if (picture.width() > room.width() || picture.height() > room.height())
                picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_image->setPixmap(picture);
            ClipboardViewer1->setCurrentWidget(m_image);
            return;
        }
    }
    if (!data->hasText())
        return;
    if (IsMarkedSecret(data)) {
        if (!data->text().isEmpty())
            m_text->setPlainText(secretPlaceholder());
        return;
    }
    m_text->setPlainText(data->text());
}

QString TFrmClipbo::shownText() const
{
    return ClipboardViewer1->currentWidget() == m_text ? m_text->toPlainText() : QString();
}

bool TFrmClipbo::showsImage() const
{
    return ClipboardViewer1->currentWidget() == m_image;
}

void TFrmClipbo::SbCloseClick()
{
    close();
}

void TFrmClipbo::SbHelpClick()
{
    if (m_showHelp)
        m_showHelp(kHelpContext);
}

} // namespace tarvonel
