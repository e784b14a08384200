#pragma once

#include "card/CardCodec.h"
#include "card/CardData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What the card body's reader and writer share: the shape of its sections and the record's columns.
namespace tarvonel::cardbody {

inline constexpr std::size_t kCountLines = 5;
inline constexpr std::size_t kValueCount = kColumnCount - 1; // every column but the caption
inline constexpr std::size_t kAbxValue = static_cast<std::size_t>(Column::ABX) - 1;
inline constexpr std::size_t kImgValue = static_cast<std::size_t>(Column::IMG) - 1;
inline constexpr std::string_view kLineBreak = "\r\n";
// The most tree nodes and alphabet lines reserved from their count lines; more grow as they come.
inline constexpr std::uint64_t kReservedLines = 4096;

inline constexpr std::array<Column, 11> kTextValues = {
    Column::IDENTIFICATIVO, Column::URL,   Column::USER_NAME, Column::PAROLA, Column::GRUPPI, Column::DATA,
    Column::VALUT,          Column::MEMOR, Column::DIZIO,     Column::CHR,    Column::N_DIZIO};

inline QString TPasswordRecord::*textMember(Column column)
{
    switch (column) {
    case Column::GRUPPO:
        return &TPasswordRecord::GRUPPO;
    case Column::IDENTIFICATIVO:
        return &TPasswordRecord::IDENTIFICATIVO;
    case Column::URL:
        return &TPasswordRecord::URL;
    case Column::USER_NAME:
        return &TPasswordRecord::USER_NAME;
    case Column::PAROLA:
        return &TPasswordRecord::PAROLA;
    case Column::GRUPPI:
        return &TPasswordRecord::GRUPPI;
    case Column::DATA:
        return &TPasswordRecord::DATA;
    case Column::VALUT:
        return &TPasswordRecord::VALUT;
    case Column::MEMOR:
        return &TPasswordRecord::MEMOR;
    case Column::DIZIO:
        return &TPasswordRecord::DIZIO;
    case Column::CHR:
        return &TPasswordRecord::CHR;
    case Column::N_DIZIO:
        return &TPasswordRecord::N_DIZIO;
    case Column::PASSWORD:
    case Column::ABX:
    case Column::IMG:
        break;
    }
    return nullptr;
}

// Whether the program's key store takes the line as a record key line.
bool validRecordKeyLine(std::string_view line, std::string_view programKey);

} // namespace tarvonel::cardbody
