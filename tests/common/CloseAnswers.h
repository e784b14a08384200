#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLocalSocket>
#include <QString>
#include <QTest>

namespace tarvonel::test {

// The lines a program answers to the update program's "close" on one connection, until the connection
// ends or timeoutMs passes; events run meanwhile, so an instance in this process answers too.
inline QList<QByteArray> closeAnswers(const QString& socketPath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return {"no connection"};
    socket.write("close\n");
    QList<QByteArray> lines;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(20);
        while (socket.canReadLine())
            lines << socket.readLine().trimmed();
        if (socket.state() != QLocalSocket::ConnectedState && !socket.canReadLine())
            break;
    }
    return lines;
}

} // namespace tarvonel::test
