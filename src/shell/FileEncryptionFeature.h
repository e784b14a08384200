#pragma once

#include "ShellServices.h"

#include <QObject>

namespace tarvonel {

class TFrmCifrafile;

// The program folder's folder icon "Cifra.ico", written first when it is missing; empty when it cannot
// be written.
QString folderIconFile(const QString& programDir);

// File encryption as a feature of the main window: the one file-encryption window, made at start-up
// with the address book it opens, and the commands that show it. The menu command (after the
// prologue) and the tray item (after its sound) show it modally; showing it while it is up does
// nothing.
class FileEncryptionFeature : public QObject
{
public:
    explicit FileEncryptionFeature(ShellServices& services);

    TFrmCifrafile* window() const { return m_cifrafile; }
    // A file-encryption run or folder scan is on.
    bool busy() const;
    void show();

private:
    ShellServices& m_services;
    TFrmCifrafile* m_cifrafile = nullptr;
};

} // namespace tarvonel
