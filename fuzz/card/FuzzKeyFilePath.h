#pragma once

namespace tarvonel::fuzz {

// The path every seed was written under and every input is read under.
inline constexpr char kKeyFilePath[] = "/home/u/miascheda.qkf";

} // namespace tarvonel::fuzz
