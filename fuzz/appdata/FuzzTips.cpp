// Reads arbitrary bytes as the tips file and stores the positions a step to the next and to the previous
// tip would store. Besides crashes and sanitizer reports it stops when a tip has no key, when a step
// gives a position that is neither a tip nor 0, when the stored position does not read back, when
// storing it changes the keys or the tips, or when storing the same position again changes the file.
#include "FuzzCheck.h"

#include "appdata/Tips.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace tarvonel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TipsFile file = TipsFile::parse(bytes);
    require(file.keys.size() == file.tips.size(), "every tip has its key");

    for (const TipStep step : {TipStep::Next, TipStep::Previous}) {
        const qint64 position = StepTipPosition(file.position, file.keys.size(), step);
        require(position >= 0 && (position < file.keys.size() || position == 0), "a step lands on a tip or on 0");

        const QByteArray stored = WithTipPosition(bytes, position);
        const TipsFile reread = TipsFile::parse(stored);
        require(reread.position == position, "the stored position reads back");
        require(reread.keys == file.keys, "storing the position keeps the keys");
        require(reread.tips == file.tips, "storing the position keeps the tips");
        require(WithTipPosition(stored, position) == stored, "storing the same position again changes nothing");
    }
    return 0;
}
