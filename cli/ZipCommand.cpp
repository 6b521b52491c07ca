// `kestor-cli zip FOLDER ARCHIVE`: packs a folder tree into a zip archive the
// way an album is mailed, and prints the writer's result text.

#include "CommandRegistry.h"

#include "publish/ZipFolder.h"
#include "publish/ZipWriter.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace {

ZipResult PackFolder(const std::string& folder, const std::string& archivePath) {
    ZipHandle archive;
    ZipResult result = CreateZip(archivePath, archive);
    if (result != kZipOk) return result;
    result = ZipFolder(*archive, folder);
    ZipResult closed = CloseZip(archive);
    return result != kZipOk ? result : closed;
}

int RunZip(const std::string& folder, const std::string& archivePath) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "kestor-cli zip: not a folder: " << folder << "\n";
        return kExitBadInput;
    }
    ZipResult result = PackFolder(folder, archivePath);
    std::cout << ZipResultText(result) << "\n";
    return result == kZipOk ? kExitOk : kExitFailed;
}

CommandRegistration registration{{
    "zip",
    "Pack a folder tree into a zip archive, as an album is mailed",
    [](CLI::App& sub) {
        auto folder = std::make_shared<std::string>();
        auto archive = std::make_shared<std::string>();
        sub.add_option("FOLDER", *folder, "The folder to pack")->required();
        sub.add_option("ARCHIVE", *archive, "The zip archive to write")->required();
        return [folder, archive] { return RunZip(*folder, *archive); };
    },
}};

} // namespace
