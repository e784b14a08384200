/*
 * Walks the widget tree of a shown window and collects one line of text per layout fault: text
 * larger than its widget, siblings that overlap, and widgets that reach past their parent.
 * faults() starts the walk and visit() recurses, choosing the text check by widget type and then
 * applying the geometry checks. The findings gather in one list passed down by reference, together
 * with a path that names the widget. The sizes are those at the time of the call, so the window
 * must be shown and laid out first.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace tarvonel::test {

// Looks at a shown window as a person would: a label's, button's or group title's text that does not
// fit its rectangle, and two visible sibling widgets that overlap, are faults. Overlays that a window
// lays over its content on purpose are named by objectName in `overlays`; they and their children
// are not compared with their siblings.
class LayoutCheck
{
public:
    // The names matter only in checkOverlaps(); an overlay's own text and its place in its parent
    // are still checked.
    explicit LayoutCheck(QSet<QString> overlays = {}) : m_overlays(std::move(overlays)) {}

    // An empty list means that no fault was found, but a hidden root gives one too, since visit()
    // returns at once for it.
    QStringList faults(const QWidget* root) const
    {
        QStringList found;
        visit(root, found, pathOf(root));
        return found;
    }

private:
    // visit() joins these names with "/", so a label named "title" in an unnamed QWidget is
    // reported as "QWidget/title".
    static QString pathOf(const QWidget* w)
    {
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        return name;
    }

    static QString plain(QString text)
    {
        // Mnemonic markers take no room; "&&" shows one "&".
        text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
        // The pairs were parked as a private-use character first, or this would remove them as
        // well: "A && &B" becomes "A & B".
        text.remove(QLatin1Char('&'));
        text.replace(QChar(0xE000), QLatin1Char('&'));
        return text;
    }

    // The room a text needs: the widest line and the lines' height.
    static QSize textSize(const QFontMetrics& fm, const QString& text)
    {
        // The rectangle is far larger than any real text, so lines break only at the text's own
        // line ends.
        const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
        return r.size();
    }

    // Measures the text in one of three ways: rich text through a QTextDocument, wrapped plain
    // text at the width available, and other text at its natural size.
    void checkLabel(const QLabel* label, QStringList& found, const QString& where) const
    {
        // A label that shows a picture has no text to measure.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        // The label's margin lies inside its contents rectangle on each side: contents 100 wide
        // with a margin of 4 leave 92.
        const QRect room =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        QSize need;
        // With AutoText, QLabel itself decides by mightBeRichText(), so the same test picks the
        // measure that fits what is drawn.
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            // A document has a margin of its own by default, which would be counted as needed
            // room.
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            if (label->wordWrap())
                doc.setTextWidth(room.width());
            need = doc.size().toSize();
            // The document measure rounds up a pixel at each edge.
            need -= QSize(2, 2);
        } else if (label->wordWrap()) {
            // The width is fixed and the height practically open, so text that wraps into too many
            // lines shows up as too much height.
            const QRect r = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                              Qt::TextWordWrap | Qt::AlignLeft, plain(label->text()));
            need = r.size();
            // Word wrap does not split a word. If the longest one is wider than the room, the need
            // is set one pixel above it to force a fault; otherwise the width is capped to the
            // room and only the height can fail.
            if (label->fontMetrics().horizontalAdvance(longestWord(plain(label->text()))) > room.width())
                need.setWidth(room.width() + 1);
            else
                need.setWidth(std::min(need.width(), room.width()));
        } else {
            need = textSize(label->fontMetrics(), plain(label->text()));
        }
        // A negative indent, QLabel's default, adds nothing.
        need.rwidth() += label->indent() > 0 ? label->indent() : 0;
        if (need.width() > room.width() || need.height() > room.height())
            found << QStringLiteral("%1: text \"%2\" needs %3x%4, has %5x%6")
                         .arg(where, label->text().left(40))
                         .arg(need.width())
                         .arg(need.height())
                         .arg(room.width())
                         .arg(room.height());
    }

    // Words are split at white space and ranked by their number of characters; text without words
    // gives an empty string, whose width is 0.
    static QString longestWord(const QString& text)
    {
        QString longest;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (word.size() > longest.size())
                longest = word;
        return longest;
    }

    void checkButton(const QAbstractButton* button, QStringList& found, const QString& where) const
    {
        const QString text = plain(button->text());
        if (text.isEmpty())
            return;
        // Null for other kinds of button, which is why each later use tests it first.
        const QToolButton* tool = qobject_cast<const QToolButton*>(button);
        // Such a button does not draw its text, so the text needs no room.
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const QFontMetrics fm = button->fontMetrics();
        QSize need = textSize(fm, text);
        const bool hasIcon = !button->icon().isNull();
        int extra = 0;
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
            // The indicator and its spacing stand before the text.
            const QStyle* style = button->style();
            // Check boxes and radio buttons have separate style metrics for the indicator and its
            // spacing.
            const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
            extra = style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr,
                                       button) +
                    style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                       nullptr, button);
        } else {
            // Frame and the least padding a push button draws around its text.
            extra = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 + 4;
        }
        // An icon beside the text widens the need: a 16 pixel icon adds 20. With the text under
        // the icon, the icon adds to the height instead, as done below.
        if (hasIcon && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon))
            extra += button->iconSize().width() + 4;
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            need.rheight() += button->iconSize().height();
        need.rwidth() += extra;
        if (need.width() > button->width() || need.height() > button->height())
            found << QStringLiteral("%1: text \"%2\" needs %3x%4, has %5x%6")
                         .arg(where, text.left(40))
                         .arg(need.width())
                         .arg(need.height())
                         .arg(button->width())
                         .arg(button->height());
    }

    void checkGroupTitle(const QGroupBox* box, QStringList& found, const QString& where) const
    {
        const QString title = plain(box->title());
        // A box without a title, or with blanks only, has nothing to cut off.
        if (title.trimmed().isEmpty())
            return;
        // Only the width is checked: a title 100 pixels wide needs a box of at least 116.
        const int need = box->fontMetrics().horizontalAdvance(title) + 16;
        if (need > box->width())
            found << QStringLiteral("%1: title \"%2\" needs %3, has %4")
                         .arg(where, title.left(40))
                         .arg(need)
                         .arg(box->width());
    }

    // Compares the direct children of one parent; deeper levels get their turn when visit()
    // reaches them.
    void checkOverlaps(const QWidget* parent, QStringList& found, const QString& where) const
    {
        QList<const QWidget*> shown;
        for (const QObject* child : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            // A child that is a window, such as a dialog, is placed in screen coordinates and may
            // lie over its parent.
            if (!w || !w->isVisible() || w->isWindow() || m_overlays.contains(w->objectName()))
                continue;
            if (w->width() <= 0 || w->height() <= 0)
                continue;
            shown << w;
        }
        for (int i = 0; i < shown.size(); ++i) {
            // Starting after i reports each pair once and never compares a widget with itself.
            for (int j = i + 1; j < shown.size(); ++j) {
                // Siblings share their parent's coordinates, so their geometries can be
                // intersected directly.
                const QRect common = shown[i]->geometry().intersected(shown[j]->geometry());
                // A shared strip one pixel wide or high is tolerated: 50x1 passes, 50x2 is a
                // fault.
                if (common.width() > 1 && common.height() > 1)
                    found << QStringLiteral("%1: %2 and %3 overlap by %4x%5")
                                 .arg(where, pathOf(shown[i]), pathOf(shown[j]))
                                 .arg(common.width())
                                 .arg(common.height());
            }
        }
    }

    // A widget is cut when it reaches past the visible part of its parent.
    static void checkInsideParent(const QWidget* w, QStringList& found, const QString& where)
    {
        const QWidget* parent = w->parentWidget();
        // Without a parent there is nothing to reach past, and a window's geometry is relative to
        // the screen.
        if (!parent || w->isWindow())
            return;
        const QRect room = parent->rect();
        const QRect g = w->geometry();
        // One pixel past an edge is allowed. In a parent 100 wide, right() is 99, so a child whose
        // right() is 100 passes and one at 101 is a fault; on the left, -1 passes and -2 does not.
        if (g.right() > room.right() + 1 || g.bottom() > room.bottom() + 1 || g.left() < -1 || g.top() < -1)
            found << QStringLiteral("%1: reaches past its parent (%2,%3 %4x%5 in %6x%7)")
                         .arg(where)
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(room.width())
                         .arg(room.height());
    }

    // Checks the widget itself first, then its children, so faults are listed from the outside in.
    void visit(const QWidget* w, QStringList& found, const QString& where) const
    {
        // A hidden widget ends the walk for its whole subtree, since its children are not visible
        // either.
        if (!w->isVisible())
            return;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            checkLabel(label, found, where);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            checkButton(button, found, where);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            checkGroupTitle(box, found, where);
        if (isCheckedContainer(w))
            checkOverlaps(w, found, where);
        if (!isScrolledContent(w))
            checkInsideParent(w, found, where);
        // Comes after the checks above, so a composite's place in its parent is still checked and
        // only its inner parts are left out.
        if (isOpaqueComposite(w))
            return;
        for (const QObject* child : w->children()) {
            const auto* cw = qobject_cast<const QWidget*>(child);
            // Windows among the children are left out; a dialog needs its own call of faults().
            if (cw && !cw->isWindow())
                visit(cw, found, where + QLatin1Char('/') + pathOf(cw));
        }
    }

    // Qt's own composite widgets (scroll areas' viewports, spin boxes, combo boxes, tab bars, tool bars
    // with their extension button) arrange their parts themselves.
    static bool isOpaqueComposite(const QWidget* w)
    {
        static const QSet<QString> composites = {
            QStringLiteral("QComboBox"),    QStringLiteral("QSpinBox"),      QStringLiteral("QAbstractSpinBox"),
            QStringLiteral("QTabBar"),      QStringLiteral("QTreeWidget"),   QStringLiteral("QListWidget"),
            QStringLiteral("QTableWidget"), QStringLiteral("QTextEdit"),     QStringLiteral("QPlainTextEdit"),
            QStringLiteral("QScrollBar"),   QStringLiteral("QLineEdit"),     QStringLiteral("QCalendarWidget"),
            QStringLiteral("QMenuBar"),     QStringLiteral("QToolBar"),      QStringLiteral("QHeaderView"),
            QStringLiteral("QProgressBar"), QStringLiteral("QDateTimeEdit"), QStringLiteral("QTextBrowser"),
            QStringLiteral("QListView"),    QStringLiteral("QTreeView"),     QStringLiteral("QFileDialog"),
        };
        // Goes up the base classes, so derived widgets count too: QDoubleSpinBox is not in the
        // list, but its base QAbstractSpinBox is.
        for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
            if (composites.contains(QString::fromLatin1(m->className())))
                return true;
        return false;
    }

    // Decides only about comparing the children with each other; visit() still goes into a status
    // bar or a stacked widget. The name test for QStackedWidget matches that exact class, not
    // classes derived from it.
    static bool isCheckedContainer(const QWidget* w)
    {
        // A tool bar lays its buttons out itself, a status bar hides what does not fit.
        return !qobject_cast<const QStatusBar*>(w) && !isOpaqueComposite(w) &&
               QString::fromLatin1(w->metaObject()->className()) != QLatin1String("QStackedWidget");
    }

    // Content in a scroll area may be larger than the viewport or moved partly out of it, which is
    // no fault. Qt gives the viewport this object name, and only the viewport's direct children
    // are exempt.
    static bool isScrolledContent(const QWidget* w)
    {
        const QWidget* parent = w->parentWidget();
        return parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport");
    }

    // Compared with objectName() as a whole and with case, so a renamed overlay is reported as an
    // overlap again.
    QSet<QString> m_overlays;
};

} // namespace tarvonel::test
