#include "records/Editor.h"
#include "ui/Messages.h"
