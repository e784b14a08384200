#include "Cifrafile.h"
