/*
 * Splits a downloaded release descriptor into a first line and notes, and decides from that line
 * whether the release is newer than the program. The line is read as an ISO day first and by the
 * locale's formats second; a reading counts only if the whole line fits, including a time after
 * the date. Text that names no day yields an empty optional, which isNewerRelease turns into
 * false.
 */
#include "ReleaseRule.h"

#include "platform/Cp1252.h"

#include <QRegularExpression>
#include <QTime>

#include <string_view>

namespace tarvonel {

namespace {

bool isTime(const QString& text, const QLocale& locale)
{
    for (const QString& format : {locale.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm"),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H.mm"), QStringLiteral("H.mm.ss")}) {
        if (locale.toTime(text, format).isValid())
            return true;
    }
    return QTime::fromString(text, Qt::ISODate).isValid();
}

std::optional<QDate> isoDay(const QString& text, const QLocale& locale)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[T ](.+))?$"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only; this conversion refuses days such as 2024-02-30.
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // "2024-05-07T14:30" passes with "14:30" as its time, but a tail that is no time voids the ISO
    // reading altogether.
    if (match.hasCaptured(2) && !isTime(match.captured(2), locale))
        return std::nullopt;
    return day;
}

std::optional<QDate> localeDay(const QString& text, const QLocale& locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QStringList formats{shortFormat};
    const bool twoDigitYear = !shortFormat.contains(QLatin1String("yyyy")) && shortFormat.contains(QLatin1String("yy"));
    // A short format of "M/d/yy" also gets the variant "M/d/yyyy", so both "5/7/24" and "5/7/2024"
    // can be read.
    if (twoDigitYear) {
        QString fourDigits = shortFormat;
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        formats << fourDigits;
    }
    for (const QString& format : formats) {
        // A two-digit year is of this century: Qt reads it as 19yy.
        const auto fixCentury = [&](QDate day) {
            // "5/7/24" is read as 1924 and moved to 2024. A year written with four digits matches
            // the other format and stays as it is.
            return format == shortFormat && twoDigitYear && day.year() < 2000 ? day.addYears(100) : day;
        };
        if (const QDate day = locale.toDate(text, format); day.isValid())
            return fixCentury(day);
        // Or the date, a blank and a time; the date format may hold blanks of its own.
        for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
             blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
            const QDate day = locale.toDate(text.left(blank), format);
            if (day.isValid() && isTime(text.mid(blank + 1).trimmed(), locale))
                return fixCentury(day);
        }
    }
    return std::nullopt;
}

QString decoded(const QByteArray& line)
{
    return cp1252::toUnicode(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

} // namespace

ReleaseDescriptor readReleaseDescriptor(const QByteArray& body)
{
    QByteArray bytes = body;
    // Removed before decoding, since Windows-1252 would turn these bytes into three characters
    // ahead of the date and no format would match.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line. Blank
        // lines in the text are kept: "A", CR LF, CR LF, "B" gives "A", an empty note and "B".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.mid(start);

    ReleaseDescriptor descriptor;
    if (lines.isEmpty())
        return descriptor;
    descriptor.firstLine = decoded(lines.front());
    for (qsizetype i = 1; i < lines.size(); ++i)
        descriptor.notes << decoded(lines[i]);
    return descriptor;
}

std::optional<QDate> releaseDay(const QString& firstLine, const QLocale& locale)
{
    const QString text = firstLine.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto day = isoDay(text, locale))
        return day;
    return localeDay(text, locale);
}

bool isNewerRelease(const QString& firstLine, const QDate& programDay, const QLocale& locale)
{
    const std::optional<QDate> day = releaseDay(firstLine, locale);
    // A first line without a day or an invalid program day gives false, so no release is reported
    // on unreadable data.
    return day && programDay.isValid() && *day > programDay;
}

} // namespace tarvonel
