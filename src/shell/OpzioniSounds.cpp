// The sound settings of the tab "Interfaccia" and the tab "Dizionari" of the options window.
#include "Opzioni.h"

#include "ui/Icons.h"
#include "ui/WindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <exception>
#include <optional>

namespace tarvonel {

namespace {

// A node is known by its position in the table: `parent` holds such a position, BuildEventTree
// stores it in the tree item and SelectedEvent returns it. A line inserted in the middle shifts
// the ones after it: one put before "Notifiche" (10) makes that group 11, and its five children
// must then say 11.
struct EventNode
{
    const char* caption;
    int picture;
    int parent;                   // -1 for the root
    // Also decides whether the sound list and the browse button are enabled for the node, see
    // LoadSoundOptions.
    std::optional<Option> option; // none for a group
};

// The event tree `Tw1` by absolute index; group nodes have no line.
constexpr std::array<EventNode, 22> kEventNodes{{
    {"Tarvonel", 109, -1, {}},
    {"Apertura programma", 92, 0, Option::SoundOpenProgram},
    {"Chiusura programma", 92, 0, Option::SoundCloseProgram},
    {"Voci del menu principale", 92, 0, Option::SoundMenu},
    {"Opzioni", 52, 0, {}},
    {"Blocco automatico della scheda", 92, 4, Option::SoundLockCard},
    {"Riduzione a icona", 92, 4, Option::SoundMinimize},
    {"Ripristino da icona", 92, 4, Option::SoundRestore},
    {"Voci del menu di popup", 92, 4, Option::SoundPopupMenu},
    {"Voci del menu di popup sulla try bar", 92, 4, Option::SoundTrayMenu},
    {"Notifiche", 45, 0, {}},
    {"Messaggi di avviso", 92, 10, Option::SoundMessage},
    {"Invio dati alla clipboard", 92, 10, Option::SoundClipboardWrite},
    {"Cancellazione automatica della clipboard", 92, 10, Option::SoundClipboardClear},
    {"Cancellazione manuale della clipboard", 92, 10, Option::SoundClipboardManualClear},
    {"Apertura clipboard", 92, 10, Option::SoundClipboardOpen},
    {"Schede in archivio", 81, 0, {}},
    {"Algoritmi di protezione", 92, 16, Option::SoundCardAlgorithm},
    {"Creazione alfabeto", 92, 16, Option::SoundAlphabet},
    {"File cifrati", 12, 0, {}},
    {"Messaggio di avviso file cifrato", 92, 19, Option::SoundFileEncrypt},
    {"Messaggio di avviso file decifrato", 92, 19, Option::SoundFileDecrypt},
}};

constexpr int kNoSoundPicture = 44;
constexpr int kSoundPicture = 92;

} // namespace

// Fills the tree in one pass over the table. It does not clear `Tw1` first, so a second call would
// append the whole tree again.
void TFrmOpzioni::BuildEventTree()
{
    Tw1->setHeaderHidden(true);
    Tw1->setRootIsDecorated(false);
    // Stops the user from folding groups; expandAll below still works from code.
    Tw1->setItemsExpandable(false);
    Tw1->setIndentation(14);
    // Fully expanded for good: no branch lines and no expand buttons.
    Tw1->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    Tw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Holds the items made so far, so that a child finds its parent by position. A parent must
    // stand before its children in the table: otherwise its entry here is still null and the child
    // lands outside the tree.
    std::array<QTreeWidgetItem*, kEventNodes.size()> items{};
    for (std::size_t i = 0; i < kEventNodes.size(); ++i) {
        const EventNode& node = kEventNodes[i];
        auto* item = node.parent < 0 ? new QTreeWidgetItem(Tw1) : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, QString::fromUtf8(node.caption));
        item->setIcon(0, icons::small(node.picture));
        // The table position travels with the item; Tw1Click reads it back into `Lab_Abs`.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        // A second copy of the caption, which a later setText on the item leaves untouched.
        item->setData(0, Qt::UserRole + 1, QString::fromUtf8(node.caption));
        items[i] = item;
    }
    Tw1->expandAll();
}

// Puts the sound controls in their state before an event is picked: nothing selected, all three
// disabled, and the root as current event. The root has no options line, so SaveSoundOption stores
// nothing until an event is clicked.
void TFrmOpzioni::PrepareSoundTab()
{
    Cbsong->setEnabled(false);
    SbApri->setEnabled(false);
    SbTest->setEnabled(false);
    Tw1->expandAll();
    ListSoundFiles();
    Tw1->clearSelection();
    // Clearing the selection does not reset the current item, and SbApriClick takes its dialog
    // title from that one.
    Tw1->setCurrentItem(nullptr);
    Lab_Abs = QStringLiteral("0");
}

// Read from the options lines at each call, so a folder just set through ReplaceOption counts at
// once.
QString TFrmOpzioni::SoundFolder() const
{
    return resolveSoundFolder(readOptionText(m_host.options, Option::SoundFolder));
}

// Rebuilds the list from the sound folder and leaves it without a selection; a caller that wants
// an entry shown must select it afterwards.
void TFrmOpzioni::ListSoundFiles()
{
    Cbsong->clear();
    Cbsong->addItem(icons::small(kNoSoundPicture), QLatin1String(kNoSound));
    const QString folder = SoundFolder();
    // Name filters of QDir match without regard to case, so "B.WAV" is listed with "a.wav". Only names
    // that the sound service plays (bare ".wav" names inside the folder) are offered.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (resolveSoundFile(name, folder))
            Cbsong->addItem(icons::small(kSoundPicture), name);
    }
    // A combo box selects the first item added to it when empty, so the "no sound" entry would
    // otherwise appear as chosen.
    Cbsong->setCurrentIndex(-1);
}

// The result is a valid index into kEventNodes whatever `Lab_Abs` holds: text that is no number
// reads as 0, and "22", one past the last node, also falls back to 0, the root.
int TFrmOpzioni::SelectedEvent() const
{
    const int index = Lab_Abs.toInt();
    return index >= 0 && index < static_cast<int>(kEventNodes.size()) ? index : 0;
}

void TFrmOpzioni::Tw1Click()
{
    const QList<QTreeWidgetItem*> selected = Tw1->selectedItems();
    if (selected.isEmpty())
        return;
    Lab_Abs = QString::number(selected.constFirst()->data(0, Qt::UserRole).toInt());
    LoadSoundOptions();
}

// Shows the sound stored for the current event. The selection is dropped first, so the previous
// event's sound does not remain when the new one has none in the list.
void TFrmOpzioni::LoadSoundOptions()
{
    Cbsong->setEnabled(true);
    Cbsong->setCurrentIndex(-1);
    SbApri->setEnabled(true);
    SbTest->setEnabled(false);
    const EventNode& node = kEventNodes[static_cast<std::size_t>(SelectedEvent())];
    if (!node.option) {
        Cbsong->setEnabled(false);
        SbApri->setEnabled(false);
        return;
    }
    if (m_host.options.lineCount() == 0)
        return;
    const QString value = readOptionText(m_host.options, *node.option);
    // The comparison minds case, and a stored name that is not in the list leaves nothing
    // selected, which keeps the test button disabled.
    for (int i = Cbsong->count() - 1; i >= 0; --i) {
        if (Cbsong->itemText(i) == value) {
            Cbsong->setCurrentIndex(i);
            break;
        }
    }
    UpdateTestButton();
}

void TFrmOpzioni::UpdateTestButton()
{
    SbTest->setEnabled(Cbsong->currentIndex() >= 0 && Cbsong->currentText() != QLatin1String(kNoSound));
}

// Changes only the options lines held in memory; WriteOptionsFile is the step that puts them on
// disk. The "no sound" entry is stored by its text, like a file name.
void TFrmOpzioni::SaveSoundOption()
{
    const EventNode& node = kEventNodes[static_cast<std::size_t>(SelectedEvent())];
    // A group has no line, and with nothing chosen there is no name to store.
    if (!node.option || Cbsong->currentIndex() < 0)
        return;
    ReplaceOption(*node.option, Cbsong->currentText());
}

// A callback set in the host takes the place of the normal save, and its result is reported the
// same way.
bool TFrmOpzioni::WriteOptionsFile()
{
    if (m_host.writeOptionsFile)
        return m_host.writeOptionsFile();
    return m_host.options.save();
}

void TFrmOpzioni::CbsongClick()
{
    try {
        SbTest->setEnabled(false);
        SaveSoundOption();
        // A failed write is reported, but the new choice stays in the options lines held in
        // memory.
        if (!WriteOptionsFile())
            m_host.messages.ShowMsgOperationFailed();
        UpdateTestButton();
    } catch (const std::exception&) {
    }
}

// Picks a sound file for the current event. Its folder becomes the sound folder for all events,
// the list is rebuilt from there, and the file's bare name is stored on the event's line.
void TFrmOpzioni::SbApriClick()
{
    try {
        // Remembered before the dialog opens and put back into `Lab_Abs` before storing, so the
        // sound goes to the event the dialog was opened for.
        const int node = SelectedEvent();
        Label7.clear();
        Label8.clear();
        const QString caption = Tw1->currentItem() ? Tw1->currentItem()->text(0) : QString();
        const QString title = m_host.language.isItalian()
                                  ? QStringLiteral("Cerca suono ") + caption
                                  : Text(570, QStringLiteral("Cerca suono")) + QLatin1Char(' ') + caption;
        const QString start = resolveSoundFolder(QStringLiteral("c:\\windows\\media"));
        QString path;
        if (m_host.chooseSoundFile) {
            path = m_host.chooseSoundFile(title, start);
        } else {
            QFileDialog dialog(this, title, start, QStringLiteral("Suoni (*.wav)"));
            prepareFileDialog(dialog);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setDefaultSuffix(QStringLiteral("wav"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                path = dialog.selectedFiles().constFirst();
        }
        if (path.isEmpty())
            return;
        // Qt's file dialog returns paths with forward slashes: "C:/Suoni/gong.wav" splits into
        // "C:/Suoni" and "gong.wav". A name without a slash has no folder, and nothing is stored.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        Label7 = slash >= 0 ? path.left(slash) : QString();
        Label8 = slash >= 0 ? path.mid(slash + 1) : path;
        if (Label7.isEmpty())
            return;
        ReplaceOption(Option::SoundFolder, Label7);
        if (!WriteOptionsFile())
            m_host.messages.ShowMsgOperationFailed();
        // Must follow the ReplaceOption above, since the list reads its folder from that line.
        ListSoundFiles();
        // If the picked name is not among the listed ones, the selection stays at -1 and
        // SaveSoundOption leaves the event's line alone.
        for (int i = Cbsong->count() - 1; i >= 0; --i) {
            if (Cbsong->itemText(i) == Label8) {
                Cbsong->setCurrentIndex(i);
                break;
            }
        }
        Lab_Abs = QString::number(node);
        SaveSoundOption();
        UpdateTestButton();
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbTestClick()
{
    if (Cbsong->currentIndex() < 0 || Cbsong->currentText() == QLatin1String(kNoSound))
        return;
    // The name is resolved again at the moment of playing; if that yields no file, nothing is
    // played.
    if (const std::optional<QString> file = resolveSoundFile(Cbsong->currentText(), SoundFolder()))
        m_host.player.play(*file);
}

void TFrmOpzioni::CbdizClick()
{
    EdRic->clear();
    // Called directly because clearing a field that is already empty signals no change, and the
    // lookup must still learn the new dictionary.
    EdRicChange();
    EdRic->setFocus();
}

// Both reports are emptied first because they speak of the previous word; a search result is gone
// as soon as the word changes.
void TFrmOpzioni::EdRicChange()
{
    try {
        Lab_vol->clear();
        Lab_pre->clear();
        m_lookup.setWord(Cbdiz->currentIndex(), EdRic->text());
        ShowWordReports();
    } catch (const std::exception&) {
    }
    // Outside the try block, so the rows match their texts even after an exception.
    ShowReportRows();
}

// A report and its caption label are visible only while the report has text, so this follows each
// change to `Lab_vol` or `Lab_pre`.
void TFrmOpzioni::ShowReportRows()
{
    Label11->setVisible(!Lab_vol->text().isEmpty());
    Lab_vol->setVisible(!Lab_vol->text().isEmpty());
    Label12->setVisible(!Lab_pre->text().isEmpty());
    Lab_pre->setVisible(!Lab_pre->text().isEmpty());
}

// Reports how many words the lookup holds for the first letter, so setWord must have run for the
// current text. For "casa" the Italian text ends in: alla lettera "c" contiene, the count,
// vocaboli.
void TFrmOpzioni::ShowWordReports()
{
    const QString word = EdRic->text();
    if (word.isEmpty() || Cbdiz->currentIndex() < 0)
        return;
    const QString first = word.left(1);
    const QString count = QString::number(m_lookup.words().size());
    const QString caption = Cbdiz->currentText();
    const QString quote = QStringLiteral("\"");
    if (m_host.language.isItalian()) {
        Lab_vol->setText(QStringLiteral("Il ") + caption + QStringLiteral(" alla lettera ") + quote + first + quote +
                         QStringLiteral(" contiene ") + count + QStringLiteral(" vocaboli"));
    } else {
        // Spaces are added between the pieces except before text 567, whose Italian wording begins
        // with its own.
        Lab_vol->setText(Text(566, QStringLiteral("Il")) + QLatin1Char(' ') + caption +
                         Text(567, QStringLiteral(" alla lettera")) + QStringLiteral(" \"") + first +
                         QStringLiteral("\" ") + Text(568, QStringLiteral("contiene")) + QLatin1Char(' ') + count +
                         QLatin1Char(' ') + Text(569, QStringLiteral("vocaboli")));
    }
}

void TFrmOpzioni::SbRicClick()
{
    try {
        // Handed over again so that the search uses the dictionary and word shown at this moment.
        m_lookup.setWord(Cbdiz->currentIndex(), EdRic->text());
        const bool found = m_lookup.search();
        if (EdRic->text().isEmpty())
            return;
        Lab_pre->setText(found ? Text(571, QStringLiteral("Il vocabolo selezionato è presente nel dizionario"))
                               : Text(572, QStringLiteral("Il vocabolo selezionato non è presente nel dizionario")));
    } catch (const std::exception&) {
    }
    ShowReportRows();
}

void TFrmOpzioni::SbAgClick()
{
    try {
        // The word in the field now is the one looked up and stored.
        m_lookup.setWord(Cbdiz->currentIndex(), EdRic->text());
        switch (m_lookup.add()) {
        case dictionary::DictionaryLookup::AddResult::Added:
            m_host.messages.ShowMsgDictionaryUpdated();
            // The field is emptied only after a successful addition; in the other cases the word
            // stays for the user to change.
            EdRic->clear();
            break;
        case dictionary::DictionaryLookup::AddResult::AlreadyPresent:
            Lab_pre->setText(Text(571, QStringLiteral("Il vocabolo selezionato è presente nel dizionario")));
            break;
        // A refused word changes nothing and shows no message.
        case dictionary::DictionaryLookup::AddResult::Refused:
            break;
        case dictionary::DictionaryLookup::AddResult::Failed:
            m_host.messages.ShowMsgOperationFailed();
            break;
        }
    } catch (const std::exception&) {
    }
    ShowReportRows();
}

} // namespace tarvonel
