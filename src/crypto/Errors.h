#pragma once

#include <stdexcept>
#include <string>

namespace tarvonel {

// The cipher layer's failures carry the texts the program has always shown for them.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raised by the string cipher on a cipher text it cannot decode.
class ECipherException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace tarvonel
