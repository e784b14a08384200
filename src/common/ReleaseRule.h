#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvonel {

// The release descriptor's path on the update server.
inline constexpr char kReleaseDescriptorPath[] = "/download/Update/Data.txt";

// The release descriptor "Data.txt" as read: line 1 (the release day) and the notes (lines 2 to the
// end), both decoded from Windows-1252; a leading UTF-8 byte-order mark is dropped. Lines end with CR
// LF, LF or CR; a last line end adds no empty note.
struct ReleaseDescriptor
{
    QString firstLine;
    QStringList notes;
};
ReleaseDescriptor readReleaseDescriptor(const QByteArray& body);

// The day named by the first line of the release descriptor: ISO "yyyy-MM-dd" first, then the locale's
// short date format (with a two-digit year taken as 20yy), each optionally followed by a blank (or "T"
// for ISO) and a time. Anything else names no day.
std::optional<QDate> releaseDay(const QString& firstLine, const QLocale& locale);
// The release rule of both programs: a release is newer when its day is later than the day of the
// main program's file; a time on the first line never makes the same day newer.
bool isNewerRelease(const QString& firstLine, const QDate& programDay, const QLocale& locale);

} // namespace tarvonel
