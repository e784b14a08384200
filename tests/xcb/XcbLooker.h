#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace tarvonel::testing {

// What the server shows of a window once it had the time to paint: read back by the window's id,
// since a root capture of Xvfb without a window manager shows new top-level windows black.
inline QImage shownByServer(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    return window->screen()->grabWindow(window->winId()).toImage();
}

// One colour covers nearly every pixel: the window shows nothing.
inline bool isFlat(const QImage& image)
{
    if (image.isNull())
        return true;
    QHash<QRgb, int> counts;
    int most = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            most = std::max(most, ++counts[image.pixel(x, y)]);
            ++total;
        }
    }
    return most >= total * 99 / 100;
}

// Looks at windows on the X server, saves each under the build folder's screenshots-xcb and notes
// the ones that show one flat colour or do not open.
class Looker
{
public:
    // What the server showed of the window.
    QImage look(QWidget* window, const QString& name)
    {
        const QImage image = shownByServer(window);
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots-xcb");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        m_looked << name;
        if (isFlat(image))
            m_faults << name + QStringLiteral(": one flat colour on the X server");
        return image;
    }

    // Opens a modal window through its command, looks at it (after `prepare`, which may open and look
    // at windows of its own) and closes it.
    void lookAtModal(const std::function<void()>& open, const QString& name,
                     const std::function<void(QWidget*)>& prepare = {})
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            poll.stop();
            seen = true;
            if (prepare)
                prepare(modal);
            look(modal, name);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        open();
        poll.stop();
        if (!seen)
            m_faults << name + QStringLiteral(": the window did not open");
    }

    // A window that opened but does not show what it was brought to.
    void fault(const QString& name, const QString& what) { m_faults << name + QStringLiteral(": ") + what; }

    const QStringList& faults() const { return m_faults; }
    const QStringList& looked() const { return m_looked; }

private:
    QStringList m_faults;
    QStringList m_looked;
};

} // namespace tarvonel::testing
