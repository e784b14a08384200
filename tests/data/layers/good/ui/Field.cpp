#include "ui/Field.h"
#include "card/CardData.h"
#include <QWidget>
