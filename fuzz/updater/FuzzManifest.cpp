// Reads arbitrary bytes as a release manifest. Besides crashes and sanitizer reports it stops when a
// manifest is accepted whose canonical bytes are not the bytes read, or that lists a path the
// manifest may never hold.
#include "updater/core/UpdateCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<tarvonel::update::Manifest> manifest = tarvonel::update::parseManifest(bytes);
    if (!manifest)
        return 0;
    if (tarvonel::update::writeManifest(*manifest) != bytes) {
        std::fprintf(stderr, "accepted a manifest that is not canonical\n");
        std::abort();
    }
    for (const tarvonel::update::ManifestFile& file : manifest->files) {
        // A ".." step leaves the folder; a name that merely holds two dots ("a..b") does not.
        const bool parentStep = file.path.split(QLatin1Char('/')).contains(QLatin1String(".."));
        if (file.path.startsWith(QLatin1Char('/')) || parentStep ||
            file.path.startsWith(QLatin1String("Schede/"), Qt::CaseInsensitive)) {
            std::fprintf(stderr, "accepted the path %s\n", qPrintable(file.path));
            std::abort();
        }
    }
    return 0;
}
