#pragma once

#include "records/CardDialogHost.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QTemporaryDir>
#include <QTextDocument>

namespace tarvonel::test {

// What the card dialogs take from the main window: an options file on disk, the language (Italian
// unless a fixture pack is loaded) and message boxes that only record.
struct CardDialogRig
{
    QTemporaryDir dir;
    OptionsFile options{dir.path()};
    LanguageTable language;
    testing::FakeOptions soundOptions;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};

    CardDialogRig() { (void)options.ensureExists(); }

    // Loads a pack of tests/data/lang.
    bool usePack(const QString& name)
    {
        language.setName(name);
        return language.load(testing::languageFixtureDir()).outcome == LanguageTable::Outcome::Relabel;
    }

    CardDialogHost host() { return CardDialogHost{language, messages, options}; }
};

// The text Qt shows for a tool tip: one that looks like markup is rendered as rich text.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace tarvonel::test
