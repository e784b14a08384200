#include "DialogBase.h"

#include "appdata/LanguageTable.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace tarvonel {

namespace {

using P = TextProperty;

constexpr WindowText kStandardButtons[] = {
    {"SbClose", 231, "&Chiudi"},
    {"SbHelp", 232, "&Aiuto"},
    {"SbClose", 233, "Chiudi|Chiude la finestra attiva", P::Hint},
    {"SbOk", 234, "Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra", P::Hint},
    {"SbHelp", 235, "Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale", P::Hint},
};

const LanguageTable& italianOnly()
{
    static const LanguageTable table;
    return table;
}

} // namespace

TDialogBase::TDialogBase(const LanguageTable& language, ModalHost host, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_language(language), m_host(std::move(host))
{
}

TDialogBase::TDialogBase(QWidget* parent, Qt::WindowFlags flags)
    : TDialogBase(italianOnly(), ModalHost{}, parent, flags)
{
}

TDialogBase::~TDialogBase() = default;

QString TDialogBase::text(int index, const QString& italian) const
{
    return m_language.text(index, italian);
}

void TDialogBase::applyTextTable(std::span<const WindowText> table)
{
    applyWindowTexts(m_language, this, table);
}

void TDialogBase::applyStandardButtonTexts()
{
    applyTextTable(kStandardButtons);
}

void TDialogBase::beginModal()
{
    if (m_modal)
        return;
    m_modal = true;
    if (m_host.beginModalDialog)
        m_host.beginModalDialog();
}

void TDialogBase::endModal()
{
    if (!m_modal)
        return;
    m_modal = false;
    if (m_host.endModalDialog)
        m_host.endModalDialog();
}

void TDialogBase::showHelp(int context) const
{
    if (m_host.showHelp)
        m_host.showHelp(context);
}

void TDialogBase::claimEscape(QWidget* field, std::function<void()> action)
{
    m_escape.insert(field, EscapeClaim{field, std::move(action)});
    field->installEventFilter(this);
}

void TDialogBase::setOkButton(QPushButton* button)
{
    button->setDefault(true);
}

void TDialogBase::reject()
{
    if (busy())
        return;
    QDialog::reject();
}

void TDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDialogBase::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TDialogBase::closeEvent(QCloseEvent* event)
{
    if (busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const auto claimed = m_escape.constFind(watched);
        // A field gone since its claim leaves its address behind; only the live field counts.
        if (claimed != m_escape.constEnd() && claimed->field == watched) {
            claimed->action();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvonel
