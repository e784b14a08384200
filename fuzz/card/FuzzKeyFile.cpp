// Reads arbitrary bytes as a key file opened under one fixed path. The reader never throws, and a
// secret it accepts is one line: no CR, LF or NUL.
#include "card/KeyFile.h"

#include "FuzzKeyFilePath.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tarvonel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const keyfile::Decoded decoded = keyfile::Decode(fuzz::kKeyFilePath, bytes);
    if (decoded.status == keyfile::Decoded::Status::Ok)
        require(decoded.secret.view().find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
                "an accepted secret is one line");
    else
        require(decoded.secret.empty(), "a refused file gives no secret");
    return 0;
}
