#include "ui/Field.h"
