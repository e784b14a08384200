#pragma once

#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <optional>

namespace tarvonel::generator {

// The class-coverage fix-ups, one per set key of two or more sets. Each decides which of its classes
// occur in the password as the variant left it, then repairs the missing ones in its order, each on
// the password as the previous repair left it, by replacing one character with a random character of
// the class (or, for keys 23 and 123, by changing the case of a letter); the length never changes and
// nothing is checked again afterwards.

// The longest password a key's fix-up is called for (from 5 up); nothing for a key without one.
std::optional<int> fixUpLimit(int setKey);

// Repairs the password in place; a key without a fix-up leaves it as it is. When the random source
// throws, the password is left as it was before the call.
void ensureClasses(int setKey, SecureString& password, RandomSource& random);

} // namespace tarvonel::generator
