#include "generator/Genera.h"
