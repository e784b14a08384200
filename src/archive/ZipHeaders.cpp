/*
 * Converts the three fixed-size ZIP records between structs and little-endian bytes, field by
 * field, so that struct padding and the byte order of the machine do not matter. Each parse and
 * serialize pair uses the same offsets and has to change together. Signatures and lengths are
 * copied as found, not checked, and the name, extra field and comment behind a record are left to
 * the caller. The rest packs local times into DOS date and time fields and unpacks them again.
 */
#include "archive/ZipHeaders.h"

#include <algorithm>

namespace tarvonel::zip {

LocalHeader LocalHeader::parse(const std::uint8_t* b)
{
    LocalHeader h;
    h.signature = get32(b);
    h.versionNeeded = get16(b + 4);
    h.flags = get16(b + 6);
    h.method = get16(b + 8);
    h.time = get16(b + 10);
    h.date = get16(b + 12);
    h.crc32 = get32(b + 14);
    h.compressedSize = get32(b + 18);
    h.uncompressedSize = get32(b + 22);
    h.nameLength = get16(b + 26);
    h.extraLength = get16(b + 28);
    return h;
}

void LocalHeader::serialize(std::uint8_t* b) const
{
    put32(b, signature);
    put16(b + 4, versionNeeded);
    put16(b + 6, flags);
    put16(b + 8, method);
    put16(b + 10, time);
    put16(b + 12, date);
    put32(b + 14, crc32);
    put32(b + 18, compressedSize);
    put32(b + 22, uncompressedSize);
    put16(b + 26, nameLength);
    put16(b + 28, extraLength);
}

// From versionNeeded to extraLength the order is that of the local header, but two bytes further
// on because versionMadeBy comes first: the method is at 8 there and at 10 here.
CentralHeader CentralHeader::parse(const std::uint8_t* b)
{
    CentralHeader h;
    h.signature = get32(b);
    h.versionMadeBy = get16(b + 4);
    h.versionNeeded = get16(b + 6);
    h.flags = get16(b + 8);
    h.method = get16(b + 10);
    h.time = get16(b + 12);
    h.date = get16(b + 14);
    h.crc32 = get32(b + 16);
    h.compressedSize = get32(b + 20);
    h.uncompressedSize = get32(b + 24);
    h.nameLength = get16(b + 28);
    h.extraLength = get16(b + 30);
    h.commentLength = get16(b + 32);
    h.diskNumberStart = get16(b + 34);
    h.internalAttributes = get16(b + 36);
    h.externalAttributes = get32(b + 38);
    h.localHeaderOffset = get32(b + 42);
    return h;
}

void CentralHeader::serialize(std::uint8_t* b) const
{
    put32(b, signature);
    put16(b + 4, versionMadeBy);
    put16(b + 6, versionNeeded);
    put16(b + 8, flags);
    put16(b + 10, method);
    put16(b + 12, time);
    put16(b + 14, date);
    put32(b + 16, crc32);
    put32(b + 20, compressedSize);
    put32(b + 24, uncompressedSize);
    put16(b + 28, nameLength);
    put16(b + 30, extraLength);
    put16(b + 32, commentLength);
    put16(b + 34, diskNumberStart);
    put16(b + 36, internalAttributes);
    put32(b + 38, externalAttributes);
    put32(b + 42, localHeaderOffset);
}

// The signature keeps the local default and the extra length is 0, so only the name follows this
// header, even when the central entry has an extra field.
LocalHeader CentralHeader::local() const
{
    LocalHeader h;
    h.versionNeeded = versionNeeded;
    h.flags = flags;
    h.method = method;
    h.time = time;
    h.date = date;
    h.crc32 = crc32;
    h.compressedSize = compressedSize;
    h.uncompressedSize = uncompressedSize;
    h.nameLength = nameLength;
    h.extraLength = 0;
    return h;
}

EndRecord EndRecord::parse(const std::uint8_t* b)
{
    EndRecord r;
    r.signature = get32(b);
    r.diskNumber = get16(b + 4);
    r.centralDisk = get16(b + 6);
    r.entriesOnDisk = get16(b + 8);
    r.totalEntries = get16(b + 10);
    r.centralSize = get32(b + 12);
    r.centralOffset = get32(b + 16);
    r.commentLength = get16(b + 20);
    return r;
}

void EndRecord::serialize(std::uint8_t* b) const
{
    put32(b, signature);
    put16(b + 4, diskNumber);
    put16(b + 6, centralDisk);
    put16(b + 8, entriesOnDisk);
    put16(b + 10, totalEntries);
    put32(b + 12, centralSize);
    put32(b + 16, centralOffset);
    put16(b + 20, commentLength);
}

namespace {

// Does no range check of its own. Seconds are halved to fit five bits: 31 December 2107, 23:59:58
// gives date 0xFF9F and time 0xBF7D, together 0xFF9FBF7D.
std::uint32_t packDos(int year, int month, int day, int hour, int minute, int second)
{
    const auto date = static_cast<std::uint32_t>(day | month << 5 | (year - 1980) << 9);
    const auto time = static_cast<std::uint32_t>(second / 2 | minute << 5 | hour << 11);
    return date << 16 | time;
}

} // namespace

std::uint32_t dosDateTime(std::time_t time)
{
    std::tm t{};
    // A time that cannot be converted gets a year outside the range, so that one of the two clamps
    // below catches it.
    if (::localtime_r(&time, &t) == nullptr)
        t.tm_year = time < 0 ? 0 : 300;
    if (t.tm_year < 80)
        return packDos(1980, 1, 1, 0, 0, 0);
    if (t.tm_year > 207)
        return packDos(2107, 12, 31, 23, 59, 58);
    // A leap second (60) would be packed as 30; held at 59 it becomes 29.
    return packDos(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59));
}

// Day 31 passes for each month, and mktime carries the excess over: 31 February of a common year
// becomes 3 March.
std::time_t timeOfDosDateTime(std::uint32_t dosDateTime)
{
    const std::uint32_t date = dosDateTime >> 16;
    const std::uint32_t time = dosDateTime & 0xFFFF;
    std::tm t{};
    t.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    t.tm_mon = std::clamp(static_cast<int>((date >> 5) & 0x0F), 1, 12) - 1;
    t.tm_mday = std::clamp(static_cast<int>(date & 0x1F), 1, 31);
    t.tm_hour = std::min(static_cast<int>(time >> 11), 23);
    t.tm_min = std::min(static_cast<int>((time >> 5) & 0x3F), 59);
    t.tm_sec = std::min(static_cast<int>(time & 0x1F) * 2, 59);
    // The DOS fields do not say whether summer time applied, so mktime has to find out.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

} // namespace tarvonel::zip
