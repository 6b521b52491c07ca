// `kestor-cli upload FOLDER (--site PROFILE | --host HOST ...)`: uploads an
// album folder to an FTP server as "Upload to Web" does, with a progress bar
// on stderr when it is a terminal. Ctrl-C cancels the transfer. Only files
// the server lacks or holds in another version are sent (`--all`: every
// file); an upload that broke off goes on where it stopped.

#include "CommandRegistry.h"
#include "InterruptWatch.h"
#include "ProgressBar.h"

#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "publish/FtpHostAddress.h"
#include "publish/FtpSiteList.h"
#include "publish/FtpUploader.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace kestor {

namespace {

// Parsed command-line values. Port defaults to 21. When site is set, the profile supplies what
// host, port, user, password file, remote path and passive would give.
struct UploadOptions {
    std::string folder;
    std::string site;
    std::string host;
    int port = 21;
    std::string user;
    std::string passwordFile;
    std::string remotePath;
    bool passive = false;
    std::string caFile;
    bool all = false;
    bool deleteRemoved = false;
};

// Shows the transfer on stderr: status lines as they come, and on a terminal
// a progress line that is redrawn in place.
class ConsoleObserver : public IFtpTransferObserver {
public:
    // Only a terminal stderr gets the redrawn bar; redirected stderr gets just the status lines.
    ConsoleObserver() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    // The mutex keeps callbacks and Result from interleaving. The bar is wiped first so the status
    // text gets a line of its own, and then the bar is redrawn below it.
    void OnStatus(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearBar();
        std::cerr << text << "\n";
        DrawBar();
    }
    // Stores the latest values. Nothing is drawn until a file count has arrived, since DrawBar
    // waits for count_.
    void OnProgress(int percent, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        percent_ = percent;
        progress_ = text;
        DrawBar();
    }
    void OnFileCount(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        count_ = text;
        DrawBar();
    }
    void OnRate(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        rate_ = text;
        DrawBar();
    }
    // Wipes the bar so later messages start on a clean line, and keeps the result for Result to
    // copy out after the wait.
    void OnFinished(const FtpTransferResult& result) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearBar();
        result_ = result;
    }

    // Returns a copy taken under the lock; before OnFinished it is a default-constructed
    // FtpTransferResult.
    FtpTransferResult Result() {
        std::lock_guard<std::mutex> lock(mutex_);
        return result_;
    }

private:
    void DrawBar() {
        if (!terminal_ || count_.empty()) return;
        std::string line = ProgressBar(percent_) + " " + count_ + "  " + progress_ + "  " + rate_;
        // The carriage return goes back to column 0 and the escape sequence erases to the end of
        // the line, so a shorter line leaves no trace of a longer one.
        std::cerr << "\r\033[K" << line << std::flush;
        barShown_ = true;
    }
    void ClearBar() {
        if (!barShown_) return;
        std::cerr << "\r\033[K" << std::flush;
        barShown_ = false;
    }

    std::mutex mutex_;
    bool terminal_;
    bool barShown_ = false;
    int percent_ = 0;
    std::string progress_, count_, rate_;
    FtpTransferResult result_;
};

// Reads only the first line and drops a trailing CR left by CRLF files. A file that opens but is
// empty yields an empty password and still counts as read.
bool ReadPasswordFile(const std::string& path, std::string& password) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return true;
}

// The transfer settings from a saved profile, as the Site Manager hands them on.
std::optional<FtpTransferSettings> SettingsFromProfile(const std::string& name) {
    FtpSiteList sites;
    sites.Load();
    if (!sites.DamageNotice().empty()) std::cerr << sites.DamageNotice() << "\n";
    // An unknown name yields nullopt, which RunUpload reports as a missing profile.
    std::optional<size_t> index = sites.FindByName(name);
    if (!index) return std::nullopt;
    return TransferSettingsOf(sites.Sites()[*index]);
}

std::optional<FtpTransferSettings> SettingsFromOptions(const UploadOptions& options) {
    FtpTransferSettings settings;
    settings.Host = Trim(options.host);
    settings.Port = options.port;
    settings.UserName = options.user;
    if (!options.passwordFile.empty() &&
        !ReadPasswordFile(options.passwordFile, settings.Password)) {
        std::cerr << "kestor-cli upload: cannot read the password file " << options.passwordFile
                  << "\n";
        return std::nullopt;
    }
    // Anonymous login: without a user name, any password read from the file is discarded.
    if (settings.UserName.empty()) settings.Password.clear();
    settings.Passive = options.passive;
    settings.RemotePath = options.remotePath;
    return settings;
}

// FTP commands end at a line break, so a login, password or remote folder
// holding one can never be sent as it is: refused before connecting.
bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Why the settings cannot make an upload, or empty when they can.
std::string RefusalOf(const FtpTransferSettings& settings) {
    // Checks run in order and the first failure is returned: empty host, unparsable host, CA file
    // without TLS, a line break in the login or password, then one in the remote path.
    if (settings.Host.empty()) return "Invalide host address";
    Result<FtpHostAddress> address = ParseFtpHostAddress(settings.Host);
    if (!address) return address.Text();
    // Trusting a certificate only means something over TLS; a CA file with a
    // clear-text host is a mistake the user should hear of.
    if (!settings.CaFile.empty() && !address.Value().Tls)
        return "kestor-cli upload: --ca-file needs a host written ftps://HOST";
    if (HoldsLineBreak(settings.UserName) || HoldsLineBreak(settings.Password))
        return "kestor-cli upload: the login or password holds a line break";
    if (HoldsLineBreak(settings.RemotePath))
        return "kestor-cli upload: the remote path holds a line break";
    return std::string();
}

// The watch exists only while waiting. It polls every 100 ms and, once Ctrl-C is seen, calls
// Cancel on each poll until WaitFor reports the end, so the transfer's end is always waited for.
int WaitForTransfer(FtpUploader& uploader) {
    InterruptWatch ctrlC;
    while (!uploader.WaitFor(std::chrono::milliseconds(100))) {
        if (ctrlC.Interrupted()) uploader.Cancel();
    }
    return ctrlC.Interrupted() ? kExitInterrupted : kExitOk;
}

int RunUpload(const UploadOptions& options) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path fail the check instead of
    // throwing.
    if (!std::filesystem::is_directory(options.folder, error)) {
        std::cerr << "kestor-cli upload: not a folder: " << options.folder << "\n";
        return kExitBadInput;
    }
    // Settings come from either a named profile or the individual options, never both, because the
    // parser makes --site and --host exclude each other.
    std::optional<FtpTransferSettings> settings =
        options.site.empty() ? SettingsFromOptions(options) : SettingsFromProfile(options.site);
    if (!settings) {
        // SettingsFromOptions prints its own message, so only the profile case is reported here.
        if (!options.site.empty())
            std::cerr << "kestor-cli upload: no site profile named " << options.site << "\n";
        return kExitBadInput;
    }
    // Set after either source because --ca-file is allowed together with --site, and it must be in
    // place before RefusalOf checks it against TLS.
    settings->CaFile = options.caFile;
    std::string refusal = RefusalOf(*settings);
    if (!refusal.empty()) {
        std::cerr << refusal << "\n";
        return kExitBadInput;
    }
    // The trailing * names the folder's contents; a folder "album" becomes "album" plus a
    // separator plus "*".
    settings->LocalSource = EnsureTrailingSeparator(options.folder) + "*";
    settings->RecordFolder = ConfigFolder() + "uploads/";
    settings->SendAll = options.all;
    settings->DeleteRemoved = options.deleteRemoved;

    ConsoleObserver observer;
    FtpUploader uploader;
    // A refused Start is reported as another upload already running.
    if (!uploader.Start(*settings, observer)) {
        std::cerr << "kestor-cli upload: another upload is running\n";
        return kExitFailed;
    }
    int waited = WaitForTransfer(uploader);
    FtpTransferResult result = observer.Result();
    // A cancel that followed Ctrl-C exits with kExitInterrupted; a cancel without Ctrl-C maps to
    // kExitFailed.
    if (result.Outcome == FtpOutcome::Cancelled) return waited == kExitOk ? kExitFailed : waited;
    if (result.Outcome == FtpOutcome::Failed) {
        std::cerr << result.Message << "\n";
        return kExitFailed;
    }
    std::cout << "Files has been uploaded successfully\n";
    return kExitOk;
}

CommandRegistration registration{{
    "upload",
    "Upload an album folder to an FTP server",
    [](CLI::App& sub) {
        auto options = std::make_shared<UploadOptions>();
        sub.add_option("FOLDER", options->folder, "The album folder to upload")->required();
        auto* site = sub.add_option("--site", options->site, "A saved FTP site profile");
        auto* host = sub.add_option("--host", options->host,
                                    "The FTP server: HOST, ftp://HOST or ftps://HOST (TLS)");
        // The exclusion is set both ways. The rule that one of the two must be given is checked
        // when the command runs.
        site->excludes(host);
        host->excludes(site);
        // Port, user, password file, remote path and passive only make sense with --host, since a
        // profile supplies them; each one therefore excludes --site.
        sub.add_option("--port", options->port, "The server's port (21)")
            ->check(CLI::Range(1, 65535))
            ->excludes(site);
        sub.add_option("--user", options->user, "The login; anonymous when left out")
            ->excludes(site);
        sub.add_option("--password-file", options->passwordFile,
                       "A file whose first line is the password")
            ->excludes(site);
        sub.add_option("--remote-path", options->remotePath,
                       "The server folder that receives the album")
            ->excludes(site);
        sub.add_flag("--passive", options->passive, "Passive-mode data connections")
            ->excludes(site);
        sub.add_option("--ca-file", options->caFile,
                       "Trust the certificates in this PEM file for an ftps:// host "
                       "(a server with a self-signed certificate)");
        sub.add_flag("--all", options->all,
                     "Send every file, not only those the server lacks or holds changed");
        sub.add_flag("--delete-removed", options->deleteRemoved,
                     "Delete from the server the files an earlier upload sent that the album "
                     "no longer has");
        // site and host are option pointers owned by sub. They are captured so that their count()
        // can be read after parsing.
        return [options, site, host] {
            if (site->count() == 0 && host->count() == 0) {
                std::cerr << "kestor-cli upload: give --site PROFILE or --host HOST\n";
                // The cast gives both returns the type int, which lambda return-type deduction
                // needs to agree with RunUpload.
                return static_cast<int>(kExitBadInput);
            }
            return RunUpload(*options);
        };
    },
}};

} // namespace

} // namespace kestor
