#pragma once

#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace tarvonel::testing {

// The main window over its seams, started with the given command-line arguments, with the options
// file's lines at hand.
struct Fixture : MainWindowFixture
{
    explicit Fixture(QStringList arguments = {})
        : MainWindowFixture([&arguments](MainWindowSeams& seams) { seams.arguments = std::move(arguments); })
    {
    }

    QString iniPath() const { return QDir(programDir.path()).filePath("Tarvonel.ini"); }

    // Puts text on line n of the options file, written here byte for byte (CR LF after every line).
    bool setOptionLine(int n, const QString& text) const
    {
        QFile file(iniPath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        file.close();
        if (!bytes.endsWith("\r\n"))
            return false;
        bytes.chop(2);
        QList<QByteArray> lines = bytes.split('\n');
        for (QByteArray& line : lines)
            line.chop(1); // the CR
        if (n >= lines.size())
            return false;
        lines[n] = text.toLatin1();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(lines.join("\r\n") + "\r\n") > 0;
    }
};

} // namespace tarvonel::testing
