#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

class QLabel;

namespace tarvonel {

// How long a balloon stays up when nothing is pressed.
constexpr int kFieldBalloonMilliseconds = 5000;

// The balloon of a field: a bold title over a text, beside a field that has just taken the focus. It
// is a hint, never a cover: clicks pass through it to what lies beneath, it stands where it covers
// none of the window's controls, and it goes at the next key press or click anywhere in the program,
// when its field loses the focus or hides and after kFieldBalloonMilliseconds. When the field moves,
// with its window or in its layout, the balloon finds its place again.
class TFieldBalloon : public QFrame
{
    Q_OBJECT

public:
    TFieldBalloon(QWidget* field, const QString& title, const QString& text);
    ~TFieldBalloon() override;

    QWidget* field() const { return m_field; }
    QString title() const;
    QString text() const;

    // Stands beside the field and shows for kFieldBalloonMilliseconds.
    void popUp();
    // Hides and goes.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_field;
    QLabel* m_title;
    QLabel* m_text;
    QTimer m_timeout;
    QTimer m_replace;
};

// Attaches the titled tool tip (TitledToolTip) to a field that has just taken the focus and shows its
// balloon once the focus has settled; the balloon shown before goes.
void showFieldBalloon(QWidget* field, const QString& title, const QString& text);
// Takes down the balloon shown, if any.
void hideFieldBalloon();
// The balloon on screen, or null.
TFieldBalloon* shownFieldBalloon();

// What a balloon beside a field keeps clear of, in global coordinates.
struct BalloonSurroundings
{
    QRect field;
    QRect window; // the field's window
    QRect screen; // the available part of the window's screen
    // The window's enabled controls, the field among them: a balloon never covers them where it can
    // help it.
    QList<QRect> inputs;
    // What else the window shows (labels, bars, previews, disabled controls): covered only where no
    // place clear of the controls is clear of these too.
    QList<QRect> displays;
};

BalloonSurroundings fieldBalloonSurroundings(const QWidget* field);

// Where a balloon of `size` stands. Four places are tried in order: below the field, above it, at its
// right, at its left; each is moved along the field's side to lie inside the window where the window
// is large enough, then inside the screen. The first place inside the window that covers no input and
// no display is taken; failing that, a place clear of the field itself that covers the least of the
// other inputs, then the least of the displays and of the room outside the window. Ties go to the
// earlier place.
QRect placeFieldBalloon(QSize size, const BalloonSurroundings& around);

} // namespace tarvonel
