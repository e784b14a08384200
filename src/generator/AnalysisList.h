#pragma once

#include "platform/SecureString.h"

#include <span>
#include <string>

namespace tarvonel::generator {

// One row of the generator's analysis list: the password, the set key it was made with and its number
// of characters.
struct AnalysisRow
{
    SecureString password;
    std::string setKey;
    int length = 0;
};

// The analysis list file: for each row, the password immediately followed by the set key, CR LF, the
// number of characters, CR LF, and an empty line. Built in wiping memory, since it holds the passwords.
SecureString analysisListFile(std::span<const AnalysisRow> rows);

} // namespace tarvonel::generator
