#include "card/KeyFile.h"
#include "ui/Messages.h"
