// The texts of the options window: one table, with the few texts composed at run time.
#include "Opzioni.h"

#include "ui/LanguageMap.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace tarvonel {

namespace {

using P = TextProperty;
using F = LanguageTextForm;

// A check box or radio button with a long text shows it in the label "<name>Caption" beside it.
// A pack gives most texts without their trailing "..." or ":".
constexpr WindowText kTexts[] = {
    {nullptr, 459, "Opzioni del programma...", P::WindowTitle},
    {"Label20", 460, "Opzioni di tarvonel"},
    {"Label21", 461, "Configurazione ed impostazioni del programma"},
    {"TabSheet1", 462, "Sicurezza", P::TabCaption},
    {"TabSheet2", 463, "Memoria", P::TabCaption},
    {"TabSheet3", 464, "Estensioni", P::TabCaption},
    {"TabSheet4", 465, "Interfaccia", P::TabCaption},
    {"TabSheet5", 466, "Compressione", P::TabCaption},
    {"TabSheet6", 467, "Cifratura", P::TabCaption},
    {"TabSheet7", 468, "Dizionari", P::TabCaption},

    {"Gb1", 469, "Inattività programma...", P::Caption, F::Ellipsis},
    {"Label29", 470,
     "Se l'utente abbandona il terminale\nsenza chiudere la scheda aperta,\ndopo il tempo indicato il programma\n"
     "esegue l'azione scelta in questo\nriquadro. Il tempo di inattività\nsi imposta in minuti in questa\n"
     "pagina delle opzioni di Tarvonel!"},
    {"Rb1", 471, "Blocca scheda...", P::Caption, F::Ellipsis},
    {"Rb2", 472, "Chiudi scheda...", P::Caption, F::Ellipsis},
    {"Rb6", 473, "Riduci a icona...", P::Caption, F::Ellipsis},
    {"Cb3", 474, "Blocca la scheda quando il programma è ridotto a icona"},
    {"Rb3", 475, "Chiudi programma...", P::Caption, F::Ellipsis},
    {"Label1", 476, "Dopo il seguente numero di minuti:", P::Caption, F::Colon},
    {"Cb8", 477, "Consenti gestione di Tarvonel Nivlo Algorithm"},
    {"Cb9", 478, "Blocca la scheda se si accede al desktop di windows"},

    {"Gb2", 479, "Clipboard di windows...", P::Caption, F::Ellipsis},
    {"Label14", 480,
     "Tarvonel dialoga con la clipboard\nper copiare nomi utente e password\nnegli altri programmi. Pulire la\n"
     "clipboard dopo l'uso impedisce che\naltri la leggano: è consigliabile\nlimitare la permanenza a tempi\n"
     "brevi di suddetti valori!"},
    {"Rb4", 481, "Pulisci alla chiusura del programma"},
    {"Rb5Caption", 482, "Pulisci dopo il seguente numero di secondi:", P::Caption, F::Ellipsis},
    {"Cb1Caption", 483, "Pulisci alla chiusura se contiene dei valori"},
    {"Gb3", 484, "Master key e password su scheda...", P::Caption, F::Ellipsis},
    {"Cb7", 485, "Cifra sempre la Master Key quando contenuta nella memoria centrale"},
    {"Cb2", 486, "Cifra sempre le password  quando contenute nella memoria centrale"},
    {"Label3", 487, "Opzioni di sperimentazione utente"},
    {"Cb4", 488, "Dopo ogni stampa elimina sempre code e riferimenti"},

    {"Cb5", 489, "File cifrati in archivio...", P::Caption, F::Ellipsis},
    {"Cb6", 490, "Schede in archivio...", P::Caption, F::Ellipsis},
    {"Label2", 491, "L'associazione consente di aprire i file dalla shell di windows con un doppio click"},
    {"Label4", 492, "Tarvonel nell'ambiente windows:", P::Caption, F::Colon},
    {"Sbas", 493, "&Associa icona"},
    {"SbRim", 494, "&Rimuovi icona"},
    {"Sbas", 495, "Associa icona|Consente di associare l'icona del programma ai file cifrati e alle schede", P::Hint},
    {"SbRim", 496, "Rimuove icona|Consente di rimuovere l'icona del programma ai file cifrati e alle schede", P::Hint},
    {"SbPul", 497, "A&nnulla"},
    {"SbPul", 498, "Annulla selezione|Annulla la selezione effettuata per tarvonel in ambiente windows", P::Hint},
    {"Cbox1", 499, "Desktop", P::ItemText, F::AsIs, 0},
    {"Cbox1", 500, "Documenti", P::ItemText, F::AsIs, 1},
    {"Cbox1", 501, "Programmi", P::ItemText, F::AsIs, 2},
    {"Cbox1", 502, "Menu Start", P::ItemText, F::AsIs, 3},
    {"Cbox1", 503, "Esecuzione automatica", P::ItemText, F::AsIs, 4},
    {"Label18", 504, "Le estensioni della shell consentono\ndi aprire schede e file con un doppio\nclick del mouse"},

    {"Gb4", 505, "Componenti interfaccia grafica...", P::Caption, F::Ellipsis},
    {"Cb10", 506, "Colori"},
    {"Cb11", 507, "Font"},
    {"Cbcol", 508, "Selezionare componenti|Consente di selezionare i componenti dell'interfaccia grafica", P::Hint},
    // With no component chosen the list says what to do, in the words of its hint.
    {"Cbcol", 508, "Selezionare componenti", P::Placeholder, F::ShortPart},
    {"Cbcol", 509, "Lista gruppi password", P::ItemText, F::AsIs, 0},
    {"Cbcol", 510, "Lista password", P::ItemText, F::AsIs, 1},
    {"Cbcol", 511, "Pannelli area di lavoro", P::ItemText, F::AsIs, 2},
    {"SbCol", -1, "Colori..."},
    {"SbFont", -1, "Font..."},
    {"SbRip", -1, "Ripristina"},
    {"SbCol", 512, "Colori componente|Consente di selezionare i colori per il componente in esame", P::Hint},
    {"SbFont", 513, "Font componente|Consente di selezionare i font per il componente in esame", P::Hint},
    {"SbRip", 514, "Ripristina valori|Consente il ripristino dei valori di default", P::Hint},
    {"Label5", 536, "Eventi del programma:", P::Caption, F::Colon},
    {"Gb5", 537, "Visualizza icone...", P::Caption, F::Ellipsis},
    {"Cb12", 538, "Nel popup menu della griglia gruppi"},
    {"Cb13", 539, "Nel popup menu della griglia password"},
    {"Cb14", 540, "Nel menu della try bar"},
    {"Label6", 541, "Suoni:", P::Caption, F::Colon},
    {"SbTest", 542, "Test del suono|Effettua il test del suono selezionato", P::Hint},
    {"SbApri", 543, "Sfoglia"},
    {"SbApri", -1, "Sfoglia cartelle|Seleziona i suoni presenti nel sistema", P::Hint},

    {"Gb6", 544, "Selezionare il livello di compressione per i file da cifrare...", P::Caption, F::Ellipsis},
    {"Cblevel", 352, "Massimo", P::ItemText, F::AsIs, 0},
    {"Cblevel", 353, "Veloce", P::ItemText, F::AsIs, 1},
    {"Cblevel", 354, "Normale", P::ItemText, F::AsIs, 2},
    {"Cblevel", 355, "Nessuno", P::ItemText, F::AsIs, 3},
    {"Cbackup", 352, "Massimo", P::ItemText, F::AsIs, 0},
    {"Cbackup", 353, "Veloce", P::ItemText, F::AsIs, 1},
    {"Cbackup", 354, "Normale", P::ItemText, F::AsIs, 2},
    {"Cbackup", 355, "Nessuno", P::ItemText, F::AsIs, 3},
    {"Label9", 345, "Comprimi i file con dimensione < = a Kb:"},
    {"Label15", 545,
     "Tarvonel è in grado di comprimere\ni file prima di cifrarli: i file più\npiccoli della dimensione indicata\n"
     "vengono archiviati e compressi con\nil livello scelto, senza bisogno di\nalcun programma di compressione\n"
     "presente nel proprio sistema."},
    {"Cb15", 546, "Genera una password random per il file compresso"},
    {"Cb16", 547, "Inserisci la password durante il processo di compressione"},
    {"Gb7", 548, "Selezionare il livello di compressione per i file di backup..."},

    {"Gb8", 549, "Genera stringa anti Brute Force Attack..."},
    {"Sbanti", -1, "Genera"},
    {"Sbanti", 550, "Genera stringa|Genera la stringa per la difesa delle password", P::Hint},
    {"Cb17", 551, "Applica stringa alla Master key delle schede"},
    {"Cb18", 552, "Applica stringa alla Master key dei file cifrati"},
    {"Label16", 553,
     "La stringa generata casualmente\nsi aggiunge alle chiavi delle schede\ne dei file cifrati e ne aumenta la\n"
     "robustezza dal punto di vista della sicurezza!"},
    {"Gb9", 554, "Cifratura dei file...", P::Caption, F::Ellipsis},
    {"Cb19", 555, "Indica l'algoritmo di cifratura utilizzato"},
    {"Cb20Caption", 556, "Crea una lista temporanea e protetta delle password da memorizzare in archivio"},
    {"Cb21Caption", 557, "Cancella immediatamente la password dalla lista quando viene memorizzata in archivio"},

    {"Cbdiz", 294, "Dizionario italiano", P::ItemText, F::AsIs, 0},
    {"Cbdiz", 295, "Dizionario inglese", P::ItemText, F::AsIs, 1},
    {"Cbdiz", 296, "Dizionario latino", P::ItemText, F::AsIs, 2},
    {"Gb10", 558, "Selezionare il dizionario da aggiornare..."},
    {"Label11", 559, "Rapporto:", P::Caption, F::Colon},
    {"Label12", 559, "Rapporto:", P::Caption, F::Colon},
    {"Label13", 560, "Digitare il vocabolo da ricercare:", P::Caption, F::Colon},
    {"Label17", 561,
     "Il programma è in grado di\nricercare un vocabolo nel dizionario\nscelto e di aggiungerlo quando manca.\n"
     "I dizionari forniscono le parole con\ncui il programma nasconde le chiavi\nnei file delle chiavi, in modo\n"
     "veloce ed affidabile!"},
    {"SbRic", 562, "R&icerca", P::Caption, F::Ampersand},
    {"SbAg", 563, "A&ggiorna", P::Caption, F::Ampersand},
    {"SbRic", 564, "Ricerca vocabolo|Avvia la ricerca del vocabolo digitato", P::Hint},
    {"SbAg", 565, "Aggiorna dizionario|Aggiorna il dizionario con il nuovo vocabolo", P::Hint},
};

} // namespace

void TFrmOpzioni::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // A wrapped caption names its button for the screen reader.
    for (QLabel* caption : findChildren<QLabel*>()) {
        if (caption->objectName().endsWith(QStringLiteral("Caption")) && caption->buddy())
            caption->buddy()->setAccessibleName(caption->text());
    }
    EdRic->setToolTip(
        PlainToolTip(Text(122, QStringLiteral("Premere Esc per annullare la digitazione")) + QLatin1Char('\n') +
                     Text(573, QStringLiteral("Digitare il vocabolo da ricercare nel dizionario attivo"))));

    // The event tree: node 0 is always "Tarvonel".
    QTreeWidgetItemIterator it(Tw1);
    for (; *it; ++it) {
        const int index = (*it)->data(0, Qt::UserRole).toInt();
        if (index > 0)
            (*it)->setText(0, Text(514 + index, (*it)->data(0, Qt::UserRole + 1).toString()));
    }
}

} // namespace tarvonel
