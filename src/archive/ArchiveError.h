#pragma once

#include "crypto/Errors.h"

#include <cstdint>
#include <string>

namespace tarvonel {

// The archive component's failures. NativeError is the component's code (0-40), ErrorCode the
// number of the message its text is made from. The text is the message (with its argument put in),
// preceded by "Name: " when the raising component has a name, followed by " - Native error: " and
// the code in five digits.
class EZFException : public Exception
{
public:
    explicit EZFException(std::int32_t nativeError, const std::string& componentName = {},
                          const std::string& argument = {});

    std::int32_t NativeError() const { return m_nativeError; }
    std::int32_t ErrorCode() const { return m_errorCode; }

    // The message number of a code and the text of a message number.
    static std::int32_t MessageNumber(std::int32_t nativeError);
    static std::string MessageText(std::int32_t messageNumber);

private:
    std::int32_t m_nativeError;
    std::int32_t m_errorCode;
};

// Codes the component raises.
namespace zferr {
constexpr std::int32_t DirWriteIndex = 1;
constexpr std::int32_t DirReadIndex = 2;
constexpr std::int32_t DirAddressIndex = 3;
constexpr std::int32_t DirDeleteIndex = 4;
constexpr std::int32_t InvalidCompressionMode = 5;
constexpr std::int32_t InvalidCheckSum = 8;
constexpr std::int32_t BlankFileName = 10;
constexpr std::int32_t FileNotFound = 12;
constexpr std::int32_t ArchiveNotOpen = 13;
constexpr std::int32_t ItemIndex = 16;
constexpr std::int32_t CannotCreateFile = 19;
constexpr std::int32_t CannotCreateDir = 20;
// A file that a ZIP archive without Zip64 cannot hold (sizes, offsets, counts, names).
constexpr std::int32_t CannotStoreFile = 23;
constexpr std::int32_t UpdateNotEnded = 26;
} // namespace zferr

// Failures of zlib itself (a result below 0); the message is "error".
class EZlibError : public Exception
{
public:
    EZlibError() : Exception("error") {}
};

class ECompressionError : public EZlibError
{
};

class EDecompressionError : public EZlibError
{
};

} // namespace tarvonel
