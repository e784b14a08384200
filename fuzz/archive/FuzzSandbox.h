#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder under the temporary folder for one fuzz input, removed with everything in it.
struct FuzzSandbox
{
    std::filesystem::path root;

    explicit FuzzSandbox(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
    }
    ~FuzzSandbox()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    FuzzSandbox(const FuzzSandbox&) = delete;
    FuzzSandbox& operator=(const FuzzSandbox&) = delete;
};
