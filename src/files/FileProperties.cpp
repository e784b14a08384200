#include "FileProperties.h"

#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/WindowParts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>

#include <sys/stat.h>

namespace tarvonel {

namespace {

// Both tables run in the same order, owner first, so 0640 gives "rw-r-----". Set-id and sticky
// bits are not shown: 04755 reads "rwxr-xr-x".
QString permissionText(mode_t mode)
{
    static const mode_t bits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    static const char letters[] = "rwxrwxrwx";
    QString text;
    for (int i = 0; i < 9; ++i)
        text += (mode & bits[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

using P = TextProperty;
using F = LanguageTextForm;

constexpr WindowText kTexts[] = {
    {nullptr, 370, "Caratteristiche file", P::WindowTitle, F::ShortPart},
    {"Label2", 370, "Visualizza le caratteristiche del file in esame", P::Caption, F::LongPart},
};

QString timeText(const struct timespec& when)
{
    // Widened to 64 bits before the multiplication; 1 s and 500000000 ns give 1500 ms.
    const qint64 ms = static_cast<qint64>(when.tv_sec) * 1000 + when.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms).toString(TFrmProperties::dateFormat());
}

} // namespace

TFrmProperties::TFrmProperties(const QString& path, const LanguageTable& language, QWidget* parent)
    : TDialogBase(language, ModalHost{}, parent)
{
    setObjectName(QStringLiteral("FrmProperties"));
    const QFileInfo file(path);
    QHBoxLayout* header = makeHeader(this, "Label1", "Label2", Label1, Label2);
    if (auto* image = findChild<QLabel*>(QStringLiteral("Image1")))
        image->setPixmap(icons::named("document-properties").pixmap(32, 32));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(kDialogSpacing * 2);
    form->setVerticalSpacing(kDialogSpacing / 2);
    QLabel* name = addRow(form, "Lab_nome", QStringLiteral("Nome:"));
    QLabel* folder = addRow(form, "Lab_cartella", QStringLiteral("Cartella:"));
    QLabel* size = addRow(form, "Lab_size", QStringLiteral("Dimensione:"));
    QLabel* modified = addRow(form, "Lab_modifica", QStringLiteral("Ultima modifica:"));
    QLabel* accessed = addRow(form, "Lab_accesso", QStringLiteral("Ultimo accesso:"));
    QLabel* changed = addRow(form, "Lab_stato", QStringLiteral("Ultimo cambio di stato:"));
    QLabel* type = addRow(form, "Lab_tipo", QStringLiteral("Tipo:"));
    QLabel* permissions = addRow(form, "Lab_permessi", QStringLiteral("Permessi:"));

    name->setText(file.fileName());
    folder->setText(file.absolutePath());
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        size->setText(QString::number(static_cast<qint64>(info.st_size)) + QStringLiteral(" byte"));
        modified->setText(timeText(info.st_mtim));
        accessed->setText(timeText(info.st_atim));
        changed->setText(timeText(info.st_ctim));
        type->setText(S_ISLNK(info.st_mode) ? QStringLiteral("Collegamento simbolico")
                                            : QMimeDatabase().mimeTypeForFile(path).comment());
        permissions->setText(permissionText(info.st_mode));
    }

    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(form);
    content->addStretch(1);
    content->addLayout(makeButtonRow({SbClose}));
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);

    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    Label1->setText(file.fileName());
    fitDialogSize(this, QSize(kWidth, kHeight));
}

// Only the value label gets the object name; the caption label stays nameless, so a lookup cannot
// hit it.
QLabel* TFrmProperties::addRow(QFormLayout* form, const char* name, const QString& caption)
{
    QLabel* value = makeLabel(this, name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(makeLabel(this, nullptr, caption), value);
    return value;
}

// An empty result has two meanings: no label of that name, or a row that lstat could not fill.
QString TFrmProperties::shown(const char* name) const
{
    const auto* label = findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace tarvonel
