#include "WindowParts.h"

#include "Icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tarvonel {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, int icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::small(icon));
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* makeHeader(QWidget* parent, const char* titleName, const char* subtitleName, QLabel*& title,
                        QLabel*& subtitle)
{
    QLabel* picture = makeLabel(parent, "Image1");
    picture->setPixmap(icons::large(30).pixmap(32, 32));
    title = makeLabel(parent, titleName);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    subtitle = makeLabel(parent, subtitleName);
    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(subtitle);
    auto* header = new QHBoxLayout;
    header->addWidget(picture);
    header->addLayout(text, 1);
    return header;
}

} // namespace tarvonel
