#include "FolderMarker.h"
