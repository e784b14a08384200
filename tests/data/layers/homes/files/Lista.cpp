#include "files/Lista.h"

// A comment may name QMessageBox:: and Qt::CaseInsensitive freely.
void publish(const char* from, const char* to)
{
    ::rename(from, to);
}

void warn()
{
    QMessageBox::warning(nullptr, QString(), QString());
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
