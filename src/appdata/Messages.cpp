/*
 * Shows the standard messages, each with its sound, caption and text in the current language. Show
 * looks up a message's row in a fixed table, plays the row's sound and then opens the box. The row
 * gives the box type, from which messageCaption takes the caption, and the line of the language
 * table, with the Italian literal beside it for when that line is not used.
 */
#include "Messages.h"

#include <QCoreApplication>
#include <QVariant>

namespace tarvonel {

// The captions are fixed Italian words and do not pass through the language table, so an error box
// reads "Errore" in every language. Question and Plain leave the switch and take the application's
// display name. Without an application object, or with one that has no such property, the caption
// is empty.
QString messageCaption(MessageType type)
{
    switch (type) {
    case MessageType::Error:
        return QStringLiteral("Errore");
    case MessageType::Warning:
        return QStringLiteral("Attenzione");
    case MessageType::Information:
        return QStringLiteral("Informazione");
    case MessageType::Question:
    case MessageType::Plain:
        break;
    }
    // The display name is a property of the GUI application object; this layer needs no GUI module.
    return QCoreApplication::instance() ? QCoreApplication::instance()->property("applicationDisplayName").toString()
                                        : QString();
}

// Rows must stand in the order of the StandardMessage values, because standardMessageInfo uses the
// value as the position and does not compare it with the row's first field. A row added or moved
// on its own would make messages show the wrong text. The line numbers cannot serve as positions,
// since they skip 149, 154 and 158. They end at 173, below LanguageTable::kMinimumLines, so a pack
// that passes load() has a line for each row.
const std::array<StandardMessageInfo, 24>& standardMessageTable()
{
    using enum StandardMessage;
    constexpr MessageType E = MessageType::Error;
    constexpr MessageType W = MessageType::Warning;
    constexpr MessageType I = MessageType::Information;
    constexpr EventSound M = EventSound::Message;
    // The table is static because callers receive a reference to it, which has to stay valid after
    // the function returns.
    static const std::array<StandardMessageInfo, 24> table{{
        {CannotOpenSelectedFile, "ShowMsgCannotOpenSelectedFile", E, 147, "Impossibile aprire il file selezionato!", M},
        {OperationFailed, "ShowMsgOperationFailed", E, 148, "Impossibile eseguire l'operazione!", M},
        {SelectionEncrypted, "ShowMsgSelectionEncrypted", I, 150,
         "La selezione è stata sottoposta al processo di cifratura!", EventSound::FileEncrypt},
        {CannotOpenFile, "ShowMsgCannotOpenFile", E, 151, "Impossibile aprire il file!", M},
        {CannotOpenDestination, "ShowMsgCannotOpenDestination", E, 152, "Impossibile aprire il file di destinazione!",
         M},
        {PasswordMismatch, "ShowMsgPasswordMismatch", W, 153, "Attenzione: la password non corrisponde!", M},
        {SelectionDecrypted, "ShowMsgSelectionDecrypted", I, 155,
         "La selezione è stata sottoposta al processo di decifrazione", EventSound::FileDecrypt},
        {CannotDecompress, "ShowMsgCannotDecompress", E, 156, "Attenzione: il file non può essere decompresso!", M},
        {ConfirmationMismatch, "ShowMsgConfirmationMismatch", W, 157,
         "Attenzione: la password di verifica non corrisponde", M},
        {FilesInUse, "ShowMsgFilesInUse", W, 159, "Attenzione: i file sono utilizzati in altro processo!", M},
        {PasswordRequired, "ShowMsgPasswordRequired", W, 160, "Attenzione: è necessario digitare la password!", M},
        {GeneratePasswordFirst, "ShowMsgGeneratePasswordFirst", W, 161,
         "Attenzione: è necessario generare una password!", M},
        {NoCharacterSet, "ShowMsgNoCharacterSet", W, 162, "Attenzione: non vi sono insiemi selezionati!", M},
        {ValueRequired, "ShowMsgValueRequired", W, 163, "Attenzione: è necessario digitare un valore!", M},
        {GroupExists, "ShowMsgGroupExists", W, 164, "Attenzione: il gruppo in esame è già censito in archivio!", M},
        {SelectionRequired, "ShowMsgSelectionRequired", W, 165, "Attenzione: è necessario selezionare un valore!", M},
        {NoMatch, "ShowMsgNoMatch", W, 166, "Attenzione: non trovo corrispondenze per questo valore!", M},
        {AssociationDone, "ShowMsgAssociationDone", I, 167,
         "Associazione avvenuta con successo, la shell di windows è stata aggiornata!", M},
        {AssociationRemoved, "ShowMsgAssociationRemoved", I, 168,
         "Rimozione avvenuta con successo: la shell di windows è stata aggiornata!", M},
        {DictionaryUpdated, "ShowMsgDictionaryUpdated", I, 169, "Il dizionario è stato aggiornato correttamente!", M},
        {CheckEmailAddresses, "ShowMsgCheckEmailAddresses", W, 170,
         "Attenzione: rivedere indirizzi di posta elettronica!", M},
        {EnterFilePassword, "ShowMsgEnterFilePassword", W, 171,
         "Attenzione: inserire adesso la password per i file in esame!", M},
        {FileNotAccepted, "ShowMsgFileNotAccepted", W, 172, "Attenzione: Tarvonel non accetta questo file!", M},
        {NothingSelected, "ShowMsgNothingSelected", W, 173, "Attenzione: non vi sono elementi in selezione!", M},
    }};
    return table;
}

const StandardMessageInfo& standardMessageInfo(StandardMessage message)
{
    // The index is not range-checked, so the message's value must lie between 0 and 23.
    return standardMessageTable()[static_cast<std::size_t>(message)];
}

void StandardMessages::Show(StandardMessage message) const
{
    const StandardMessageInfo& info = standardMessageInfo(message);
    m_sounds.Play(info.sound);
    m_boxes.show(info.type, messageCaption(info.type), m_language.text(info.index, QString::fromUtf8(info.italian)));
}

} // namespace tarvonel
