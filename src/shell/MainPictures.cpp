/*
 * Builds icon labels and swaps their icons by object name, so a caller need not keep the pointer;
 * an unknown name changes nothing.
 */
#include "MainPictures.h"

#include <QLabel>

namespace tarvonel {

QLabel* makeImage(QWidget* parent, const char* name, const QIcon& icon, int size)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setPixmap(icon.pixmap(size, size));
    // At size 16 the label is 20 pixels square, with two spare on each side.
    image->setFixedSize(size + 4, size + 4);
    image->setAlignment(Qt::AlignCenter);
    return image;
}

void setImage(QWidget* root, const char* name, const QIcon& icon, int size)
{
    if (auto* label = root->findChild<QLabel*>(QString::fromLatin1(name)))
        label->setPixmap(icon.pixmap(size, size));
}

} // namespace tarvonel
