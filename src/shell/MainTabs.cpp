/*
 * Builds the tip panel and the six tab pages, then keeps them current as the card, the lock state
 * and the language change. buildTipPanel and buildTabs must run before the methods that update
 * their widgets. showCardSummary reads the shared state and spreads the result of summarizeCard
 * over the first page. Tab changes go through one handler that resets the inactivity time, stops
 * the clipboard countdown and resets the cipher trial. Clicks on the path and size changes of the
 * page area arrive in eventFilter.
 */
#include "MainTabs.h"

#include "CardSummary.h"
#include "CipherViewer.h"
#include "DataModule.h"
#include "MainPictures.h"
#include "NivloTest.h"
#include "TipButtons.h"
#include "generator/Genera.h"
#include "ui/Icons.h"
#include "ui/WindowParts.h"

#include <QEvent>
#include <QFileInfo>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace tarvonel {

namespace {

// Joins the lines with newlines up to the nullptr, so each array passed in must end with one. The
// bytes are read as UTF-8, which the accented letters need.
QString descriptionText(const char* const* lines)
{
    QStringList text;
    for (; *lines; ++lines)
        text << QString::fromUtf8(*lines);
    return text.join(QLatin1Char('\n'));
}

const char* const kDictionaryDescription[] = {
    "Ogni password viene valutata confrontandola con tre dizionari:",
    "italiano, inglese e latino. Una password che contiene parole",
    "dei dizionari è più facile da indovinare e riceve un punteggio",
    "più basso. I dizionari si aggiornano dalle Opzioni del programma,",
    "alla voce Dizionari, aggiungendo nuove parole.",
    nullptr,
};

const char* const kGeneratorDescription[] = {
    "Tarvonel Vandrel Algorithm genera password forti da 5 a 40",
    "caratteri, scegliendo fra cifre, minuscole, maiuscole, caratteri",
    "speciali ed estesi. Scarta caratteri ripetuti, lettere vicine",
    "nell'alfabeto o sulla tastiera, e valuta ogni password generata",
    "anche rispetto ai dizionari.",
    nullptr,
};

const char* const kNivloDescription[] = {
    "Tarvonel Nivlo Algorithm protegge anche il testo che si digita:",
    "il campo mostra solo segnaposto, mentre i caratteri restano",
    "cifrati in memoria con Rijndael e una chiave che cambia ad ogni",
    "tasto. Neppure chi legge il contenuto della finestra vede la",
    "password. Provarlo qui, scegliendo la lunghezza della chiave.",
    nullptr,
};

// The three dictionaries' pictures and names, from grid row 1 on.
void addDictionaryRows(QGridLayout* grid, QWidget* page, const char* const (&images)[3], const char* const (&labels)[3])
{
    static const char* const names[] = {"Italiano", "Inglese", "Latino"};
    for (int i = 0; i < 3; ++i) {
        // Index 0 gives icon 101 in row 1 and index 2 gives icon 103 in row 3; row 0 stays free
        // for the heading and row 4 for the button.
        grid->addWidget(makeImage(page, images[i], icons::small(101 + i), 16), i + 1, 1);
        grid->addWidget(makeLabel(page, labels[i], QString::fromLatin1(names[i])), i + 1, 2);
    }
}

} // namespace

// The services are held by reference and must outlive this object.
MainTabs::MainTabs(ShellServices& services, Actions actions) : m_services(services), m_actions(std::move(actions)) {}

QWidget* MainTabs::buildTipPanel()
{
    // Made without a parent: the caller has to place the panel in a layout or window, while
    // m_panel1 is kept for showTip.
    m_panel1 = new QGroupBox;
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedWidth(300);
    auto* layout = new QVBoxLayout(m_panel1);
    auto* title = makeLabel(m_panel1, "Lab_tip", QStringLiteral("  Suggerimento del giorno: sapevi che..."));
    // The panel keeps its width; a larger font puts the heading on two lines.
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* tip = new QPlainTextEdit(m_panel1);
    tip->setObjectName(QStringLiteral("stip"));
    tip->setReadOnly(true);
    // The tip is only for reading, so neither Tab nor a click gives it the keyboard focus.
    tip->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tip, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QToolButton* tipButtons[2] = {};
    for (const char* name : {"Tbprev", "Tbsuc"}) {
        auto* b = new QToolButton(m_panel1);
        b->setObjectName(QString::fromLatin1(name));
        // The third letter tells the buttons apart: 'p' in Tbprev, 's' in Tbsuc. The same test
        // picks the icon, the tool tip and the array slot, so a renamed button must still pass it.
        b->setIcon(icons::named(name[2] == 'p' ? "go-previous" : "go-next"));
        b->setToolTip(QString::fromUtf8(name[2] == 'p' ? "Precedente tip" : "Successivo tip"));
        tipButtons[name[2] == 'p' ? 0 : 1] = b;
        buttons->addWidget(b);
    }
    new TipButtons(m_services.programDir, m_tips, tip, tipButtons[0], tipButtons[1]);
    layout->addLayout(buttons);
    return m_panel1;
}

QTabWidget* MainTabs::buildTabs()
{
    using icons::small;
    m_pageControl = new QTabWidget;
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    // Pages start without a parent and addTab hands them to the tab widget, which then owns them.
    // The object name matters later: the tab change handler looks for TabSheet5.
    auto page = [this](const char* name, const QString& caption, const QIcon& icon) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        m_pageControl->addTab(w, icon, caption);
        return w;
    };
    auto row = [](QGridLayout* grid, int r, QWidget* image, QLabel* label) {
        grid->addWidget(image, r, 0);
        grid->addWidget(label, r, 1);
    };

    // "Tarvonel": the card summary.
    QWidget* home = page("TabSheet1", QStringLiteral("Tarvonel"), small(62));
    auto* homeLayout = new QHBoxLayout(home);
    auto* shape1 = new QFrame(home);
    shape1->setObjectName(QStringLiteral("Shape1"));
    auto* shapeLayout = new QHBoxLayout(shape1);
    shapeLayout->setContentsMargins(0, 0, 0, 0);
    auto* gb1 = new QGroupBox(shape1);
    gb1->setObjectName(QStringLiteral("Gb1"));
    auto* grid = new QGridLayout(gb1);
    // Kept in a member because eventFilter compares the clicked widget with it and showCipherView
    // reads the path back from its text.
    m_label2 = makeLabel(gb1, "Label2", QString());
    row(grid, 0, makeImage(gb1, "Image2", small(62), 16), m_label2);
    row(grid, 1, makeImage(gb1, "Image3", small(17), 16), makeLabel(gb1, "Label3", QString()));
    row(grid, 2, makeImage(gb1, "Image4", small(100), 16), makeLabel(gb1, "Label4", QString()));
    row(grid, 3, makeImage(gb1, "Image9", small(21), 16),
        makeLabel(gb1, "Label8", QString::fromUtf8("Stampa degli archivi password in modalità protetta")));
    row(grid, 4, makeImage(gb1, "Image11", small(39), 16),
        makeLabel(gb1, "Label9", QStringLiteral("Generazione automatica alfabeto personalizzato")));
    row(grid, 5, makeImage(gb1, "Image12", small(86), 16),
        makeLabel(gb1, "Label10", QStringLiteral("Procedura di Backup compatibile ZIP e RAR")));
    grid->setColumnStretch(1, 1);
    // Row 6 is empty and takes the spare height, which keeps the six lines together at the top.
    grid->setRowStretch(6, 1);
    shapeLayout->addWidget(gb1, 1);
    homeLayout->addWidget(shape1, 1);
    // A click on the card file's path opens the cipher viewer.
    m_label2->installEventFilter(this);

    // "Cifratura": the three ciphers.
    QWidget* ciphers = page("TabSheet2", QStringLiteral("Cifratura"), small(12));
    auto* cgrid = new QGridLayout(ciphers);
    row(cgrid, 0, makeImage(ciphers, "Image14", small(59), 16),
        makeLabel(ciphers, "Label11", QStringLiteral("Password allocate in memoria")));
    row(cgrid, 1, makeImage(ciphers, "Image15", small(81), 16),
        makeLabel(ciphers, "Label12", QStringLiteral("Archivi password nel disco rigido")));
    row(cgrid, 2, makeImage(ciphers, "Image16", small(12), 16),
        makeLabel(ciphers, "Label13", QStringLiteral("File cifrati e compressi")));
    auto* cipherNames = makeLabel(ciphers, "Lab_cifre",
                                  QStringLiteral("Rijndael (AES) 256 bit  ·  Twofish 256 bit  ·  Blowfish 256 bit"));
    cgrid->addWidget(cipherNames, 3, 1);
    cgrid->setColumnStretch(1, 1);
    cgrid->setRowStretch(4, 1);

    // "Dizionari".
    QWidget* dictionaries = page("TabSheet3", QStringLiteral("Dizionari"), small(101));
    auto* dgrid = new QGridLayout(dictionaries);
    auto* labDiz = makeLabel(dictionaries, "Lab_diz", descriptionText(kDictionaryDescription));
    labDiz->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The description spans rows 0 to 4, beside the heading, the three dictionaries and the button
    // in columns 1 and 2.
    dgrid->addWidget(labDiz, 0, 0, 5, 1);
    addDictionaryRows(dgrid, dictionaries, {"Image23", "Image24", "Image25"}, {"Label24", "Label25", "Label26"});
    dgrid->addWidget(makeImage(dictionaries, "Image22", small(13), 16), 0, 1);
    dgrid->addWidget(makeLabel(dictionaries, "Label22", QStringLiteral("Dizionari:")), 0, 2);
    auto* sbAg = new QPushButton(small(26), QStringLiteral("&Aggiorna"), dictionaries);
    sbAg->setObjectName(QStringLiteral("SbAg"));
    sbAg->setMinimumWidth(sbAg->sizeHint().width() + 2 * kDialogSpacing);
    // Calling an empty std::function throws, so both actions must be set when MainTabs is made.
    connect(sbAg, &QPushButton::clicked, this, [this] { m_actions.openDictionaries(); });
    dgrid->addWidget(sbAg, 4, 1, 1, 2);
    dgrid->setColumnStretch(0, 1);

    // "Vandrel": the generator.
    QWidget* vandrel = page("TabSheet4", QStringLiteral("Vandrel"), small(100));
    auto* vgrid = new QGridLayout(vandrel);
    auto* shape3 = new QFrame(vandrel);
    shape3->setObjectName(QStringLiteral("Shape3"));
    auto* shape3Layout = new QVBoxLayout(shape3);
    shape3Layout->setContentsMargins(0, 0, 0, 0);
    shape3Layout->addWidget(makeLabel(shape3, "Lab_vand", descriptionText(kGeneratorDescription)), 0, Qt::AlignTop);
    vgrid->addWidget(shape3, 0, 0, 5, 1);
    vgrid->addWidget(makeImage(vandrel, "Image13", small(13), 16), 0, 1);
    vgrid->addWidget(makeLabel(vandrel, "Label17", QStringLiteral("Dizionari:")), 0, 2);
    addDictionaryRows(vgrid, vandrel, {"Image18", "Image19", "Image20"}, {"Label18", "Label19", "Label20"});
    auto* svandrel = new QPushButton(small(100), QStringLiteral("&Vandrel"), vandrel);
    svandrel->setObjectName(QStringLiteral("Svandrel"));
    svandrel->setMinimumWidth(svandrel->sizeHint().width() + 2 * kDialogSpacing);
    connect(svandrel, &QPushButton::clicked, this, [this] {
        // A running clipboard countdown is stopped before the generator opens, as it is on a tab
        // change and on typing in the test field.
        m_actions.cancelClipboardCountdown();
        m_services.host.ShowGenerator(generator::kNoCaller, {});
    });
    vgrid->addWidget(svandrel, 4, 1, 1, 2);
    vgrid->setColumnStretch(0, 1);

    // "Nivlo": the masked-input test.
    QWidget* nivlo = page("TabSheet5", QStringLiteral("Nivlo"), small(109));
    auto* nrow = new QHBoxLayout(nivlo);
    // The description flows in the room the test box leaves it.
    QString nivloText = descriptionText(kNivloDescription).replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* labNivlo = makeLabel(nivlo, "Lab_nivlo", nivloText);
    labNivlo->setWordWrap(true);
    labNivlo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nrow->addWidget(labNivlo, 1);
    m_nivloTest = new TNivloTest(m_services.modulo.Nivlo, m_services.modulo.nivloKey, nivlo);
    m_nivloTest->setObjectName(QStringLiteral("NivloTest"));
    // The lambda looks the action up when it is called and captures this, so MainTabs must still
    // exist whenever the test field is typed in.
    m_nivloTest->SetCancelClipboardCountdown([this] { m_actions.cancelClipboardCountdown(); });
    nrow->addWidget(m_nivloTest, 0, Qt::AlignTop);

    // "Windows...": shortcuts to tools of the desktop, which have no equivalent here.
    QWidget* system = page("TabSheet6", QStringLiteral("Windows..."), small(65));
    auto* sgrid = new QGridLayout(system);
    sgrid->addWidget(makeLabel(system, "Label31", QStringLiteral("Compatibile:")), 0, 0, 1, 5);
    struct Tool
    {
        const char* image;
        int icon;
        const char* label;
        const char* caption;
    };
    // Each entry fills one column, picture in row 1 and caption in row 2. The heading above spans
    // five columns, so a sixth tool needs a wider span there.
    static const Tool tools[] = {
        {"Image6", 35, "Label27", "Pannello di controllo"},
        {"Image7", 39, "Label28", "Esegui..."},
        {"Image8", 40, "Label29", "Cerca..."},
        {"Image10", 41, "Label30", "Sistema"},
        {"Image26", 26, "Label32", "Organizza\npreferiti"},
    };
    int column = 0;
    for (const Tool& tool : tools) {
        QLabel* image = makeImage(system, tool.image, icons::large(tool.icon), 32);
        QLabel* label = makeLabel(system, tool.label, QString::fromLatin1(tool.caption));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Disabled widgets are drawn greyed, so these entries are for display only.
        image->setEnabled(false);
        label->setEnabled(false);
        sgrid->addWidget(image, 1, column, Qt::AlignHCenter);
        sgrid->addWidget(label, 2, column, Qt::AlignHCenter);
        ++column;
    }
    sgrid->setRowStretch(3, 1);

    // The tab panel's picture lies over the top-right corner of the tab shown; every page keeps
    // that corner free.
    m_tabPicture = makeImage(m_pageControl, "Image5", icons::large(30), 48);
    // This must run after the pages have their layouts: a page added without one would give a null
    // pageLayout here.
    for (int i = 0; i < m_pageControl->count(); ++i) {
        QLayout* pageLayout = m_pageControl->widget(i)->layout();
        QMargins margins = pageLayout->contentsMargins();
        // The picture label is 52 pixels wide, 48 plus the 4 that makeImage adds, so each page's
        // right margin grows by 52 and kDialogSpacing.
        margins.setRight(margins.right() + m_tabPicture->width() + kDialogSpacing);
        pageLayout->setContentsMargins(margins);
    }
    // Qt gives its inner page stack this name. Its resize and move events are watched because the
    // picture is in no layout and has to be moved by hand.
    if (QWidget* pages = m_pageControl->findChild<QWidget*>(QStringLiteral("qt_tabwidget_stackedwidget")))
        pages->installEventFilter(this);

    // Connected only after the pages exist: adding the first tab already emits currentChanged,
    // when m_nivloTest would still be null.
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        m_services.host.ResetInactivity();
        m_actions.cancelClipboardCountdown();
        // The test field is emptied whenever its tab is left.
        if (m_pageControl->widget(index)->objectName() == QLatin1String("TabSheet5"))
            m_nivloTest->TabSheet5Show();
        else
            m_nivloTest->TabSheet5Exit();
    });
    return m_pageControl;
}

void MainTabs::placeTabPicture()
{
    const QWidget* pages = m_pageControl->findChild<QWidget*>(QStringLiteral("qt_tabwidget_stackedwidget"));
    if (!pages)
        return;
    // The stack and the picture are both children of the tab widget, so this rectangle serves for
    // move without conversion.
    const QRect area = pages->geometry();
    // QRect::right() is the last column inside the area, hence the + 1: with left 0 and width 500
    // it gives 499, and a 52 pixel picture lands at 448 less kDialogMargin.
    m_tabPicture->move(area.right() + 1 - kDialogMargin - m_tabPicture->width(), area.top() + kDialogMargin);
    // The picture is a sibling of the stack, so it has to be on top of it or the pages would cover
    // it.
    m_tabPicture->raise();
}

// The file must exist and its name be set before the first tip is asked for, and buildTipPanel
// must have run because showTip writes into its text field.
void MainTabs::startTips()
{
    EnsureTipsFile(m_services.programDir);
    m_tips.TipFileName = TipsFilePath(m_services.programDir);
    showTip(true);
}

void MainTabs::showTip(bool next)
{
    try {
        m_panel1->findChild<QPlainTextEdit*>(QStringLiteral("stip"))
            ->setPlainText(next ? m_tips.NextTip() : m_tips.PrevTip());
    } catch (const std::exception&) {
        // A tip that cannot be read leaves the panel as it is.
    }
}

// Gathers the path, the file size and the other state values, lets summarizeCard turn them into
// texts, icon numbers and a visibility flag, then writes these into the page. Nothing here watches
// the state, so a change shows only after another call.
QString MainTabs::showCardSummary()
{
    const AppState& state = m_services.state;
    // No value means no path or no such file; an existing empty file gives 0, so the two cases
    // stay apart.
    std::optional<qint64> size;
    if (!state.Lab_path.isEmpty()) {
        const QFileInfo info(state.Lab_path);
        if (info.exists())
            size = info.size();
    }
    const LanguageTable& language = m_services.language;
    // The tray says "bloccata alle" only while the card really is locked.
    const CardSummary s =
        summarizeCard(state.Lab_path, size, state.Lab_Alg, state.Lab_lok, m_services.seams.now().time(),
                      [&language](int index, const QString& italian) { return language.text(index, italian); });
    m_pageControl->findChild<QGroupBox*>(QStringLiteral("Gb1"))->setTitle(s.caption);
    m_label2->setText(s.label2);
    // A card file's path offers its enciphered text: a click opens the cipher viewer.
    if (s.label2.endsWith(QLatin1String("ovn"))) {
        const QString hint = language.text(
            216, QStringLiteral("Vedi cifratura|Visualizza il contenuto cifrato della scheda in esecuzione"));
        // The part before the bar becomes the tool tip, here "Vedi cifratura", and the rest
        // becomes the status tip. A text without a bar becomes the tool tip whole and leaves the
        // status tip empty.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        m_label2->setToolTip(bar < 0 ? hint : hint.left(bar));
        m_label2->setStatusTip(bar < 0 ? QString() : hint.mid(bar + 1));
        m_label2->setCursor(Qt::PointingHandCursor);
    } else {
        // The same label serves every card, so hints and cursor left from an earlier path must be
        // taken off.
        m_label2->setToolTip(QString());
        m_label2->setStatusTip(QString());
        m_label2->unsetCursor();
    }
    // These lookups go by the names given in buildTabs and the result is used directly, so a name
    // changed there must be changed here too.
    m_pageControl->findChild<QLabel*>(QStringLiteral("Label3"))->setText(s.label3);
    m_pageControl->findChild<QLabel*>(QStringLiteral("Label4"))->setText(s.label4);
    // The default size of 16 applies, the one these labels were built with.
    setImage(m_pageControl, "Image2", icons::small(s.image2));
    setImage(m_pageControl, "Image3", icons::small(s.image3));
    setImage(m_pageControl, "Image4", icons::small(s.image4));
    // The last three lines of the page, pictures and texts, appear or vanish together.
    for (const char* name : {"Image9", "Image11", "Image12", "Label8", "Label9", "Label10"})
        m_pageControl->findChild<QWidget*>(QString::fromLatin1(name))->setVisible(s.featureLinesVisible);
    return s.trayHint;
}

void MainTabs::showLocked(bool locked)
{
    // Both pixmaps are asked for at 48 pixels, as in buildTabs, so they fit the fixed label and
    // the margins reserved for it.
    m_tabPicture->setPixmap((locked ? icons::large(22) : icons::large(30)).pixmap(48, 48));
}

void MainTabs::showCipherView()
{
    // Only a card file is shown, and only in a viewer that cannot write it back.
    const QString path = m_label2->text();
    // Case counts: a name ending in .OVN opens nothing.
    if (!path.endsWith(QLatin1String(".ovn"), Qt::CaseSensitive))
        return;
    // The path comes from the label, so the viewer opens the file the user sees named. The viewer
    // lives on the stack: exec returns once it is closed, and then it is destroyed.
    CipherViewer viewer(path, &m_services.window);
    viewer.exec();
}

// Reaches only the test field; the card summary takes its texts from the language table at the
// next showCardSummary call.
void MainTabs::applyLanguage()
{
    m_nivloTest->ApplyTexts(m_services.language);
}

// Tells the two watched widgets apart by object name or pointer. Events of the page stack are
// passed on so that Qt still handles them, while a left click on the path is used up.
bool MainTabs::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        watched->objectName() == QLatin1String("qt_tabwidget_stackedwidget")) {
        // The stack already has its new geometry when Qt delivers a resize or move event, so the
        // position can be worked out here.
        placeTabPicture();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_label2 &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The viewer runs inside this call, so handling of the click ends only when the viewer is
        // closed.
        showCipherView();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvonel
