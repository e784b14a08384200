#pragma once

#include <QString>
#include <QStringList>

namespace tarvonel {

// Where the program's command-line arguments go: every argument into the file hand-off list; a first
// argument ending exactly in ".ovn" (case counts) opens that card, anything else goes to file encryption.
struct CommandLineRoute
{
    QStringList handOff;
    QString cardPath; // set when the first argument is a card
    bool openEncryption = false;
};

CommandLineRoute routeCommandLine(const QStringList& arguments);

} // namespace tarvonel
