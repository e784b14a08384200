#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tarvonel {

inline constexpr char kTipsFileName[] = "Tips.ini";
inline constexpr char kTipFileNameMissing[] = "Indicare il precorso del file contenente i Tip!";

class TipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// `List_tips`: the built-in tips file, 89 lines: "[Tips]", the tips "0" to "85", "[TipIndex]" and
// "TipIndex=0".
const QStringList& BuiltInTipLines();
// The same as the file is written: Windows-1252, CR LF after every line.
QByteArray BuiltInTipsBytes();

// The tips file of the program folder: an existing "Tips.ini" by exact name, else one in any case of
// the name, else the canonical name.
QString TipsFilePath(const QString& programDir);

// `TFrmMain.EnsureTipsFile`: writes the built-in tips file when the program folder has none (in any case
// of its name); an existing file is never touched. False when it could not be written.
bool EnsureTipsFile(const QString& programDir);

// The tips file as a Windows profile file: the key names of the first section "[Tips]" in file order,
// each tip the value of the first line of its key; the position is the integer key "TipIndex" of the
// section "[TipIndex]" (default 0). Section and key names match without regard to case.
struct TipsFile
{
    QStringList keys;
    QStringList tips; // tips[i] belongs to keys[i]
    qint64 position = 0;

    static TipsFile parse(const QByteArray& bytes);
};

// The file's bytes with "TipIndex" of "[TipIndex]" set to position; every other byte stays. A missing
// key or section is added.
QByteArray WithTipPosition(const QByteArray& bytes, qint64 position);

enum class TipStep { Next, Previous };
// The position after a step from stored among count tips. Next wraps after the last tip to 0;
// Previous stops at 1. A stored position outside the tips is taken as past the end.
qint64 StepTipPosition(qint64 stored, qsizetype count, TipStep step);

// The tip component `Sugnext`: each read steps through the tips file and stores the new position.
class Sugnext
{
public:
    // Path of the tips file; the main window sets it before the first read.
    QString TipFileName;

    // Moves to the next tip, stores its position and returns its text. Throws TipError with
    // kTipFileNameMissing when TipFileName is empty. A missing, unreadable or oversized file, or one
    // without tips, gives an empty tip.
    QString NextTip();
    // Moves back one tip, never below position 1, stores its position and returns its text.
    QString PrevTip();

private:
    QString Step(TipStep direction);
};

} // namespace tarvonel
