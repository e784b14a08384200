/*
 * Keeps the tips of the day in an INI file and walks through them one step at a time.
 * EnsureTipsFile writes the built-in Italian tips when the file is missing; after that, a step of
 * Sugnext reads the file, parses it into keys, tips and a position, computes the next position and
 * writes it back. The position lives in the file itself, under TipIndex, so it carries over from
 * one run to the next. The arithmetic (StepTipPosition) and the text change (WithTipPosition)
 * touch no file, which leaves reading and writing to two small helpers.
 */
#include "Tips.h"

#include "appdata/ProfileText.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <string_view>

namespace tarvonel {

namespace {

// A tips file is some tens of kilobytes; a larger one is not read.
constexpr qint64 kMaximumTipsBytes = 4 * 1024 * 1024;

// The tips "0" to "85", in order (UTF-8 here; the file is Windows-1252).
constexpr const char* kTips[] = {
    "Tarvonel Ombrisca custodisce le vostre password in schede cifrate, i file con estensione .ovn: ogni scheda è "
    "protetta da una Master Key che conoscete solo voi e senza la quale il suo contenuto non può essere letto.",
    "La versione 3 di Tarvonel introduce la cifratura dei file mediante tre diversi algoritmi: Rijndael, Twofish e "
    "Blowfish tramite i quali sarà possibile cifrare qualsiasi tipo di file, immagini e film.",
    "Per creare una nuova scheda scegliere la voce correlata nel menu File, oppure cliccare col mouse sul pulsante "
    "apposito. Il programma genera una scheda con i gruppi, sottogruppi ed icone di default.",
    "Per aprire una scheda esistente scegliere la voce Apri scheda dal menu file oppure cliccare col mouse sul "
    "pulsante relativo. ",
    "Per salvare le modifiche della scheda aperta scegliere Salva scheda dal menu File oppure premere Ctrl+Alt+V. Il "
    "comando si attiva solo quando la scheda contiene modifiche non ancora salvate.",
    "Con Salva scheda con nome (Ctrl+O) potete salvare la scheda aperta in un altro file, ad esempio su una chiavetta "
    "USB, scegliendo una nuova cartella e un nuovo nome.",
    "La Master Key può essere lunga fino a 40 caratteri. Scegliete una frase lunga e difficile da indovinare, con "
    "lettere maiuscole e minuscole, cifre e simboli: è l'unica chiave della vostra scheda.",
    "La Master Key non può essere recuperata in alcun modo: se la dimenticate, il contenuto della scheda resta "
    "illeggibile. Conservatene una copia in un luogo sicuro oppure usate un file chiave.",
    "Per cambiare la Master Key della scheda aperta scegliere Cambia Master Key (Maiusc+F3): la nuova chiave viene "
    "chiesta due volte e la scheda viene poi cifrata con la nuova chiave.",
    "Oltre che digitata, la Master Key può essere letta da un file chiave (estensione .qkf), a sua volta protetto: "
    "tenendo il file chiave su un supporto rimovibile, la scheda si apre solo quando il supporto è collegato.",
    "La tastiera virtuale permette di inserire la Master Key con il mouse: i caratteri vengono rimescolati, così chi "
    "registra i tasti premuti non può ricostruire la chiave.",
    "Il Tarvonel Nivlo Algorithm è una modalità di inserimento mascherato: mentre digitate un segreto il campo "
    "visibile mostra solo caratteri segnaposto, e il testo vero resta cifrato in memoria.",
    "Ogni scheda può essere cifrata con uno dei tre algoritmi disponibili, Rijndael, Twofish o Blowfish. Si sceglie "
    "nei Parametri di sicurezza (Maiusc+F2) e all'apertura viene riconosciuto dal file stesso.",
    "Mentre una scheda è aperta, le password dei record, la Master Key e la chiave dei record restano cifrate in "
    "memoria e vengono decifrate solo per il momento in cui servono.",
    "Le password sono ordinate in gruppi e sottogruppi. Per creare un gruppo scegliere Crea nuovo gruppo (Ctrl+G); "
    "con Crea nuovo sottogruppo il nuovo gruppo nasce dentro quello selezionato.",
    "Ogni gruppo può avere una propria icona, scelta fra le novantotto disponibili: un'icona ben scelta aiuta a "
    "riconoscere subito i gruppi della banca, della posta elettronica, del lavoro o dei siti web.",
    "Per rinominare un gruppo o cambiarne l'icona selezionarlo nell'albero e scegliere Modifica gruppo; per "
    "eliminarlo scegliere Cancella gruppo, che chiede conferma prima di procedere.",
    "Per inserire una nuova password nel gruppo selezionato scegliere Inserisci nuova password (Ctrl+S). Per ogni "
    "record si indicano l'identificativo, il sito web, il nome utente e la password.",
    "Per modificare un record selezionarlo nella lista e scegliere Modifica password (Ctrl+D); per eliminarlo "
    "scegliere Cancella password (Ctrl+L). Ricordate di salvare la scheda dopo le modifiche.",
    "Nell'editor dei record un indicatore valuta la robustezza della password mentre la scrivete: una password "
    "lunga, varia e senza sequenze prevedibili ottiene il punteggio più alto.",
    "Per copiare la password del record selezionato scegliere Inserisci password nella clipboard: la password viene "
    "decifrata solo per la copia e potete incollarla nel modulo di accesso.",
    "Con Inserisci Username nella clipboard (Ctrl+U) copiate il nome utente del record selezionato: insieme alla "
    "copia della password permette di compilare un accesso senza digitare nulla.",
    "Dopo una copia nella clipboard parte un conto alla rovescia, mostrato nella barra di stato: allo scadere "
    "Tarvonel svuota la clipboard. La durata si imposta nelle Opzioni e non è mai inferiore a 15 secondi.",
    "Per svuotare subito la clipboard scegliere Pulisci clipboard (Ctrl+B). Con Vedi clipboard potete controllare che "
    "cosa contiene prima di incollarlo altrove.",
    "Apri pagina Web (Ctrl+W) apre nel browser il sito indicato nel record selezionato: copiate poi nome utente e "
    "password dalla clipboard per accedere senza digitarli.",
    "Nelle Opzioni potete chiedere a Tarvonel di svuotare la clipboard anche alla chiusura del programma, così "
    "nessuna password copiata resta disponibile dopo la fine della sessione.",
    "Nella lista le password restano cifrate. Dal menu Decodifica password potete vedere in chiaro la password "
    "selezionata o tutte quelle della lista; Sostituisci password le nasconde di nuovo.",
    "La ricerca rapida della barra degli strumenti cerca in tutta la scheda il testo digitato quando premete Invio; i "
    "risultati compaiono nella lista e nel nodo Risultato ricerca dell'albero dei gruppi.",
    "La finestra Trova password permette di scegliere dove cercare, in quali campi e se distinguere maiuscole e "
    "minuscole; le scelte vengono ricordate per le ricerche successive.",
    "Il Riepilogo scheda mostra il file della scheda aperta, l'algoritmo di cifratura e il numero di gruppi e di "
    "record. Un riepilogo compare anche nella pagina iniziale della finestra principale.",
    "Sicurezza archivio (Maiusc+F5) esamina tutte le password della scheda e indica il record più sicuro, quello meno "
    "sicuro e il punteggio medio: un buon punto di partenza per rinnovare le password deboli.",
    "Analisi password (Maiusc+F6) scompone carattere per carattere la password del record selezionato e ne mostra la "
    "composizione in una tabella e in un grafico a barre.",
    "Il generatore Tarvonel Vandrel Algorithm (Ctrl+F6) crea password robuste da 5 a 40 caratteri attingendo fino a "
    "cinque insiemi di caratteri, e ne valuta subito la sicurezza.",
    "Il generatore scarta i caratteri ripetuti, le lettere vicine nell'alfabeto, la stessa lettera in maiuscolo e "
    "minuscolo e le sequenze di tasti vicini sulla tastiera, per password meno prevedibili.",
    "Se aprite il generatore dall'editor dei record, dalla finestra della Master Key o dalla cifratura dei file, "
    "premendo Ok la password generata viene inserita direttamente nel campo che lo ha richiamato.",
    "Il generatore può tenere una lista di analisi delle password prodotte con la loro valutazione; la lista si può "
    "esportare in un file di testo per confrontare i risultati.",
    "Con l'alfabeto personale (Maiusc+F4) ogni lettera e cifra viene sostituita da un carattere scelto da voi, a caso "
    "o a mano. L'alfabeto viene salvato nella scheda e serve per la stampa protetta.",
    "La stampa In chiaro elenca identificativo, sito web, nome utente e password dei record; la stampa In modo "
    "protetto scrive nome utente e password attraverso l'alfabeto personale, così il foglio da solo non basta.",
    "Dopo una stampa Tarvonel può svuotare la clipboard, se l'opzione corrispondente è attiva: nessuna password resta "
    "a disposizione di altri programmi.",
    "L'alfabeto personale può essere stampato come tabella di corrispondenze: conservate quel foglio lontano dalle "
    "stampe protette, così solo voi potrete rileggere le password.",
    "Blocco scheda copre il contenuto della finestra e disattiva tutti i comandi della scheda; per riprendere il "
    "lavoro occorre digitare di nuovo la Master Key.",
    "Dopo un tempo di inattività scelto nelle Opzioni, Tarvonel può bloccare la scheda, chiuderla, bloccarla e ridurre "
    "a icona il programma oppure terminarlo: scegliete la protezione che preferite.",
    "Nelle Opzioni potete chiedere che la scheda si blocchi quando il programma viene ridotto a icona, oppure quando "
    "la finestra perde il fuoco perché passate a un altro programma.",
    "Tarvonel resta sempre disponibile nell'area di notifica: l'icona cambia quando la scheda è bloccata e il suo "
    "menu, aperto con il tasto destro del mouse, offre i comandi più usati.",
    "Il menu File recenti ricorda fino a quindici schede: l'ultima aperta compare per prima, le altre in ordine di "
    "utilizzo. Basta un clic per riaprirne una.",
    "Tarvonel funziona in una sola copia alla volta: se lo avviate di nuovo mentre è già aperto, viene riportata in "
    "primo piano la finestra già presente invece di aprirne una seconda.",
    "La cifratura dei file (Ctrl+F7) trasforma file e cartelle in file .Criptato, scritti accanto agli originali. Un "
    "file originale viene eliminato solo dopo che la sua copia cifrata è completa.",
    "Prima della cifratura i file possono essere compressi: l'archivio che ne risulta occupa meno spazio e viene poi "
    "cifrato con l'algoritmo scelto fra Rijndael, Twofish e Blowfish.",
    "Per decifrare un file .Criptato caricarlo nella finestra di cifratura e premere Avvia decifrazione: serve la "
    "password usata per cifrarlo, mentre l'algoritmo viene riconosciuto da solo.",
    "Nella finestra di cifratura potete aggiungere file con la finestra di apertura, trascinandoli con il mouse oppure "
    "facendo cercare a Tarvonel tutti i file di una cartella e delle sue sottocartelle.",
    "La password dei file si scrive due volte: Avvia cifratura e Avvia decifrazione si attivano solo quando le due "
    "password coincidono, e premendo Invio nel campo di verifica il lavoro parte subito.",
    "Anche la password della cifratura dei file può essere inserita con la tastiera virtuale, letta da un file chiave "
    "o creata dal generatore, e un indicatore ne valuta la robustezza.",
    "Le password usate nelle cifrature della sessione vengono ricordate nella lista delle password temporanee, dove "
    "potete ritrovarle finché il programma resta aperto.",
    "Durante la cifratura e la decifrazione una barra di avanzamento mostra il lavoro svolto e la finestra continua a "
    "rispondere, anche con file molto grandi.",
    "La rubrica personale conserva i vostri contatti con un massimo di tre indirizzi di posta elettronica ciascuno, "
    "ordinati per iniziale del nome in schede alfabetiche.",
    "Dalla rubrica potete inviare file cifrati a un contatto: scegliete i file .Criptato e il destinatario, scrivete "
    "oggetto e messaggio, e Tarvonel passa tutto al vostro programma di posta.",
    "La password dei file cifrati non fa mai parte del messaggio di posta: comunicatela al destinatario per un'altra "
    "via, ad esempio a voce o per telefono.",
    "Backup delle schede in archivio (Ctrl+F8) raccoglie le schede scelte in un unico archivio ZIP, protetto se volete "
    "da una password: una copia di sicurezza da tenere lontano dal computer.",
    "Il backup sa anche ripristinare le schede: scegliete un archivio creato in precedenza e una cartella, e Tarvonel "
    "ne estrae tutti i file. Gli archivi creati vengono ricordati per poterli riscegliere.",
    "Fate un backup delle schede dopo ogni modifica importante: un disco guasto o un file cancellato per errore non vi "
    "faranno perdere le vostre password.",
    "Le Opzioni del programma (Ctrl+F9) raccolgono in sette pagine le impostazioni di sicurezza, memoria, interfaccia, "
    "estensioni, compressione, cifratura e dizionari.",
    "Nella pagina Interfaccia delle Opzioni potete scegliere colori e caratteri dell'albero dei gruppi e della lista "
    "delle password, e il colore dei pannelli dell'area di lavoro.",
    "Ogni evento del programma, come l'apertura, la chiusura, il blocco della scheda o la copia nella clipboard, può "
    "avere un proprio suono scelto nelle Opzioni; No Sound lo rende silenzioso.",
    "Nella pagina Estensioni delle Opzioni potete associare i file .ovn e .Criptato a Tarvonel: un doppio clic su una "
    "scheda o su un file cifrato lo apre direttamente nel programma.",
    "L'associazione dei file si può anche rimuovere dalle Opzioni: Tarvonel elimina soltanto le proprie voci e lascia "
    "intatte quelle degli altri programmi.",
    "Dalle Opzioni potete creare un collegamento a Tarvonel sul desktop, nel menu delle applicazioni oppure fra i "
    "programmi avviati automaticamente all'accesso.",
    "I dizionari di Tarvonel sono elenchi di parole italiane, inglesi e latine da cui vengono tratte parole casuali. "
    "Nella pagina Dizionari delle Opzioni potete cercare una parola e aggiungere quelle mancanti.",
    "Con Vedi cifratura potete aprire come testo il file della scheda in uso e constatare che il suo contenuto è "
    "completamente cifrato, illeggibile senza la Master Key.",
    "Seleziona lingua (Ctrl+F5) cambia la lingua dei menu e delle finestre: oltre all'italiano sono disponibili le "
    "lingue dei pacchetti presenti nella cartella del programma.",
    "Tarvonel è un programma portatile: opzioni, lingue, suggerimenti e le cartelle Schede, Contatti e Dizionari "
    "stanno nella cartella del programma, che potete portare con voi.",
    "Le nuove schede vengono proposte nella cartella Schede del programma, ma potete salvarle dove preferite; la "
    "cartella Contatti conserva i file della rubrica.",
    "Con Cerca aggiornamenti del menu Aiuto avviate in qualsiasi momento il programma di aggiornamento, che mostra le "
    "novità della nuova versione e la installa al posto di quella attuale.",
    "All'avvio Tarvonel controlla se sul sito è disponibile una versione più recente e, se c'è, chiede se aggiornare: "
    "rispondendo Sì parte il programma di aggiornamento.",
    "Prima di installare un aggiornamento, il programma di aggiornamento chiede a Tarvonel di chiudersi: se la scheda "
    "aperta contiene modifiche, vi viene chiesto se salvarle.",
    "Informazioni sulla cifratura (F4) descrive gli algoritmi con cui Tarvonel protegge le schede e i file, e il modo "
    "in cui le chiavi vengono custodite in memoria.",
    "La guida si apre con Contenuti (F1); Cerca per argomento (F2) e Iniziare con Tarvonel (F3) vi portano subito "
    "alle spiegazioni che cercate.",
    "La barra di stato mostra da quanto tempo è aperta la sessione, grazie al cronometro di Tarvonel, e la "
    "descrizione del comando su cui passa il mouse.",
    "Quando chiudete il programma con una scheda modificata e non ancora salvata, Tarvonel vi chiede se salvarla: "
    "nessuna modifica va perduta senza che lo abbiate deciso.",
    "Potete aprire una scheda con un doppio clic sul file .ovn oppure passandola a Tarvonel all'avvio: il programma "
    "mostra subito la finestra di apertura della scheda.",
    "Se avviate Tarvonel passandogli dei file che non sono schede, questi vengono caricati nella finestra di "
    "cifratura, pronti per essere cifrati o decifrati.",
    "Chiudi scheda (Ctrl+Alt+C) chiude la scheda aperta e toglie dalla memoria i suoi dati e le sue chiavi; Chiudi "
    "sessione (Ctrl+Alt+E) termina il programma.",
    "Visualizza tutte (Maiusc+F7) mostra nella lista tutti i record della scheda, qualunque sia il gruppo a cui "
    "appartengono; scegliendo un gruppo si torna ai suoi soli record.",
    "Una buona password è lunga almeno dodici caratteri e mescola lettere maiuscole e minuscole, cifre e simboli. "
    "Evitate nomi, date di nascita e parole del dizionario: il generatore lo fa per voi.",
    "Usate una password diversa per ogni sito: se un servizio viene violato, le altre restano al sicuro. Con Tarvonel "
    "non dovete ricordarle tutte, vi basta la Master Key.",
    "Il file chiave contiene, oltre alla chiave cifrata, parole casuali tratte dai dizionari che ne mascherano il "
    "contenuto: conservatelo lontano dalla scheda che apre.",
    "I suggerimenti del giorno si sfogliano con i pulsanti accanto al riquadro: Successivo tip mostra il suggerimento "
    "seguente, Precedente tip torna a quello appena letto.",
};
// The keys written to the file are the array indices, so this count ties the table to the keys 0
// to 85. A comma lost between two tips would silently join their string literals into one tip and
// shift those after it; the build stops here instead. Change the number together with the table.
static_assert(std::size(kTips) == 86);

// Gives an empty array when the conversion returns nothing. In BuiltInTipsBytes such a line would
// shrink to its bare line end, and parse would then skip it, so new tips must keep to characters
// that Windows-1252 has.
QByteArray cp1252Bytes(const QString& text)
{
    const std::optional<std::string> bytes = cp1252::fromUnicode(text);
    return bytes ? QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())) : QByteArray();
}

// The reverse direction, used by parse for keys and tips. It works on one piece of a line at a
// time, after the line has been split as bytes.
QString fromCp1252(const QByteArray& bytes)
{
    // The view only borrows the array's memory, which the caller keeps alive during the call.
    return cp1252::toUnicode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// GetPrivateProfileInt: an optional sign and the leading digits; anything else is 0. The value is held
// within the 64-bit range whatever its length.
qint64 profileInt(const QByteArray& text)
{
    // The sign is taken at the very first character, so blanks must be trimmed beforehand; valueOf
    // does that for parse.
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+'))
        ++i;
    qint64 value = 0;
    // The largest value from which one more digit still fits: the limit is 922337203685477570, and
    // ten times that plus 9 is 9223372036854775709, below the qint64 maximum of
    // 9223372036854775807. Once the value has reached the limit it stays there, however many
    // digits follow, so the multiplication cannot overflow.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 10;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    // The sign is applied last, so both directions share one limit: "-12abc" gives -12, "+7" gives
    // 7, and "abc" or an empty text gives 0.
    return negative ? -value : value;
}

// Returns false when the write fails. EnsureTipsFile passes that on to its caller, while
// Sugnext::Step ignores it.
bool writeTipsFile(const QString& path, const QByteArray& bytes)
{
    // The path goes over as bytes in the encoding of the file system; the content is handed on as
    // a view, without a copy made here.
    return tryWriteFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Returns the whole content or nothing, so that Step does not work on part of a file: it writes
// the bytes it got back with a new position, and a truncated read would cost the file its
// remaining tips.
std::optional<QByteArray> readTipsFile(const QString& path)
{
    QFile file(path);
    // A missing file ends here too, since it cannot be opened for reading. The size is checked
    // before reading, so an oversized file is not loaded into memory first; one of exactly 4 MiB
    // is still accepted.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumTipsBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll reports a read error only by returning fewer bytes, so the length is compared with
    // the file's size. A file whose size changed during the read is refused in the same way.
    if (bytes.size() != file.size())
        return std::nullopt;
    return bytes;
}

} // namespace

// The content of a new tips file as text lines without line ends: the [Tips] section first, then
// [TipIndex]. The list is built at the first call and shared by later ones, so the returned
// reference stays valid while the program runs.
const QStringList& BuiltInTipLines()
{
    static const QStringList lines = [] {
        // The headers and the index key must match the names parse compares with, or a freshly
        // written file would be read as having no tips.
        QStringList l{QStringLiteral("[Tips]")};
        for (std::size_t i = 0; i < std::size(kTips); ++i)
            l << QString::number(i) + QLatin1Char('=') + QString::fromUtf8(kTips[i]);
        // Position 0 stands for the tip last shown, not the one to show next. With a new file the
        // first NextTip therefore goes to tip 1, and tip 0 comes up after tip 85.
        l << QStringLiteral("[TipIndex]") << QStringLiteral("TipIndex=0");
        return l;
    }();
    return lines;
}

// Encodes line by line in the character set that parse expects and ends the lines with CR LF.
// profile::setValue takes over that line end from the section header if it has to add a line
// later.
QByteArray BuiltInTipsBytes()
{
    QByteArray bytes;
    for (const QString& line : BuiltInTipLines())
        bytes += cp1252Bytes(line) + "\r\n";
    return bytes;
}

// The search ignores case because the file's name may be spelled differently on a file system that
// tells upper and lower case apart. EnsureTipsFile uses the same path for its check and for its
// write, so it also depends on getting a usable path when there is no such file yet.
QString TipsFilePath(const QString& programDir)
{
    return findFileIgnoringCase(programDir, QString::fromLatin1(kTipsFileName));
}

// Returns true when the file is there at the end, whether found or just written, and false when
// writing it failed. Step does not create the file, so this has to run before the first tip is
// asked for.
bool EnsureTipsFile(const QString& programDir)
{
    const QString path = TipsFilePath(programDir);
    // An existing file is left alone without a look at its content, which keeps edited tips and
    // the stored position.
    if (QFileInfo::exists(path))
        return true;
    return writeTipsFile(path, BuiltInTipsBytes());
}

// Reads the lines once from top to bottom, remembering which section it is in. It fills two lists
// that run in parallel, so keys[i] belongs to tips[i], and the tip position is an index into them,
// not the number written as the key. With "5=a" and "9=b", position 1 means the tip "b". Unknown
// sections and lines without a key are passed over, so any input gives a result, if need be one
// without tips.
TipsFile TipsFile::parse(const QByteArray& bytes)
{
    TipsFile result;
    // Entries above the first header belong to no section and are skipped, which is why the state
    // starts as Other.
    enum class In { Other, Tips, Index } in = In::Other;
    bool tipsSeen = false;
    bool indexSeen = false;
    bool positionSeen = false;
    // The first line of each key, by its case-folded name: one lookup per line, whatever the file holds.
    QHash<QString, qsizetype> firstOfKey;
    for (const profile::Line& line : profile::splitLines(bytes)) {
        if (const auto section = profile::sectionName(line.text)) {
            // Only the first section of each name counts, as for a profile file.
            in = In::Other;
            // The flag is tested as well as the name: a second [Tips] section leaves the state at
            // Other, and its entries are ignored. The same goes for [TipIndex], whose first
            // section is also the one that setValue changes, so the position is read where it is
            // written.
            if (cp1252::equalWithoutCase(*section, "Tips") && !tipsSeen) {
                in = In::Tips;
                tipsSeen = true;
            } else if (cp1252::equalWithoutCase(*section, "TipIndex") && !indexSeen) {
                in = In::Index;
                indexSeen = true;
            }
            continue;
        }
        const auto key = profile::keyName(line.text);
        // Here an empty key, as in "=text", is dropped as well. Comments and blank lines give no
        // key at all, so none of these take up a position in the list.
        if (!key || key->isEmpty())
            continue;
        if (in == In::Tips) {
            // The spelling from the file goes into the key list; the folded form below serves only
            // for the lookup.
            const QString name = fromCp1252(*key);
            // A repeated key reads the value of its first line.
            const QString folded = name.toCaseFolded();
            // The repeated line still gets its own place in both lists. "A=x" followed by "a=y"
            // gives the keys A and a with the tips x and x, and a step counts them as two tips.
            if (const auto first = firstOfKey.constFind(folded); first != firstOfKey.cend()) {
                result.tips << result.tips[*first];
            } else {
                // The size is taken before the key is appended below, so it is the index of this
                // very line. Appending the key first would make the entry point one place too far.
                firstOfKey.insert(folded, result.keys.size());
                result.tips << fromCp1252(profile::valueOf(line.text));
            }
            // Runs for first and repeated keys alike, which keeps both lists at the same length.
            result.keys << name;
        } else if (in == In::Index && !positionSeen && cp1252::equalWithoutCase(*key, "TipIndex")) {
            // Only the first TipIndex line counts, the same one that setValue would replace. A
            // value that is not a number reads as 0, and a negative or huge one is passed on as it
            // is, because StepTipPosition deals with the range.
            result.position = profileInt(profile::valueOf(line.text));
            positionSeen = true;
        }
    }
    return result;
}

// Works on the raw bytes of the file, not on the parsed result. The tips are thus not converted to
// Unicode and back, and comments, other sections and line ends survive the update. If the section
// or its key is missing it is added, so a tips file without any position gets one at the first
// step.
QByteArray WithTipPosition(const QByteArray& bytes, qint64 position)
{
    return profile::setValue(bytes, "TipIndex", "TipIndex", QByteArray::number(position));
}

// Gives the position to show and store, between 0 and count - 1, or 0 when there are no tips. With
// 86 tips, Next goes from 84 to 85 and from 85 to 0. Previous goes from 85 to 84 and from 2 to 1,
// stays at 1, and goes from 0 to 1. A stored -3 is first taken as 86, so Next gives 0 and Previous
// gives 85; a stored 5000 becomes 87, from which both directions give 0.
qint64 StepTipPosition(qint64 stored, qsizetype count, TipStep step)
{
    // Past the end: a negative position (which would index before the first tip) and one so large that
    // a step could overflow.
    qint64 n = stored < 0 ? count : std::min<qint64>(stored, qint64(count) + 1);
    // The clamped value is at most count + 1, so adding or subtracting one cannot overflow.
    if (step == TipStep::Next) {
        n += 1;
        // The comparison is >= because a stored position may lie beyond the end, for instance
        // after tips were deleted from the file. It also covers an empty list: 0 + 1 >= 0 gives 0.
        if (n >= count)
            n = 0;
    } else {
        n -= 1;
        // The lower stop is 1, not 0, so going back does not wrap round to the end of the list.
        if (n <= 0)
            n = 1;
        // Needed after the lower stop: in a list with a single tip the 1 set above is already past
        // the end and becomes 0. A stored position beyond count ends here as well.
        if (n >= count)
            n = 0;
    }
    return n;
}

QString Sugnext::NextTip()
{
    return Step(TipStep::Next);
}

QString Sugnext::PrevTip()
{
    return Step(TipStep::Previous);
}

// Does one complete step: read, parse, move, store, return. No position is held in the object, so
// a change made to the file between two calls takes effect at the next one. An unset file name is
// a mistake of the caller and throws; a file that cannot be read just gives an empty string.
QString Sugnext::Step(TipStep direction)
{
    // Checked before the file is touched, so the exception leaves everything as it was.
    if (TipFileName.isEmpty())
        throw TipError(kTipFileNameMissing);
    const std::optional<QByteArray> bytes = readTipsFile(TipFileName);
    // Leaves before anything is written: without the old bytes, an update would replace the file
    // by one holding nothing but the position.
    if (!bytes)
        return {};
    const TipsFile file = TipsFile::parse(*bytes);
    // The count comes from the keys; parse keeps both lists equally long, so the position fits the
    // tips too.
    const qint64 n = StepTipPosition(file.position, file.keys.size(), direction);
    // With no tips the position is 0 and so is the list's size, so the test fails and an empty
    // string is returned instead of reading outside the list.
    const QString tip = n < file.tips.size() ? file.tips[static_cast<qsizetype>(n)] : QString();

    // Built from the bytes read above, so the file is read once per step. When the position stays
    // the same, as with Previous at tip 1, the result is normally identical to the old bytes and
    // the write below is skipped.
    const QByteArray updated = WithTipPosition(*bytes, n);
    // A failed write keeps the old file; the tip is shown all the same.
    if (updated != *bytes)
        (void)writeTipsFile(TipFileName, updated);
    // Returned after the attempt to store the position. If that write failed, the next call starts
    // from the old position and shows this same tip again.
    return tip;
}

} // namespace tarvonel
