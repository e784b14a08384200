/*
 * Converts entry names between Windows-1252 and UTF-8, derives an entry's name from a path, and
 * tests paths against masks. kHighControls serves both directions, by index in Cp1252ToUtf8 and by
 * search in byteOf. FullFolderPath works from the text and the current folder alone, so folders
 * need not exist and symlinks are not resolved; StoredEntryName and MatchesFileMask rely on it to
 * get folders in one comparable form.
 */
#include "archive/EntryNames.h"

#include "archive/WildcardMatch.h"

#include <array>
#include <filesystem>

namespace tarvonel {

namespace fs = std::filesystem;

namespace {

// Unicode of the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough, as the largest character passed in is U+2122: U+20AC gives E2 82
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<char> byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // U+0081 is found in the table and gives 0x81, while U+0080 is not there, as byte 0x80 stands
    // for U+20AC, and gives nothing.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

std::string withForwardSlashes(std::string text)
{
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

// Names compare in the code page when they can be put in it, else as they are.
std::string asCp1252(const std::string& utf8)
{
    return Utf8ToCp1252(utf8).value_or(utf8);
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char32_t(b));
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            c = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            length = 3;
        } else {
            return std::nullopt; // four-byte characters are all outside the code page
        }
        // A character cut off at the end of the text is refused before its missing bytes are read.
        if (i + length > utf8.size())
            return std::nullopt;
        // Each following byte adds six bits: C3 A9 starts with 3 and gives 3 << 6 | 0x29 = 0xE9.
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800))
            return std::nullopt; // overlong forms
        const auto byte = byteOf(c);
        if (!byte)
            return std::nullopt;
        out += *byte;
        i += length;
    }
    return out;
}

std::string FullFolderPath(const std::string& folder)
{
    fs::path full = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder)).lexically_normal();
    std::string text = full.string();
    // lexically_normal keeps a trailing slash, which would make equal folders compare as
    // different. The root stays "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string StoredEntryName(const std::string& path, const std::string& baseDir, TZFStorePathMode storePath)
{
    const fs::path base(FullFolderPath(baseDir));
    // An absolute path replaces base here. With base /data, sub/a.txt is stored as a.txt,
    // sub/a.txt or data/sub/a.txt, in the order of the cases below.
    const fs::path full = (base / fs::path(path)).lexically_normal();
    std::string name;
    switch (storePath) {
    case spNoPath:
        name = full.filename().string();
        break;
    case spRelativePath:
        name = full.lexically_relative(base).string();
        break;
    case spFullPath:
        name = full.string();
        break;
    }
    // This is the relative path of baseDir itself, which gets no entry.
    if (name == ".")
        name.clear();
    name = withForwardSlashes(std::move(name));
    // No name ever begins with "/": an absolute name could not be extracted safely.
    while (!name.empty() && name.front() == '/')
        name.erase(name.begin());
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

bool MatchesFileMask(const std::string& path, const std::string& mask, const std::string& baseDir)
{
    const std::string forward = withForwardSlashes(mask);
    const auto cut = forward.rfind('/');
    const std::string maskName = cut == std::string::npos ? forward : forward.substr(cut + 1);
    // The slash is kept, so that /a*.txt names the root folder, while a mask without a slash gives
    // an empty folder and so baseDir.
    const std::string maskFolder = cut == std::string::npos ? std::string() : forward.substr(0, cut + 1);

    const fs::path item(path);
    if (!WildcardMatch(asCp1252(item.filename().string()), asCp1252(maskName), true))
        return false;
    const std::string base = FullFolderPath(baseDir);
    // With base /data and mask sub/a*.txt both sides are /data/sub for sub/a.txt, but
    // sub/deep/a.txt gives /data/sub/deep and fails. Unlike the names, the folders compare with
    // case.
    const std::string wanted = FullFolderPath((fs::path(base) / maskFolder).string());
    const std::string actual = FullFolderPath((fs::path(base) / item).parent_path().string());
    return wanted == actual;
}

} // namespace tarvonel
