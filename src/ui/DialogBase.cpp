/*
 * Runs the keyboard, help and modal behaviour that dialogs share. On a show by the program,
 * showEvent() lets ArrangeKeyboard() chain the controls in readingOrder() and settle the default
 * button, then calls FormShow(); a hide by the program calls FormHide(). A key press in a claimed
 * field reaches eventFilter() before the field; an Esc not taken there can go on to QDialog and so
 * to reject(), which Busy() can refuse. The host callbacks are reached through BeginModal(),
 * EndModal() and ShowHelp(), with m_modal keeping begin and end in pairs.
 */
#include "DialogBase.h"

#include "appdata/LanguageTable.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>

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

// m_language is a reference, so windows made without a table need one that outlives them; they
// share this static one.
const LanguageTable& italianOnly()
{
    static const LanguageTable table;
    return table;
}

// The widgets of `root`'s own window below it, not those of a window it holds.
template <typename T> QList<T*> ownChildren(QWidget* root)
{
    QList<T*> own;
    for (T* child : root->findChildren<T*>()) {
        if (child->window() == root->window())
            own.append(child);
    }
    return own;
}

// A widget that only holds others: Tab stops at what it holds, never at it.
bool holdsOthers(const QWidget* widget)
{
    return qobject_cast<const QTabWidget*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
           qobject_cast<const QScrollArea*>(widget) || qobject_cast<const QStackedWidget*>(widget) ||
           qobject_cast<const QSplitter*>(widget);
}

bool isTabStop(const QWidget* widget)
{
    return !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) && !holdsOthers(widget);
}

// The part of a widget that takes its focus (a tab widget's bar), or null.
QWidget* focusPart(const QWidget* widget)
{
    // Follows the proxies to the last one, which counts only when it lies inside the widget and
    // takes Tab. A proxy outside, such as a neighbouring field, gives null.
    QWidget* part = widget->focusProxy();
    while (part && part->focusProxy())
        part = part->focusProxy();
    return part && widget->isAncestorOf(part) && (part->focusPolicy() & Qt::TabFocus) ? part : nullptr;
}

// Walks the widgets depth first and lists the Tab stops; the constructor runs the whole walk, so
// the order is complete once the object exists. A widget can be reached through a layout and again
// as a child, and m_seen keeps it from being listed twice.
class ReadingWalk
{
public:
    explicit ReadingWalk(QWidget* root) : m_window(root->window()) { widget(root); }
    QList<QWidget*> order;

private:
    void widget(QWidget* w)
    {
        if (!w || m_seen.contains(w) || (w->isWindow() && w != m_window))
            return;
        m_seen.insert(w);
        // A control is one stop with whatever it is made of (a combo box's edit, a list's scroll bars). A
        // widget that hands its focus to a part of it (a tab widget to its bar) stands for that part, as
        // QWidget::setTabOrder() moves it with its parts.
        if (QWidget* part = focusPart(w)) {
            order.append(w);
            // The part is marked as seen but not listed, so visiting the tab bar below adds
            // nothing. There is no return here, because the pages still have to be walked.
            m_seen.insert(part);
        } else if (isTabStop(w)) {
            order.append(w);
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            widget(tabs->tabBar());
            for (int i = 0; i < tabs->count(); ++i)
                widget(tabs->widget(i));
        } else if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            widget(scroll->widget());
        } else if (auto* splitter = qobject_cast<QSplitter*>(w)) {
            for (int i = 0; i < splitter->count(); ++i)
                widget(splitter->widget(i));
        } else if (w->layout()) {
            layout(w->layout());
        }
        for (QObject* child : w->children()) {
            if (auto* childWidget = qobject_cast<QWidget*>(child))
                widget(childWidget);
        }
    }

    void layout(QLayout* l)
    {
        // The sort key is (row, column). Outside a grid the row is 0 and the column is the index,
        // which leaves the order as it is. Grid items added at (1,0), (0,1), (0,0) come out as
        // (0,0), (0,1), (1,0); two in one cell keep their order of adding.
        QList<std::pair<std::pair<int, int>, QLayoutItem*>> items;
        auto* grid = qobject_cast<QGridLayout*>(l);
        for (int i = 0; i < l->count(); ++i) {
            int row = 0;
            int column = i;
            if (grid) {
                int rowSpan = 0;
                int columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            }
            items.append({{row, column}, l->itemAt(i)});
        }
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [place, item] : items) {
            if (item->widget())
                widget(item->widget());
            else if (item->layout())
                layout(item->layout());
        }
    }

    QWidget* m_window;
    QSet<const QWidget*> m_seen;
};

} // namespace

QList<QWidget*> readingOrder(QWidget* root)
{
    return ReadingWalk(root).order;
}

TDialogBase::TDialogBase(const LanguageTable& language, ModalHost host, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_language(language), m_host(std::move(host))
{
}

TDialogBase::TDialogBase(QWidget* parent, Qt::WindowFlags flags)
    : TDialogBase(italianOnly(), ModalHost{}, parent, flags)
{
}

TDialogBase::~TDialogBase() = default;

QString TDialogBase::Text(int index, const QString& italian) const
{
    return m_language.text(index, italian);
}

void TDialogBase::ApplyTextTable(std::span<const WindowText> table)
{
    ApplyWindowTexts(m_language, this, table);
}

void TDialogBase::ApplyStandardButtonTexts()
{
    ApplyTextTable(kStandardButtons);
}

void TDialogBase::BeginModal()
{
    // A second call returns here, so the host gets one begin for one end. The flag changes before
    // the callback, so a nested call returns as well.
    if (m_modal)
        return;
    m_modal = true;
    if (m_host.beginModalDialog)
        m_host.beginModalDialog();
}

void TDialogBase::EndModal()
{
    if (!m_modal)
        return;
    m_modal = false;
    if (m_host.endModalDialog)
        m_host.endModalDialog();
}

void TDialogBase::ShowHelp(int context) const
{
    if (m_host.showHelp)
        m_host.showHelp(context);
}

void TDialogBase::ClaimEscape(QWidget* field, std::function<void()> action)
{
    m_escape.insert(field, EscapeClaim{field, std::move(action)});
    field->installEventFilter(this);
}

void TDialogBase::EmptyOnEscape(QLineEdit* field, std::function<void()> emptied)
{
    m_escape.insert(field, EscapeClaim{field,
                                       [field, emptied = std::move(emptied)] {
                                           field->clear();
                                           if (emptied)
                                               emptied();
                                       },
                                       true});
    field->installEventFilter(this);
}

void TDialogBase::SetOkButton(QPushButton* button)
{
    button->setDefault(true);
}

void TDialogBase::KeepInTabChain(QToolButton* button)
{
    // Has to be called before the first show: ArrangeKeyboard() takes the focus policy from tool
    // buttons not listed here and does not give it back.
    m_tabbedTools.append(button);
}

void TDialogBase::ArrangeKeyboard()
{
    const QList<QWidget*> order = readingOrder(this);
    // Links neighbours from first to last: for A, B, C it puts B after A, then C after B.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    for (QToolButton* tool : ownChildren<QToolButton>(this)) {
        if (!m_tabbedTools.contains(tool))
            tool->setFocusPolicy(Qt::NoFocus);
    }
    const QList<QPushButton*> buttons = ownChildren<QPushButton>(this);
    // A default button chosen earlier stands; SbOk is taken only when no button is the default.
    if (std::none_of(buttons.begin(), buttons.end(), [](const QPushButton* b) { return b->isDefault(); })) {
        for (QPushButton* button : buttons) {
            if (button->objectName() == QLatin1String("SbOk"))
                SetOkButton(button);
        }
    }
}

void TDialogBase::reject()
{
    if (Busy())
        return;
    QDialog::reject();
}

void TDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // The Tab chain is ready when FormShow() runs; controls that FormShow() adds join it at
        // the next show.
        ArrangeKeyboard();
        FormShow();
    }
}

void TDialogBase::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A push button that is not the default one passes Enter on; Enter means that button, not the default.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget());
        enter && button && button->window() == this && button->isEnabled() && !button->isDefault()) {
        // With the focus on SbClose and SbOk as the default, Enter clicks SbClose. Returning keeps
        // QDialog from clicking the default too.
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogBase::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TDialogBase::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        // An ignored event makes QWidget::close() return false, so its caller learns that the
        // window stays.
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
            // An empty field lets Esc pass to the window, which closes.
            const auto* edit = qobject_cast<const QLineEdit*>(watched);
            // With whileText set and the text abc, the first Esc runs the action, which empties
            // the field; the second finds no text and passes on. A claim without whileText runs
            // its action whatever the field holds.
            if (!claimed->whileText || (edit && !edit->text().isEmpty())) {
                claimed->action();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvonel
