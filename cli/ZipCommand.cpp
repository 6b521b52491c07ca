// `kestor-cli zip FOLDER ARCHIVE`: packs a folder tree into a zip archive the
// way an album is mailed, and prints the writer's result text. An archive that
// is there already is replaced only when the new one is complete.

#include "CommandRegistry.h"

#include "publish/ZipFolderToFile.h"
#include "publish/ZipWriter.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

namespace {

// Why the arguments cannot make an archive, or empty when they can.
std::string RefusalOf(const std::string& folder, const std::string& archivePath) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return "not a folder: " + folder;
    if (fs::is_directory(archivePath, error)) return "the archive is a folder: " + archivePath;
    fs::path holder = fs::absolute(archivePath, error).parent_path();
    if (!fs::is_directory(holder, error)) return "no folder to hold the archive: " + archivePath;
    return std::string();
}

// The archive's contents are what the format cannot hold: bad input, as
// opposed to a disk or a file that failed.
bool IsRefusedInput(ZipResult result) {
    return result == kZipTooLarge || result == kZipArchiveTooLarge || result == kZipTooManyEntries;
}

// Failures that lie with one file of the album, which is then named: an
// album has many. A full disk or too many entries are no one file's fault.
bool IsOneFilesFault(ZipResult result) {
    return result == kZipTooLarge || result == kZipArchiveTooLarge || result == kZipNoFile ||
           result == kZipRead || result == kZipSizeChanged;
}

// "Caller: the file is too large for a zip archive: /album/big.mov".
void PrintOutcome(const ZipFolderOutcome& outcome) {
    std::cout << ZipResultText(outcome.Result);
    if (IsOneFilesFault(outcome.Result) && !outcome.FailedPath.empty())
        std::cout << ": " << outcome.FailedPath;
    std::cout << "\n";
}

int RunZip(const std::string& folder, const std::string& archivePath) {
    std::string refusal = RefusalOf(folder, archivePath);
    if (!refusal.empty()) {
        std::cerr << "kestor-cli zip: " << refusal << "\n";
        return kExitBadInput;
    }
    ZipFolderOutcome outcome = ZipFolderToFile(folder, archivePath);
    PrintOutcome(outcome);
    if (outcome.Result == kZipOk) return kExitOk;
    return IsRefusedInput(outcome.Result) ? kExitBadInput : kExitFailed;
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

} // namespace kestor
