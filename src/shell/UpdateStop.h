#pragma once

#include "common/SingleInstance.h"

namespace tarvonel {

class TFrmMain;

// The main program's answer to the update program's close request: busy while a question or modal
// dialog is open over it or a file-encryption run or folder scan is on; when idle, its own close path
// runs (with its question about a changed card), and it ends unless that path keeps it open.
bool mainProgramBusy(const TFrmMain& main);
SingleInstance::CloseHandling updateCloseHandling(TFrmMain& main);

} // namespace tarvonel
