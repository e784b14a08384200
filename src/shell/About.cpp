/*
 * Builds the about box and gathers the component versions it lists. The constructor lays out both
 * pages and fills them, so that the final size can be taken from real contents; FormShow then sets
 * the title, the pictures and the position, and renews the two lines that depend on the year. The
 * year comes through m_today, so a caller can supply another clock. Versions are asked of the
 * libraries at run time where possible, with a fallback text where a library or its function is
 * not found.
 */
#include "About.h"

#include "ui/Icons.h"
#include "ui/WindowParts.h"
#include "Intro.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cryptopp/cryptlib.h>
#include <zlib.h>

namespace tarvonel {

namespace {

// The version string of a shared library the program loads, asked of the library itself: bzip2 has no
// version macro, only its function, and the libraries are not linked into the shell.
QString loadedLibraryVersion(const char* library, int major, const char* function)
{
    // The major number goes into the file name looked for, such as libz.so.1 on Linux, so another
    // major version is not picked up by chance.
    QLibrary loaded(QString::fromLatin1(library), major);
    using VersionFunction = const char* (*)();
    // resolve() loads the library on demand and gives null both when the library does not load and
    // when it lacks the function. The caller sees an empty string in either case.
    const auto version = reinterpret_cast<VersionFunction>(loaded.resolve(function));
    return version ? QString::fromLatin1(version()) : QString();
}

QString cryptoppVersion()
{
    // LibraryVersion() is answered by the library in use, not by the headers. The number holds one
    // decimal digit per part: 123 gives 123 / 100 = 1, 123 / 10 % 10 = 2 and 123 % 10 = 3, so
    // "1.2.3".
    const int v = CryptoPP::LibraryVersion();
    return QStringLiteral("%1.%2.%3").arg(v / 100).arg(v / 10 % 10).arg(v % 10);
}

} // namespace

QList<AboutComponent> aboutComponents()
{
    QString zlib = loadedLibraryVersion("z", 1, "zlibVersion");
    // The macro is the version of the headers compiled against, which may differ from the library
    // present at run time.
    if (zlib.isEmpty())
        zlib = QString::fromLatin1(ZLIB_VERSION);
    // "1.0.8, 13-Jul-2019": the number is what the list shows.
    QString bzip2 = loadedLibraryVersion("bz2", 1, "BZ2_bzlibVersion").section(QLatin1Char(','), 0, 0).trimmed();
    // Cutting at the comma leaves an empty answer empty, so this test still tells that the library
    // was not found.
    if (bzip2.isEmpty())
        bzip2 = QStringLiteral("non disponibile");
    return {
        {QStringLiteral("Qt"), QStringLiteral("Interfaccia grafica, rete e stampa"), QString::fromLatin1(qVersion()),
         QStringLiteral("GNU LGPL 3")},
        {QStringLiteral("Crypto++"), QStringLiteral("Algoritmi di cifratura e di hash"), cryptoppVersion(),
         QStringLiteral("Boost Software License 1.0")},
        {QStringLiteral("zlib"), QStringLiteral("Compressione degli archivi ZIP"), zlib,
         QStringLiteral("Licenza zlib")},
        {QStringLiteral("bzip2"), QStringLiteral("Compressione dei file"), bzip2,
         QStringLiteral("Licenza bzip2 (di tipo BSD)")},
    };
}

// An empty function is replaced by the system date here, so m_today can be called without a test
// everywhere else.
TFrmAbout::TFrmAbout(QWidget* parent, std::function<QDate()> today)
    : TDialogBase(parent), m_today(today ? std::move(today) : [] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("FrmAbout"));

    // The least size of the box; it grows where a font needs more room.
    constexpr QSize leastSize(620, 340);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    layout->setSpacing(kDialogSpacing);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages);

    auto* program = new QWidget(pages);
    program->setObjectName(QStringLiteral("TabSheet1"));
    auto* programLayout = new QHBoxLayout(program);
    programLayout->setContentsMargins(18, 18, 18, 18);
    programLayout->setSpacing(18);
    m_image3 = new QLabel(program);
    m_image3->setObjectName(QStringLiteral("Image3"));
    m_image3->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_image3->setMinimumSize(64, 64);
    programLayout->addWidget(m_image3);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel* title = makeLabel(program, "Label1", QString::fromLatin1(intro::kTitle));
    QFont big = title->font();
    // Scaled from the label's own font, so the title keeps its proportion to the other texts: 10
    // points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    texts->addWidget(title);
    QLabel* edition = makeLabel(program, "Label2", QString::fromLatin1(intro::kEdition));
    QFont italic = edition->font();
    italic.setItalic(true);
    edition->setFont(italic);
    texts->addWidget(edition);
    texts->addSpacing(10);
    texts->addWidget(makeLabel(program, "Label3", intro::credits().join(QLatin1Char('\n'))));
    texts->addSpacing(10);
    m_copyright = makeLabel(program, "Label4", QString());
    m_algorithms = makeLabel(program, "Label5", QString());
    // One reading serves both lines, so they cannot show different years. The texts must be set
    // before the size hint is taken at the end, or the box would be measured with empty labels.
    const int year = m_today().year();
    m_copyright->setText(intro::copyrightLine(year));
    m_algorithms->setText(intro::algorithmsLine(year));
    texts->addWidget(m_copyright);
    texts->addWidget(m_algorithms);
    texts->addStretch(1);
    programLayout->addLayout(texts, 1);
    pages->addTab(program, QStringLiteral("Tarvonel"));

    auto* components = new QWidget(pages);
    components->setObjectName(QStringLiteral("TabSheet2"));
    auto* componentsLayout = new QVBoxLayout(components);
    m_lista = new QTreeWidget(components);
    m_lista->setObjectName(QStringLiteral("Lista"));
    m_lista->setHeaderLabels({QStringLiteral("COMPONENTE"), QStringLiteral("INCARICO"), QStringLiteral("VERSIONE"),
                              QStringLiteral("LICENZA")});
    m_lista->setRootIsDecorated(false);
    m_lista->setSelectionMode(QAbstractItemView::NoSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setFocusPolicy(Qt::NoFocus);
    // Each item is created with the tree as its parent, which appends it as a row and makes the
    // tree its owner.
    for (const AboutComponent& component : aboutComponents())
        new QTreeWidgetItem(m_lista, {component.name, component.role, component.version, component.licence});
    // Done after the rows are in, as the widths are measured from the contents.
    for (int column = 0; column < m_lista->columnCount(); ++column)
        m_lista->resizeColumnToContents(column);
    componentsLayout->addWidget(m_lista);
    pages->addTab(components, QStringLiteral("Componenti"));

    m_sbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    m_sbOk->setText(QStringLiteral("&Ok"));
    SetOkButton(m_sbOk);
    connect(m_sbOk, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(makeButtonRow({m_sbOk}));

    setMinimumSize(leastSize);
    // expandedTo takes the larger value of each dimension: a hint of 700 x 300 gives 700 x 340.
    resize(sizeHint().expandedTo(leastSize));
}

void TFrmAbout::FormShow()
{
    setWindowTitle(QStringLiteral("Profilo About Tarvonel"));
    m_sbOk->setIcon(icons::small(icons::kOkPicture));
    // The program's own picture, as its main window shows it.
    m_image3->setPixmap(icons::large(30).pixmap(64, 64));
    const int year = m_today().year();
    m_copyright->setText(intro::copyrightLine(year));
    m_algorithms->setText(intro::algorithmsLine(year));
    // Centres on the area left free by task bars and panels. With 1920 x 1040 free at the origin
    // and a box of 620 x 340, (959, 519) minus (309, 169) puts the corner at (650, 350). Without a
    // screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace tarvonel
