#pragma once

#include "platform/RandomSource.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvonel {

class LanguageTable;
class TNivloEdit;

namespace virtualkeys {

// The five character lists, Windows-1252 bytes, one entry per byte; a NUL byte is an empty entry.
inline constexpr std::string_view List_num{"1234567890\0\0\0\0", 14};
inline constexpr std::string_view List_Min{"abcdefghijklmnopqrstuvwxyz", 26};
inline constexpr std::string_view List_mai{"ABCDEFGHIJKLMNOPQRSTUVWXYZ\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 40};
inline constexpr std::string_view List_spe{
    "\x20\x7C\x21\x22\xA3\x24\x25\x26\x2F\x28\x29\x3D\x3F\x5E\xE9\x2A\xE7\xB0\xA7\x80"
    "\x3B\x3A\x5C\x3E\x2C\x3C\x2E\x5F\xE8\x2B\x5B\x5D\x27\xEC\xF2\xE0\x40\x23\xF9\x2D",
    40};
inline constexpr std::string_view List_asci{
    "\x7E\xE2\xE3\x27\xC5\xA1\xA2\xA4\xC9\xCA\xA5\xF4\xA6\xA8\xA9\xC4\xAA\xAB\xF5\xAC\xCD\xCE\xAD\xAE\xAF\xB1\xB2\xC2"
    "\xB3\xB4\xB5\xB6\xB7\xB8\xC0\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC1\xC3\xC6\xC8\xCB\xCC\xCF\xD0\xD1\xD2\xD3\xFB\xD6\xD7"
    "\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE1\xD4\xD5\xE4\xE5\xE6\xFE\xFF\xEA\xEB\xED\xEE\xEF\xF0\xF1\xF3\xF6\xF7\xF8\xFA"
    "\xFC\xFD\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
    100};

enum Group { Digits, LowerCase, UpperCase, Specials, Extended, GroupCount };

struct GroupLayout
{
    const char* gridName;
    std::string_view list;
    int columns;
    int rows;
};

// In shuffle order: digits, lower case, upper case, specials, extended.
inline constexpr std::array<GroupLayout, GroupCount> kGroups = {{
    {"Grid_num", List_num, 7, 2},
    {"Grid_min", List_Min, 13, 2},
    {"Grid_mai", List_mai, 20, 2},
    {"Grid_spe", List_spe, 20, 2},
    {"Grid_asci", List_asci, 20, 5},
}};

// Cell sizes of the three hosts.
inline constexpr QSize kOpenCardCell{18, 17};
inline constexpr QSize kMasterKeyCell{19, 17};
inline constexpr QSize kRecordEditorCell{20, 20};

inline constexpr int kLimit = 40;

} // namespace virtualkeys

// One grid of character cells, filled column by column; a NUL cell is blank.
class TKeyGrid : public QWidget
{
    Q_OBJECT

public:
    TKeyGrid(int columns, int rows, QSize cellSize, QWidget* parent = nullptr);

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }
    char cell(int column, int row) const { return m_cells[static_cast<std::size_t>(column * m_rows + row)]; }
    QRect cellRect(int column, int row) const;
    // Entries in column order: column 0 row 0, column 0 row 1, then column 1, ...
    void fill(std::string_view entries);

    QSize sizeHint() const override;

signals:
    void cellClicked(int column, int row);
    void pointerMoved(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool cellAt(QPoint position, int& column, int& row) const;

    int m_columns;
    int m_rows;
    QSize m_cellSize;
    std::string m_cells;
    int m_pressedColumn = -1;
    int m_pressedRow = -1;
};

// The virtual keyboard: five shuffled grids whose clicks type into a secret field of the host, so
// that the positions clicked say nothing about the characters typed.
class TVirtualKeyboard : public QWidget
{
    Q_OBJECT

public:
    // The field a click types into, or nullptr to type nothing.
    using TargetChooser = std::function<TNivloEdit*()>;

    explicit TVirtualKeyboard(QSize cellSize = virtualkeys::kMasterKeyCell, RandomSource& random = systemRandom(),
                              QWidget* parent = nullptr);

    // Fills every grid anew: each entry of its list once, in a uniformly random arrangement.
    void ShuffleVirtualKeyboard();

    // The host's one secret field.
    void SetTarget(TNivloEdit* field);
    // A host with several fields chooses the target at each click.
    void SetTargetChooser(TargetChooser chooser);
    // Replaces the after-click focus step (default: the target field, caret at the end).
    void SetFocusAfterClick(std::function<void()> focus);
    // Runs last after every click (the host's strength refresh).
    void SetAfterClick(std::function<void()> afterClick);

    // The Italian texts, or lines 236 to 239 of the language table.
    void ApplyTexts(const LanguageTable& language);
    // Lab_mou emptied (the hosts do it when they show or hide the keyboard).
    void ClearPointer();

    TKeyGrid* Grid(virtualkeys::Group group) const { return m_grids[group]; }
    QCheckBox* RefreshEveryClick() const { return Cb2; }

    void Grid_numClick(int column, int row);
    void Grid_minClick(int column, int row);
    void Grid_maiClick(int column, int row);
    void Grid_speClick(int column, int row);
    void Grid_asciClick(int column, int row);
    void AfterVirtualKeyClick();
    void SbrefClick();

private:
    void TypeCell(virtualkeys::Group group, int column, int row);
    void Grid_speMouseMove(QPoint position);
    TNivloEdit* Target() const;

    RandomSource& m_random;
    std::array<TKeyGrid*, virtualkeys::GroupCount> m_grids{};
    TNivloEdit* m_target = nullptr;
    TargetChooser m_chooser;
    std::function<void()> m_focus;
    std::function<void()> m_afterClick;

    QLabel* Label12;
    QLabel* Lab_mou;
    QCheckBox* Cb2;
    QPushButton* Sbref;
};

// The Master Key dialog's target: the key field while it is the active field, the verification
// field once active only while the key holds more than 4 characters, else none.
TNivloEdit* ChooseMasterKeyTarget(TNivloEdit* keyField, TNivloEdit* verifyField, bool verifyActive);
// The Master Key dialog's after-click focus: the key field when the verification is empty and the
// key field is active; the verification field when it holds text and is active; else unchanged.
void FocusAfterMasterKeyClick(TNivloEdit* keyField, TNivloEdit* verifyField, bool verifyActive);

} // namespace tarvonel
