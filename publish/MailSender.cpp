#include "publish/MailSender.h"

#include "platform/PathText.h"
#include "platform/RetryOnEintr.h"
#include "publish/ZipFolder.h"
#include "publish/ZipWriter.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestor {

namespace fs = std::filesystem;

namespace {

const char* const kAppTitle = "Brackenly Web Album";
const char* const kMailProgram = "xdg-email";

bool TemporaryFolder(std::string& folder) {
    std::error_code error;
    fs::path path = fs::temp_directory_path(error);
    if (error || !fs::is_directory(path, error)) return false;
    folder = EnsureTrailingSeparator(path.string());
    return true;
}

// Whether `program` is an executable file in one of the PATH folders.
bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        size_t end = colon == std::string::npos ? folders.size() : colon;
        std::string folder = folders.substr(start, end - start);
        std::string candidate = EnsureTrailingSeparator(folder.empty() ? "." : folder) + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

// Runs the program with these arguments, without a shell, and waits for it.
// The exit status, or -1 when it could not be started.
int RunAndWait(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (RetryOnEintr([&] { return ::waitpid(pid, &status, 0); }) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> MailCommandLine(const std::string& recipientAddress,
                                         const std::string& subject, const std::string& body,
                                         const std::string& attachmentPath) {
    // Our texts are UTF-8 whatever the locale says; without "--utf8"
    // xdg-email would convert them from the locale's character set.
    std::vector<std::string> arguments{kMailProgram, "--utf8"};
    if (!subject.empty()) arguments.insert(arguments.end(), {"--subject", subject});
    if (!body.empty()) arguments.insert(arguments.end(), {"--body", body});
    if (!attachmentPath.empty()) arguments.insert(arguments.end(), {"--attach", attachmentPath});
    // Given with "--to", an address that begins with "-" is not taken for an option.
    if (!recipientAddress.empty()) arguments.insert(arguments.end(), {"--to", recipientAddress});
    return arguments;
}

// Packs the folder; false (after the listing message where one is due) when
// anything could not be added or the archive could not be finished.
bool ZipAlbum(ZipHandle& archive, const std::string& albumFolder, IMessageSink& messages) {
    ZipResult added = ZipFolder(*archive, albumFolder);
    // Closing writes the central directory; an archive without one is no
    // archive, so a failed close fails the packing too.
    ZipResult closed = CloseZip(archive);
    if (added == kZipNoFile) messages.ShowMessage("findfirstfile fail", "err", MessageIcon::None);
    return added == kZipOk && closed == kZipOk;
}

} // namespace

std::string MailArchivePath(const std::string& tempFolder, const std::string& archiveTitle) {
    if (archiveTitle.empty()) return tempFolder + "MyAlbum.zip";
    // A "/" in the title would put the archive in another folder.
    std::string name = archiveTitle;
    for (char& c : name)
        if (c == '/') c = '_';
    return tempFolder + name + ".zip";
}

bool MailAlbumFolder(const std::string& albumFolder, const std::string& archiveTitle,
                     const std::string& subject, MailCaller caller, IMessageSink& messages) {
    std::string tempFolder;
    if (!TemporaryFolder(tempFolder)) {
        messages.ShowMessage("Fail to get tmp folder path", kAppTitle, MessageIcon::None);
        return false;
    }
    std::string archivePath = MailArchivePath(tempFolder, archiveTitle);
    // The earlier archive is removed rather than written through, so a link
    // planted under that name in the shared temporary folder is not followed.
    std::error_code ignored;
    fs::remove(archivePath, ignored);

    ZipHandle archive;
    if (CreateZip(archivePath, archive) != kZipOk) return false;
    if (!ZipAlbum(archive, albumFolder, messages)) {
        messages.ShowMessage(caller == MailCaller::AlbumResult ? "Fail to create zip file "
                                                               : "Fail to zip folder file ",
                             kAppTitle, MessageIcon::None);
        return false;
    }

    bool sent = SendMailWithAttachment("", "", subject, "", archivePath, messages);
    if (!sent && caller == MailCaller::AlbumHistory)
        messages.ShowMessage(
            "Fail to launch MAPI email client, please contract your admin for detail", kAppTitle,
            MessageIcon::None);
    return sent;
}

bool SendMailWithAttachment(const std::string& recipientAddress, const std::string& recipientName,
                            const std::string& subject, const std::string& body,
                            const std::string& attachmentPath, IMessageSink& messages) {
    // xdg-email takes bare addresses: the recipient's display name is not passed.
    if (!IsOnPath(kMailProgram)) {
        messages.ShowMessage("Please setup your MAPI email client('outlook' or 'outlook "
                             "express') before sending email",
                             "ERROR", MessageIcon::Warning);
        return false;
    }
    int status = RunAndWait(MailCommandLine(recipientAddress, subject, body, attachmentPath));
    if (status < 0) {
        messages.ShowMessage("Failed to load MAPI32.DLL.", "CrashRep", MessageIcon::Error);
        return false;
    }
    return status == 0;
}

} // namespace kestor
