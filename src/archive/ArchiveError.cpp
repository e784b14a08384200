/*
 * Turns a component's error code into the text and message number that an exception carries. The
 * constructor calls formatText, which maps the code to a number through kMessageOfCode, the number
 * to a text in MessageText, and then adds the component name and the code. Both lookups accept any
 * integer: what they do not know ends as "Unknown error", so an odd code still gives a complete
 * text.
 */
#include "archive/ArchiveError.h"

#include <array>
#include <cstdio>

namespace tarvonel {

namespace {

// Message number of each code 0-40; the reserved codes 32-40 have no message of their own.
constexpr std::array<std::int32_t, 41> kMessageOfCode = {
    0, 1,  1, 1, 1,  2,  3,  1,  4, 5, 5, 6, 6, 7, 7, 6, 1, 8, 6, 9, 10,
    1, 11, 9, 1, 11, 13, 14, 15, 5, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Code 12 with the component name Zip and the argument a.txt takes message 6 and gives: Zip: File
// "a.txt" not found - Native error: 00012.
std::string formatText(std::int32_t nativeError, const std::string& componentName, const std::string& argument)
{
    std::string message = EZFException::MessageText(EZFException::MessageNumber(nativeError));
    // Only the first %s is filled, and before the component name is put in front, so a %s within
    // the name or the argument stays as it is.
    if (const auto at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, argument);
    std::string text = componentName.empty() ? message : componentName + ": " + message;
    char code[16];
    std::snprintf(code, sizeof code, "%5d", static_cast<int>(nativeError));
    for (char* c = code; *c != '\0'; ++c) {
        if (*c == ' ')
            *c = '0';
    }
    return text + " - Native error: " + code;
}

} // namespace

EZFException::EZFException(std::int32_t nativeError, const std::string& componentName, const std::string& argument)
    : Exception(formatText(nativeError, componentName, argument)), m_nativeError(nativeError),
      m_errorCode(MessageNumber(nativeError))
{
}

std::int32_t EZFException::MessageNumber(std::int32_t nativeError)
{
    // Tested while still signed: cast to size_t, -1 would become a huge index.
    if (nativeError < 0 || nativeError >= static_cast<std::int32_t>(kMessageOfCode.size()))
        return 0;
    return kMessageOfCode[static_cast<std::size_t>(nativeError)];
}

std::string EZFException::MessageText(std::int32_t messageNumber)
{
    switch (messageNumber) {
    case 1:
        return "Index out of bounds";
    case 2:
        return "Invalid compression mode. Mode must be in [0-9] range";
    case 3:
        return "Unexpected nil pointer";
    case 4:
        return "Invalid check sum of file";
    case 5:
        return "File name is blank. Specify appropriate file name";
    case 6:
        return "File \"%s\" not found";
    case 7:
        return "Archive is not open";
    case 8:
        return "SFXStub property is not specified";
    case 9:
        return "Cannot create file \"%s\"";
    case 10:
        return "Cannot create directory \"%s\"";
    case 11:
        return "Internal error. Update is not started";
    case 13:
        return "Cannot proceed when update is not ended. Preceding EndUpdate call is required.";
    case 14:
        return "Cannot delete file \"%s\"";
    case 15:
        return "In-memory archive can be created only";
    default:
        return "Unknown error";
    }
}

} // namespace tarvonel
