#include "platform/Bytes.h"
