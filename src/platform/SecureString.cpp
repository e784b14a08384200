#include "SecureString.h"

#include <string.h>

namespace tarvonel {

void secureWipe(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size != 0)
        explicit_bzero(data, size);
}

} // namespace tarvonel
