#pragma once
// A scratch folder for album tests, removed with everything in it afterwards.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class AlbumTestFolder {
public:
    explicit AlbumTestFolder(const std::string& tag)
        : root_(std::filesystem::temp_directory_path() /
                ("kestor-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~AlbumTestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    AlbumTestFolder(const AlbumTestFolder&) = delete;
    AlbumTestFolder& operator=(const AlbumTestFolder&) = delete;

    // Creates the file (and its folders) with a little content.
    void File(const std::string& relative) const {
        std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "picture " << relative;
    }
    void Folder(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
    }
    // The path of relative inside the folder, as text.
    std::string Path(const std::string& relative = std::string()) const {
        return (root_ / relative).string();
    }

private:
    std::filesystem::path root_;
};
