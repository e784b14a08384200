#include "card/CardData.h"
