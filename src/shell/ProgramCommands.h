#pragma once

#include "ShellServices.h"

#include <QObject>

#include <functional>

namespace tarvonel {

// The program's own commands, from the menus, their buttons and the tray: the end of the session, the
// language and options windows, the generator, the help, the web pages, the printer set-up, the
// updates, the profile and the cipher view.
class ProgramCommands : public QObject
{
public:
    // The windows the main window shows itself.
    struct Windows
    {
        std::function<void()> language;
        std::function<void()> options;
        std::function<void()> cipherView;
    };

    ProgramCommands(ShellServices& services, Windows windows);

    static QString webAddress(const QString& path = QString());
    // Opens a page of the web site; only a web address is handed to the desktop.
    void openWebAddress(const QString& path);
    // The help file of the program folder; without one, a message says that the help is not installed.
    void openHelp();

private:
    ShellServices& m_services;
    Windows m_windows;
};

} // namespace tarvonel
