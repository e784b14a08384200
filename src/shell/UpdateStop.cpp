/*
 * Answers a close request with two callbacks over the main window, a busy test and its own
 * close(); both capture the window by reference, so it must outlive the returned handling.
 */
#include "UpdateStop.h"

#include "Main.h"

#include "files/Cifrafile.h"

#include <QApplication>

namespace tarvonel {

bool mainProgramBusy(const TFrmMain& main)
{
    if (main.ModalDepth() > 0 || QApplication::activeModalWidget() != nullptr)
        return true;
    const TFrmCifrafile* cifrafile = main.FileEncryptionWindow();
    return cifrafile && cifrafile->Busy();
}

SingleInstance::CloseHandling updateCloseHandling(TFrmMain& main)
{
    SingleInstance::CloseHandling handling;
    handling.busy = [&main] { return mainProgramBusy(main); };
    handling.close = [&main] { return main.close(); };
    return handling;
}

} // namespace tarvonel
