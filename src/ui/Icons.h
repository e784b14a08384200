#pragma once

#include <QIcon>
#include <QString>

namespace tarvonel::icons {

// The program's pictures come from the desktop's freedesktop icon theme; each image list index maps to
// one theme icon in one table, so that an index means the same picture everywhere.

// Makes sure a theme is set (the offscreen and minimal platforms set none).
void ensureIconTheme();

constexpr int kGroupIconCount = 98; // group icons 0..97
constexpr int kDefaultGroupIcon = 97;
constexpr int kSearchResultIcon = 112;

QIcon small(int index);  // ImageList1: groups, records, menus, tabs (16 x 16)
QIcon large(int index);  // ImageList3: tray and large pictures (32 x 32)
QIcon named(const char* themeName);
QString smallName(int index);

} // namespace tarvonel::icons
