#pragma once

#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "shell/Opzioni.h"
#include "appdata/OptionsFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tarvonel::testing {

// A program folder with the template options file, temporary XDG folders, and every seam of the options
// window recorded or scripted.
struct OpzioniFixture
{
    // Declared ahead of options, whose initialiser takes this folder's path; members are
    // initialised in declaration order.
    QTemporaryDir programDir;
    QTemporaryDir xdg;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    LanguageTable language;
    // Uses player, and messages in turn uses sounds, so these three must keep their order.
    EventSounds sounds{OptionReader{}, player};
    StandardMessages messages{language, boxes, sounds};
    OptionsFile options{programDir.path()};
    bool Lab_dizio = false;
    QStringList calls;
    std::optional<QColor> colorAnswer;
    std::optional<FontChoice> fontAnswer;
    QString soundFileAnswer;
    QStringList soundDialogFolders;
    QString executablePath = QStringLiteral("/opt/Tarvonel/Tarvonel");

    desktop::XdgFolders folders() const
    {
        return {xdg.filePath(QStringLiteral("data")), xdg.filePath(QStringLiteral("config")),
                xdg.filePath(QStringLiteral("Desktop"))};
    }

    OpzioniHost host()
    {
        OpzioniHost h{language,          messages,       options,   player, systemRandom(),
                      programDir.path(), executablePath, folders(), {},     Lab_dizio};
        h.beginModalDialog = [this] { calls.append(QStringLiteral("begin")); };
        h.endModalDialog = [this] { calls.append(QStringLiteral("end")); };
        h.loadMainOptions = [this] { calls.append(QStringLiteral("load")); };
        // The answer is read when the callback runs, so a test may set it after open(). An empty
        // optional means no colour was chosen.
        h.chooseColor = [this](const QColor&) { return colorAnswer; };
        h.chooseFont = [this](const FontChoice&) { return fontAnswer; };
        h.chooseSoundFile = [this](const QString&, const QString& folder) {
            soundDialogFolders.append(folder);
            return soundFileAnswer;
        };
        return h;
    }

    std::unique_ptr<TFrmOpzioni> open()
    {
        auto window = std::make_unique<TFrmOpzioni>(host());
        window->show();
        // Clicks land where the laid-out controls are only once the window is exposed.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the options window was not exposed");
        return window;
    }

    // The options file as it stands on disk, line by line.
    QStringList fileLines() const
    {
        QFile file(QDir(programDir.path()).filePath(OptionsFile::fileName()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // Text ending in a line break yields a last empty entry: "a\r\nb\r\n" gives "a", "b" and
        // "".
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QByteArray bytes = line.endsWith('\r') ? line.chopped(1) : line;
            lines.append(
                cp1252::toUnicode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
        }
        return lines;
    }

    // Puts line n of the options file on disk to text (the template is written first when missing).
    void setFileLine(int n, const QString& text)
    {
        OptionsFile file(programDir.path());
        // A failed QVERIFY leaves just this function; the calling test goes on, already marked as
        // failed.
        QVERIFY(file.ensureExists());
        QVERIFY(file.load());
        QVERIFY(file.replaceLine(n, text));
        QVERIFY(file.save());
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& shown : boxes.shown)
            texts.append(shown.text);
        return texts;
    }
};

// Searches all descendants by object name and type, so a control of another type counts as
// missing. qFatal ends the process, hence callers need no null check.
template <typename Widget> Widget* child(QWidget* window, const char* name)
{
    auto* widget = window->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace tarvonel::testing
