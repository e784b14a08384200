#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tarvonel {

// The staging folder of a program folder: "Temp" below it, as a local path; empty without a program
// folder (nothing is staged then).
std::string stagingRootOf(const QString& programDir);

// Makes the staging folder ("Temp" below the program folder) a real folder of the user's, mode 0700.
// A symbolic link or a file in its place is removed (its target is never touched) and the folder
// made anew. False, with the system's text, when that is not possible (a folder of another owner).
bool ensureStagingRoot(const std::string& root, std::string& error);

// Removes everything inside the staging folder without following symbolic links; failures are
// ignored. The folder is first made sound as ensureStagingRoot says.
void emptyStagingRoot(const std::string& root);

// Removes a file or a folder with all it holds, never following symbolic links.
void removeTree(const std::string& path) noexcept;

// A private folder (0700) made for one row under the staging folder, removed with all it holds
// when the object goes.
class RowStaging
{
public:
    // Nothing, with the system's text, when the folder cannot be made.
    static std::optional<RowStaging> make(const std::string& root, std::string& error);

    RowStaging(RowStaging&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    RowStaging& operator=(RowStaging&& other) noexcept;
    RowStaging(const RowStaging&) = delete;
    ~RowStaging();

    const std::string& path() const { return m_path; }

private:
    explicit RowStaging(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

} // namespace tarvonel
