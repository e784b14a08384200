#include "ListTexts.h"
