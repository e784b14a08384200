#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tarvonel::test {

// Saves what a widget shows under the test's build folder, for a person to look at.
inline bool saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    return widget->grab().save(dir + QLatin1Char('/') + name);
}

// The application font scaled for a scope and restored when it ends, also when a check fails in it.
class ScaledApplicationFont
{
public:
    explicit ScaledApplicationFont(double scale) : m_original(QApplication::font())
    {
        QFont scaled = m_original;
        scaled.setPointSizeF(m_original.pointSizeF() * scale);
        QApplication::setFont(scaled);
    }
    ~ScaledApplicationFont() { QApplication::setFont(m_original); }
    ScaledApplicationFont(const ScaledApplicationFont&) = delete;
    ScaledApplicationFont& operator=(const ScaledApplicationFont&) = delete;

private:
    QFont m_original;
};

// Acts on the next modal window once it is up (the code that opens it blocks in its own loop).
inline void whenModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace tarvonel::test
