#include "FileListRules.h"
