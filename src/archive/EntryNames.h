#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvonel {

enum TZFStorePathMode { spNoPath = 0, spRelativePath = 1, spFullPath = 2 };

// Entry names are Windows-1252 bytes; file names on disk are UTF-8. The five bytes that the code
// page leaves undefined stand for the C1 controls of the same value, so every name round-trips.
std::string Cp1252ToUtf8(std::string_view bytes);
// Nothing when the text is not UTF-8 or holds a character the code page cannot hold.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// A folder in full form: absolute (taken from the current folder, which is never changed) and
// normal, without a trailing "/"; an empty folder is the current folder.
std::string FullFolderPath(const std::string& folder);

// The name an entry made from path gets ("/" separators, no leading "/"): the file name alone, the
// path relative to baseDir, or the full path. Empty when nothing is left (no entry is then made).
std::string StoredEntryName(const std::string& path, const std::string& baseDir, TZFStorePathMode storePath);

// The file-name part of path matches the mask's by WildcardMatch ignoring case, and path lies in
// the folder that the mask's folder part names relative to baseDir (so "*.*" matches only what lies
// directly in baseDir). The mask splits on "/" and "\".
bool MatchesFileMask(const std::string& path, const std::string& mask, const std::string& baseDir);

} // namespace tarvonel
