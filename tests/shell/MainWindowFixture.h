#pragma once

#include "appdata/LanguageFakes.h"
#include "shell/DataModule.h"
#include "shell/Main.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tarvonel::testing {

// Desktop folders of this test process alone, removed when it ends.
inline desktop::XdgFolders privateXdgFolders()
{
    static QTemporaryDir dir;
    return desktop::XdgFolders{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config")),
                               dir.filePath(QStringLiteral("desktop"))};
}

// The real main window over a temporary program folder, with the seams the window tests share: fake
// sounds and message boxes, no splash and no update check, desktop folders inside the program folder,
// addresses recorded instead of opened, every file choice naming the card "Conti.ovn" of the program
// folder, and No to every question. `adjust` changes the seams before the window is made; `folder`
// names another program folder.
struct MainWindowFixture
{
    QTemporaryDir programDir;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    TModulo1 modulo;
    QStringList urls;
    QString folder;
    QString cardPath;
    std::unique_ptr<TFrmMain> window;

    explicit MainWindowFixture(const std::function<void(MainWindowSeams&)>& adjust = {}, QString programFolder = {})
        : folder(programFolder.isEmpty() ? programDir.path() : std::move(programFolder))
    {
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        cardPath = QDir(folder).filePath(QStringLiteral("Conti.ovn"));
        MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        const QString xdg = QDir(folder).filePath(QStringLiteral("xdg"));
        seams.xdgFolders = [xdg] {
            return desktop::XdgFolders{xdg + QStringLiteral("/data"), xdg + QStringLiteral("/config"),
                                       xdg + QStringLiteral("/desktop")};
        };
        seams.openUrl = [this](const QUrl& url) {
            urls << url.toString();
            return true;
        };
        seams.askSavePath = [this](const QString&) { return std::optional<QString>(cardPath); };
        seams.askOpenPath = [this](const QString&) { return std::optional<QString>(cardPath); };
        seams.askYesNo = [](const QString&) { return false; };
        if (adjust)
            adjust(seams);
        window = std::make_unique<TFrmMain>(modulo, folder, std::move(seams));
    }
};

} // namespace tarvonel::testing
