#pragma once

#include "ShellServices.h"

#include <QObject>

namespace tarvonel {

// The backup wizard as a feature of the main window: made for each use by the menu command and its
// tool button (after the prologue) and by the tray item (after its sound). It needs no card.
class BackupFeature : public QObject
{
public:
    explicit BackupFeature(ShellServices& services);

    void show();

private:
    ShellServices& m_services;
};

} // namespace tarvonel
