/*
 * Shows the start of a file as a hexadecimal dump in a read-only dialog. The constructor builds
 * the widgets, reads at most kMaxBytes and passes them with the full size to hexDump(), which does
 * the formatting.
 */
#include "CipherViewer.h"

#include "ui/WindowParts.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvonel {

// The widgets come before the file is opened, so a failure leaves a working dialog with the error
// in its heading and an empty view.
CipherViewer::CipherViewer(const QString& path, QWidget* parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("FrmCifratura"));
    setWindowTitle(QStringLiteral("Vedi cifratura - ") + QFileInfo(path).fileName());
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(this);
    // Plain text keeps a path that contains markup characters from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("ViewCifratura"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view, 1);
    QPushButton* close = makeDialogButton(this, "SbClose", DialogButton::Close);
    close->setText(QStringLiteral("&Chiudi"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(makeButtonRow({close}));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        heading->setText(QStringLiteral("Impossibile aprire il file!"));
        return;
    }
    heading->setText(path + QStringLiteral("  (%1 byte)").arg(file.size()));
    view->setPlainText(hexDump(file.read(kMaxBytes), file.size()));
}

QString CipherViewer::hexDump(const QByteArray& bytes, qint64 totalSize)
{
    QString out;
    out.reserve(bytes.size() * 4 + 64);
    for (qsizetype offset = 0; offset < bytes.size(); offset += 16) {
        const QByteArray line = bytes.mid(offset, 16);
        QString hex = QString::fromLatin1(line.toHex(' ').toUpper());
        // Sixteen bytes take 32 digits and 15 spaces, 47 characters; padding a short last line to
        // that width keeps the printable column aligned.
        hex = hex.leftJustified(47, QLatin1Char(' '));
        QString printable;
        for (char c : line)
            printable += (c >= 0x20 && c < 0x7F) ? QLatin1Char(c) : QLatin1Char('.');
        // The last two texts are filled in together, so a "%2" among the printable characters is
        // not taken for a placeholder.
        out += QStringLiteral("%1  %2  %3\n").arg(offset, 8, 16, QLatin1Char('0')).arg(hex, printable);
    }
    // For a 300000-byte file, 262144 bytes are shown and the line reports 37856.
    if (totalSize > bytes.size())
        out += QStringLiteral("... %1 byte non mostrati\n").arg(totalSize - bytes.size());
    return out;
}

} // namespace tarvonel
