/*
 * Creates labels and buttons that belong to their parent and can be found by object name.
 */
#include "WindowParts.h"

#include "Icons.h"

#include <QLabel>
#include <QPushButton>

namespace tarvonel {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Markup in the text is shown literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, int icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::small(icon));
    // Otherwise Enter in a dialog could press this button.
    button->setAutoDefault(false);
    return button;
}

} // namespace tarvonel
