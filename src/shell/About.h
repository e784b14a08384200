#pragma once

#include "ui/DialogBase.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tarvonel {

// One component the program is built on, as the about box lists it.
struct AboutComponent
{
    QString name;
    QString role;
    QString version;
    QString licence;
};

// Qt, Crypto++, zlib and bzip2, with the versions the running program uses.
QList<AboutComponent> aboutComponents();

// The about box `TFrmAbout`: the program page and the list of components `Lista`. Created when opened
// and freed when closed; "&Ok" closes it.
class TFrmAbout : public TDialogBase
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* parent = nullptr, std::function<QDate()> today = {});

private:
    void FormShow() override;

    std::function<QDate()> m_today;
    QLabel* m_image3 = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_algorithms = nullptr;
    QPushButton* m_sbOk = nullptr;
    QTreeWidget* m_lista = nullptr;
};

} // namespace tarvonel
