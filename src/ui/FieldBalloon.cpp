#include "FieldBalloon.h"

#include "LanguageMap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace tarvonel {

namespace {

// The room between a field and its balloon.
constexpr int kGap = 2;

QPointer<TFieldBalloon>& shownBalloon()
{
    static QPointer<TFieldBalloon> balloon;
    return balloon;
}

QLabel* balloonLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label->setText(lines);
    label->setForegroundRole(QPalette::ToolTipText);
    return label;
}

// A widget that only holds others: its children count, not its own rectangle.
bool holdsOthers(const QWidget* widget)
{
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
           qobject_cast<const QStackedWidget*>(widget) || qobject_cast<const QScrollArea*>(widget) ||
           qobject_cast<const QToolBar*>(widget) || qobject_cast<const QSplitter*>(widget);
}

// A control the user clicks or types into; a button takes clicks without the focus.
bool takesInput(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
        qobject_cast<const QTabBar*>(widget))
        return true;
    return !holdsOthers(widget) && widget->focusPolicy() != Qt::NoFocus;
}

bool hasShownChildren(const QWidget* widget)
{
    for (const QObject* child : widget->children()) {
        auto* w = qobject_cast<const QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible())
            return true;
    }
    return false;
}

void collect(const QWidget* parent, BalloonSurroundings& around)
{
    for (const QObject* child : parent->children()) {
        auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isWindow() || !widget->isVisible())
            continue;
        // Only the part its parents let show: a widget scrolled out of sight covers nothing.
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        const QRect global(widget->mapToGlobal(shown.topLeft()), shown.size());
        if (takesInput(widget))
            (widget->isEnabled() ? around.inputs : around.displays).append(global);
        else if (hasShownChildren(widget))
            collect(widget, around);
        else
            around.displays.append(global);
    }
}

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

qint64 covered(const QRect& balloon, const QList<QRect>& rects)
{
    qint64 sum = 0;
    for (const QRect& rect : rects)
        sum += area(balloon.intersected(rect));
    return sum;
}

// The start of a span of `length` moved inside [low, low + room), or left where it is when it does not fit.
int within(int start, int length, int low, int room)
{
    if (length > room)
        return start;
    return std::clamp(start, low, low + room - length);
}

// As within(), for the screen: a span longer than the screen starts at its edge.
int onScreen(int start, int length, int low, int room)
{
    return length > room ? low : std::clamp(start, low, low + room - length);
}

} // namespace

TFieldBalloon::TFieldBalloon(QWidget* field, const QString& title, const QString& text)
    : QFrame(field->window(),
             Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      m_field(field)
{
    setObjectName(QStringLiteral("FieldBalloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);

    m_title = balloonLabel(this, title);
    QFont bold = font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = balloonLabel(this, text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(1);
    layout->addWidget(m_title);
    layout->addWidget(m_text);

    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kFieldBalloonMilliseconds);
    connect(&m_timeout, &QTimer::timeout, this, &TFieldBalloon::dismiss);
    // A layout moves its widgets one after the other: the balloon looks again once all have moved.
    m_replace.setSingleShot(true);
    m_replace.setInterval(0);
    connect(&m_replace, &QTimer::timeout, this, &TFieldBalloon::place);
    connect(field, &QObject::destroyed, this, &TFieldBalloon::dismiss);
    qApp->installEventFilter(this);
}

TFieldBalloon::~TFieldBalloon() = default;

QString TFieldBalloon::title() const
{
    return m_title->text();
}

QString TFieldBalloon::text() const
{
    return m_text->text();
}

void TFieldBalloon::popUp()
{
    adjustSize();
    place();
    show();
    m_timeout.start();
}

void TFieldBalloon::place()
{
    if (m_field)
        move(placeFieldBalloon(size(), fieldBalloonSurroundings(m_field)).topLeft());
}

void TFieldBalloon::dismiss()
{
    m_timeout.stop();
    m_replace.stop();
    qApp->removeEventFilter(this);
    hide();
    deleteLater();
}

bool TFieldBalloon::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        dismiss();
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        if (watched == m_field || (m_field && watched == m_field->window()))
            dismiss();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The field moved, with its window or in a layout that settled after the focus came.
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && m_field && (widget == m_field || widget->isAncestorOf(m_field)))
            m_replace.start();
        break;
    default:
        break;
    }
    return false;
}

void showFieldBalloon(QWidget* field, const QString& title, const QString& text)
{
    field->setToolTip(TitledToolTip(title, text));
    // Shown once the focus has settled: a focus change that is still on would take it down.
    QTimer::singleShot(0, field, [field, title, text] {
        if (!field->hasFocus() || !field->isVisible())
            return;
        hideFieldBalloon();
        auto* balloon = new TFieldBalloon(field, title, text);
        shownBalloon() = balloon;
        balloon->popUp();
    });
}

void hideFieldBalloon()
{
    if (TFieldBalloon* balloon = shownBalloon()) {
        shownBalloon() = nullptr;
        balloon->dismiss();
    }
}

TFieldBalloon* shownFieldBalloon()
{
    TFieldBalloon* balloon = shownBalloon();
    return balloon && balloon->isVisible() ? balloon : nullptr;
}

BalloonSurroundings fieldBalloonSurroundings(const QWidget* field)
{
    BalloonSurroundings around;
    const QWidget* window = field->window();
    around.field = QRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    around.window = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    around.screen = screen ? screen->availableGeometry() : around.window;
    collect(window, around);
    return around;
}

QRect placeFieldBalloon(QSize size, const BalloonSurroundings& around)
{
    const QRect& field = around.field;
    const QRect& window = around.window;
    const QRect& screen = around.screen;
    const int w = size.width();
    const int h = size.height();
    // Below and above slide along the field's width, right and left along its height.
    const std::array<QRect, 4> places{{
        {within(field.left(), w, window.left(), window.width()), field.bottom() + 1 + kGap, w, h},
        {within(field.left(), w, window.left(), window.width()), field.top() - kGap - h, w, h},
        {field.right() + 1 + kGap, within(field.top(), h, window.top(), window.height()), w, h},
        {field.left() - kGap - w, within(field.top(), h, window.top(), window.height()), w, h},
    }};

    // Its own field must show first, then the least of the other inputs, then the least over displays
    // and outside the window. The earlier place wins a tie, so the first place clear of everything is
    // taken.
    std::tuple<bool, qint64, qint64> least;
    QRect chosen;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QRect& p = places[i];
        const QRect shown(onScreen(p.left(), w, screen.left(), screen.width()),
                          onScreen(p.top(), h, screen.top(), screen.height()), w, h);
        const qint64 rest = covered(shown, around.displays) + area(shown) - area(shown.intersected(window));
        const std::tuple<bool, qint64, qint64> cost{shown.intersects(field), covered(shown, around.inputs), rest};
        if (i == 0 || cost < least) {
            least = cost;
            chosen = shown;
        }
    }
    return chosen;
}

} // namespace tarvonel
