// Reads arbitrary bytes as the language pack of the program folder. Besides crashes and sanitizer
// reports it stops when a pack that can be read is reported as failed, when a pack of 670 lines or more
// is not taken line for line as the encoded stream holds them, when a shorter one leaves anything but
// Italian with an empty table, or when a line of the file taken as a pack name passes the name rule
// and still names a file outside the program folder.
#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "appdata/LanguageTable.h"
#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvonel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = fuzz::scratchFolder();
    fuzz::writeScratchFile(LanguageTable::packFileName(QStringLiteral("Fuzz")), data, size);
    const std::vector<std::string> stored =
        lines::split(TEncodedStream::Decode(std::string_view(reinterpret_cast<const char*>(data), size)));

    LanguageTable table;
    table.setName(QStringLiteral("Fuzz"));
    const LanguageTable::LoadResult result = table.load(folder);
    require(result.outcome != LanguageTable::Outcome::Failed, "a pack that can be read never fails");
    const QString italianText = QStringLiteral("testo italiano");
    if (stored.size() >= static_cast<std::size_t>(LanguageTable::kMinimumLines)) {
        require(result.outcome == LanguageTable::Outcome::Relabel, "a pack of 670 lines relabels");
        require(table.name() == QStringLiteral("Fuzz"), "the language stays the pack's");
        require(table.size() == static_cast<int>(stored.size()), "the table holds every line of the pack");
        for (int i = 0; i < table.size(); ++i)
            require(table.text(i, italianText) == cp1252::toUnicode(stored[static_cast<std::size_t>(i)]),
                    "line n of the table is line n of the pack");
        require(table.text(table.size(), italianText) == italianText, "past the table, the Italian text");
        require(table.text(-1, italianText) == italianText, "before the table, the Italian text");
    } else {
        require(result.outcome == LanguageTable::Outcome::Unchanged, "a short pack changes nothing");
        require(table.isItalian() && table.size() == 0, "a short pack leaves Italian with an empty table");
        require(table.text(0, italianText) == italianText, "Italian shows the Italian text");
    }

    // The lines of the file as names a user could have chosen.
    for (std::size_t i = 0; i < stored.size() && i < 8; ++i) {
        const QString name = cp1252::toUnicode(stored[i]);
        if (!LanguageTable::isSafePackName(name))
            continue;
        const QFileInfo pack(QDir(folder).filePath(LanguageTable::packFileName(name)));
        require(QDir(pack.absolutePath()) == QDir(folder), "a safe pack name stays in the program folder");
        require(cp1252::fromUnicode(name).has_value(), "a safe pack name can be stored in the options file");
    }
    return 0;
}
