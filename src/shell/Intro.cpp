/*
 * Draws the splash window and takes it through its short life. startIntro creates it, ShowSplash
 * puts it on screen, and the timer then leads to Timer1Timer, which closes it. An accepted close
 * first runs closeEvent, which enables the main window, then hideEvent, which starts the main
 * timers, and finally Qt deletes the object. The clipboard is emptied at construction, at the
 * timer, on close, on hide and whenever the mouse moves over the picture.
 */
#include "Intro.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvonel {

namespace intro {

// The range starts at kFirstYear: 2010 gives "2004-2010", and 2004 itself gives "2004-2004".
QString copyrightLine(int year)
{
    return QStringLiteral("Copyright \u00A9 %1-%2 Tarvonel").arg(kFirstYear).arg(year);
}

QString algorithmsLine(int year)
{
    return QStringLiteral("Tarvonel Vandrel Algorithm e Tarvonel Nivlo Algorithm \u00A9 %1-%2")
        .arg(kFirstYear)
        .arg(year);
}

QStringList credits()
{
    return {
        QStringLiteral("Cifratura: Rijndael, Twofish e Blowfish con Crypto++"),
        QStringLiteral("Interfaccia grafica, rete e stampa: Qt"),
        QStringLiteral("Compressione: zlib e bzip2"),
        QStringLiteral("Icone: tema del desktop freedesktop.org"),
    };
}

} // namespace intro

namespace {

// The splash picture: a padlock over a dark gradient.
QPixmap splashPicture(const QSize& size, qreal ratio)
{
    // The pixmap is allocated in device pixels but painted in logical units: at ratio 2, a 460 x
    // 170 picture has 920 x 340 pixels while the coordinates below stay the same. The ratio must
    // be set before the painter is opened.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, QColor(0x12, 0x2b, 0x4a));
    background.setColorAt(1, QColor(0x1f, 0x6f, 0x7a));
    p.fillRect(QRect(QPoint(0, 0), size), background);

    // Faint rings behind the lock.
    const QPointF centre(size.width() / 2.0, size.height() / 2.0 + 6);
    p.setPen(QPen(QColor(255, 255, 255, 28), 2));
    // Radii run 40, 66, 92 and so on up to below the width; at 460 that makes 17 rings, the last
    // with radius 456. The parts outside the picture are clipped.
    for (int r = 40; r < size.width(); r += 26)
        p.drawEllipse(centre, r, r);

    const qreal bodyWidth = 74, bodyHeight = 58;
    // For the 460 x 170 picture the centre is (230, 91), so the body spans x 193 to 267 and y 72
    // to 130.
    const QRectF body(centre.x() - bodyWidth / 2, centre.y() - bodyHeight / 2 + 10, bodyWidth, bodyHeight);
    p.setPen(QPen(QColor(0xf2, 0xf5, 0xf8), 11, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(body.center().x() - 24, body.top() - 34, 48, 62);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this is the upper half of the ellipse. The two lines carry its ends down to the body, which
    // is painted afterwards and covers the round caps.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xf5, 0xf8));
    p.drawRoundedRect(body, 10, 10);
    p.setBrush(QColor(0x12, 0x2b, 0x4a));
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - 6), 8, 8);
    // The slot starts 4 above the body's centre while the circle reaches 2 below it, so the two
    // overlap and read as one keyhole.
    QPainterPath slot;
    slot.addRoundedRect(QRectF(body.center().x() - 3.5, body.center().y() - 4, 7, 20), 3, 3);
    p.drawPath(slot);
    return pixmap;
}

constexpr QSize kPictureSize(460, 170);
constexpr int kTextMargin = 14;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps Qt from guessing at markup in the given string.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TFrmIntro::TFrmIntro(IntroCallbacks callbacks, std::function<QDate()> today, std::chrono::milliseconds duration,
                     QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_callbacks(std::move(callbacks)),
      m_today(today ? std::move(today) : [] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("FrmIntro"));
    // The object deletes itself after an accepted close, so it has to be created with new, and the
    // pointer startIntro returns must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xfb, 0xfc, 0xfd));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(4);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(splashPicture(kPictureSize, devicePixelRatioF()));
    // Without tracking, Qt sends move events only while a button is held, and the event filter
    // would miss plain movement.
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
    layout->addSpacing(8);
    // The texts keep a margin from the window's edges.
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    texts->setSpacing(4);
    layout->addLayout(texts);

    QLabel* title = makeLabel(this, "Label1", QString::fromLatin1(intro::kTitle));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    texts->addWidget(title);
    QLabel* edition = makeLabel(this, "Label2", QString::fromLatin1(intro::kEdition));
    QFont italic = edition->font();
    italic.setItalic(true);
    edition->setFont(italic);
    texts->addWidget(edition);
    texts->addSpacing(8);

    QLabel* credits = makeLabel(this, "Label3", intro::credits().join(QLatin1Char('\n')));
    credits->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(credits);
    texts->addSpacing(8);

    // The two year lines stay empty until showEvent, which asks for the date.
    m_copyright = makeLabel(this, "Label4", QString());
    m_algorithms = makeLabel(this, "Label5", QString());
    QFont small = m_copyright->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_copyright->setFont(small);
    m_algorithms->setFont(small);
    texts->addWidget(m_copyright);
    texts->addWidget(m_algorithms);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(duration);
    connect(m_timer, &QTimer::timeout, this, &TFrmIntro::Timer1Timer);

    ClearClipboard();
}

TFrmIntro::~TFrmIntro() = default;

void TFrmIntro::ShowSplash()
{
    // Changing the flags of a shown window hides it, which would end the splash.
    if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Paints at once instead of waiting for the event loop. The show event has already filled in
    // the year lines by then.
    repaint();
}

// The picture spans the window: as wide as its design width, or as the widest text with its margins.
void TFrmIntro::FitPicture()
{
    int width = kPictureSize.width();
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (label != m_picture)
            width = std::max(width, label->sizeHint().width() + 2 * kTextMargin);
    }
    if (m_picture->pixmap().deviceIndependentSize().toSize().width() != width)
        m_picture->setPixmap(splashPicture(QSize(width, kPictureSize.height()), devicePixelRatioF()));
    adjustSize();
}

bool TFrmIntro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseMove)
        ClearClipboard();
    return QWidget::eventFilter(watched, event);
}

void TFrmIntro::showEvent(QShowEvent* event)
{
    const int year = m_today().year();
    m_copyright->setText(intro::copyrightLine(year));
    m_algorithms->setText(intro::algorithmsLine(year));
    FitPicture();
    QWidget::showEvent(event);
}

// Deletion after close() is deferred to the event loop, so the object is still valid when this
// slot returns.
void TFrmIntro::Timer1Timer()
{
    if (m_callbacks.playOpenSound)
        m_callbacks.playOpenSound();
    ClearClipboard();
    close();
}

void TFrmIntro::closeEvent(QCloseEvent* event)
{
    ClearClipboard();
    if (!m_closed) {
        // Set before the callback runs, so a second close, even one made from inside the callback,
        // does not enable the main window twice.
        m_closed = true;
        if (m_callbacks.enableMainWindow)
            m_callbacks.enableMainWindow();
    }
    event->accept();
}

// A hide() without a close also starts the main timers, but only closeEvent enables the main
// window. The flag keeps the timers from being started again at a later hide.
void TFrmIntro::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window system hiding a window is no end of the splash.
    if (event->spontaneous())
        return;
    ClearClipboard();
    if (!m_hidden) {
        m_hidden = true;
        if (m_callbacks.startMainTimers)
            m_callbacks.startMainTimers();
    }
}

void TFrmIntro::ClearClipboard()
{
    // A given callback replaces the direct clearing below entirely, so it has to deal with the
    // mouse selection too.
    if (m_callbacks.clearClipboard) {
        m_callbacks.clearClipboard();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

// The list must come without the program's own name; with it the list would never be empty and no
// splash would show.
bool shouldShowSplash(const QStringList& arguments)
{
    return arguments.isEmpty();
}

TFrmIntro* startIntro(const QStringList& arguments, IntroCallbacks callbacks, std::function<QDate()> today,
                      std::chrono::milliseconds duration)
{
    if (!shouldShowSplash(arguments))
        return nullptr;
    auto* splash = new TFrmIntro(std::move(callbacks), std::move(today), duration);
    splash->ShowSplash();
    // Started after the splash is on screen, so the duration counts from the moment it is visible.
    splash->Timer1()->start();
    return splash;
}

} // namespace tarvonel
