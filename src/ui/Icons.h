#pragma once

#include <QIcon>
#include <QString>

#include <span>

namespace tarvonel::icons {

// The program's pictures come from one full-colour freedesktop icon theme; each image list index maps to
// one theme icon in one table, so that an index means the same picture everywhere. Every picture made
// here shows a plainly fainter grey form on a disabled control, pale pictures too.

// Chooses the icon theme the table is drawn from (the first of the preferred themes that is installed)
// and makes sure its folders are searched (the offscreen and minimal platforms search none).
void ensureIconTheme();

constexpr int kGroupIconCount = 98; // group icons 0..97
constexpr int kDefaultGroupIcon = 97;
constexpr int kSearchResultIcon = 112;

// The buttons every dialog has show the pictures the windows' glyph lists give them.
constexpr int kOkPicture = 99;
constexpr int kClosePicture = 98;
constexpr int kHelpPicture = 117;

struct Picture
{
    int index;
    const char* name;    // theme icon
    const char* meaning; // one word, for people reading the table
};

std::span<const Picture> smallPictures(); // ImageList1, indexes 0 to 117 in order
std::span<const Picture> largePictures(); // ImageList3, the indexes the windows use

QIcon small(int index); // ImageList1: groups, records, menus, tabs, button glyphs (16 x 16)
QIcon large(int index); // ImageList3: tray and large pictures (32 x 32)
QIcon named(const char* themeName);
QString smallName(int index);

} // namespace tarvonel::icons
