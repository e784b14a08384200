#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The fixtures of file encryption: the folder, the password its encrypted files were written with, and
// the writer script's pattern they decrypt to.
namespace tarvonel::testing {

inline const QString kData = QStringLiteral(TARVONEL_TEST_DATA "/files/");
constexpr char kPassword[] = "abcde";

// The writer script's test pattern: byte i is (7 * i + 3) mod 251.
inline QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((7 * i + 3) % 251);
    return bytes;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace tarvonel::testing
