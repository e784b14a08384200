#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QTimer;

namespace tarvonel {

// Texts the splash and the about box share.
namespace intro {
inline constexpr char kTitle[] = "Tarvonel Ombrisca Ver 3.0.1";
inline constexpr char kEdition[] = "Edizione portatile per Linux";
inline constexpr int kFirstYear = 2004;
// The two labels that end with a year range, ending in the given year.
QString copyrightLine(int year);
QString algorithmsLine(int year);
// The credit lines.
QStringList credits();
} // namespace intro

// What the splash does to the rest of the program.
struct IntroCallbacks
{
    std::function<void()> clearClipboard;
    std::function<void()> playOpenSound;    // `PlayOpenProgramSound`
    std::function<void()> enableMainWindow; // on close: menu bar, tool bars, Panel1, tabs and tray menu
    std::function<void()> startMainTimers;  // on hide: chronometer, inactivity timer, Lab_ses, Lab_date
};

// The splash window `TFrmIntro`: borderless, centred, on top. Its timer `Timer1` is off until the main
// window starts it; when it fires the splash plays the program-open sound, empties the clipboard and
// closes, and it is freed.
class TFrmIntro : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDuration{3000};

    explicit TFrmIntro(IntroCallbacks callbacks, std::function<QDate()> today = {},
                       std::chrono::milliseconds duration = kDuration, QWidget* parent = nullptr);
    ~TFrmIntro() override;

    // `TFrmIntro.ShowSplash`: stays on top, is shown and painted at once.
    void ShowSplash();
    QTimer* Timer1() const { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Timer1Timer();
    void ClearClipboard();
    void FitPicture();

    IntroCallbacks m_callbacks;
    std::function<QDate()> m_today;
    QTimer* m_timer = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_algorithms = nullptr;
    bool m_closed = false;
    bool m_hidden = false;
};

// The main window's creation: the splash is shown only when the program has no command-line argument.
bool shouldShowSplash(const QStringList& arguments);
// Shows the splash and starts its timer when shouldShowSplash(arguments); otherwise shows nothing, calls
// nothing and returns null (the caller then enables its commands itself).
TFrmIntro* startIntro(const QStringList& arguments, IntroCallbacks callbacks, std::function<QDate()> today = {},
                      std::chrono::milliseconds duration = TFrmIntro::kDuration);

} // namespace tarvonel
