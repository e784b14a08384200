#include "ProgramCommands.h"

#include "About.h"
#include "UpdateCheck.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"
#include "generator/Genera.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace tarvonel {

ProgramCommands::ProgramCommands(ShellServices& services, Windows windows)
    : m_services(services), m_windows(std::move(windows))
{
    CommandSet& commands = services.commands;
    ShellHost& host = services.host;
    QWidget* window = &services.window;
    commands.onAction("FileExit1", this, [window] { window->close(); });
    commands.onAction("Opzioni", this, [this, &host] {
        host.Prologue();
        m_windows.options();
    });
    commands.onAction("Aggiornamenti", this, [this] { AggiornamentiExecute(m_services.programDir); });
    commands.onAction("About", this, [window] { showFormModal<TFrmAbout>(window); });
    commands.onAction("Linguaggio", this, [this] { m_windows.language(); });
    commands.onAction("Vandrel", this, [&host] {
        host.Prologue();
        host.ShowGenerator(generator::kNoCaller, {});
    });
    commands.onAction("Paginaweb", this, [this] { openWebAddress({}); });
    commands.onAction("Donazioni", this, [this] { openWebAddress(QStringLiteral("/index.php")); });
    commands.onAction("Aiutosulsito", this,
                      [this] { openWebAddress(QStringLiteral("/forum/forumdisplay.php?fid=8")); });
    for (const char* help :
         {"Contenuti", "Cercaperargomento", "Iniziarecontarvonel", "Cifratura", "Condizioniutilizzo"})
        commands.onAction(help, this, [this] { openHelp(); });
    commands.onAction("Vedicifratura", this, [this] { m_windows.cipherView(); });
    commands.onAction("FilePrintSetup1", this, [window] {
        QPrinter printer;
        QPrintDialog dialog(&printer, window);
        dialog.exec();
    });
    commands.onAction("FilePageSetup1", this, [window] {
        QPrinter printer;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 25, 25, 25),
                                          QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
        QPageSetupDialog dialog(&printer, window);
        dialog.exec();
    });
    commands.onButton("Tb38", this, [this] { openWebAddress({}); });

    // The tray items play the tray's sound first and need no prologue.
    const auto tray = [this, &commands](const char* item, std::function<void()> work) {
        commands.onTrayItem(item, this, [this, work] {
            m_services.sounds.PlayTrayMenuSound();
            work();
        });
    };
    tray("Selezionalingua1", [this] { m_windows.language(); });
    tray("Tarvonelsulweb1", [this] { openWebAddress(QStringLiteral("/index.php")); });
    tray("Cercaaggiornamenti1",
         [this] { openWebAddress(QStringLiteral("/index.php?option=com_content&view=article&id=57&Itemid=69")); });
    tray("Vandrel1", [&host] { host.ShowGenerator(generator::kNoCaller, {}); });
    tray("Opzioni1", [this] { m_windows.options(); });
    tray("ProfiloAboutTarvonel1", [window] { showFormModal<TFrmAbout>(window); });
}

QString ProgramCommands::webAddress(const QString& path)
{
    return QString::fromLatin1(settings::kWebSite) + path;
}

void ProgramCommands::openWebAddress(const QString& path)
{
    const QUrl url(webAddress(path));
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        m_services.seams.openUrl(url);
}

void ProgramCommands::openHelp()
{
    const QString help = QDir(m_services.programDir).filePath(QStringLiteral("Tarvonel.chm"));
    if (QFileInfo::exists(help))
        m_services.seams.openUrl(QUrl::fromLocalFile(help));
    else
        m_services.seams.boxes->show(MessageType::Information, messageCaption(MessageType::Information),
                                     QString::fromUtf8("La guida in linea non è installata."));
}

} // namespace tarvonel
