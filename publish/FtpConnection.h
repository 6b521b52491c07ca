#pragma once
// One logged-in FTP session over libcurl. Every operation reuses the same easy
// handle, so the whole upload runs over a single control connection; data
// connections are passive or active as the profile asks.

#include "publish/FtpTransferSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kestor {

typedef void CURL;
struct FtpHostAddress;

class FtpConnection {
public:
    // Status texts while connecting: a string-table id and its "%1" text.
    using StatusSink = std::function<void(int id, const std::string& text)>;
    // Fills at most `capacity` bytes; returns the count, 0 at the end of the
    // data, or -1 to abort the transfer.
    using BlockSource = std::function<long(char* buffer, size_t capacity)>;

    enum class ListResult { Entries, Empty, Missing };

    // `cancel` is polled while libcurl works; it must outlive the connection.
    explicit FtpConnection(const std::atomic<bool>& cancel);
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // False when no libcurl handle could be made.
    bool IsOpen() const { return curl_ != nullptr; }

    // Connects and logs in; 0 or an error code (1460 when connecting took
    // longer than the settings allow). An "ftps://" host is secured with
    // AUTH TLS before the login, and a server that does not go along, or
    // whose certificate is not trusted, ends the connection there.
    int Connect(const FtpTransferSettings& settings, const StatusSink& status);
    // The folder the server put us in at login ("PWD"); false when unknown.
    bool LoginDirectory(std::string& folder) const;
    // Whether the folder `path` (absolute, ending with "/") lists entries,
    // lists as empty, or cannot be listed; `code` gets the error of the last.
    ListResult ListPath(const std::string& path, int& code);
    // The regular files of the folder `path` (absolute, ending with "/") and
    // their sizes, by "MLSD" or else "LIST"; 0 or an error code.
    int ListFiles(const std::string& path, std::map<std::string, std::uint64_t>& files);
    // "MKD" of an absolute path; 0 or an error code.
    int MakeDirectory(const std::string& path);
    // "DELE" of an absolute file path; 0 or an error code.
    int DeleteFile(const std::string& path);
    // Stores `path` (absolute) from `source`, replacing an existing file.
    // 0 or an error code.
    int StoreFile(const std::string& path, const BlockSource& source);
    // The server's last complete response, without the final line break.
    const std::string& LastResponse() const { return lastResponse_; }

private:
    struct Callbacks; // libcurl's callbacks, reaching into the connection

    void ResetOperation(const std::string& url);
    int RunCommand(const std::string& command);
    void UseTls(const FtpHostAddress& host, const std::string& caFile);
    int ListText(const std::string& path, const char* command, std::string& text);
    int Perform(bool connecting);
    int ErrorCodeFor(int result, bool connecting) const;
    std::string UrlFor(const std::string& path) const;
    void ReceiveResponseLine(const std::string& line);
    void ReportConnected();

    CURL* curl_ = nullptr;
    const std::atomic<bool>& cancel_;
    std::string baseUrl_;
    std::string pendingResponse_;
    std::string lastResponse_;
    std::uint64_t listedBytes_ = 0;
    std::string* listingText_ = nullptr; // set while a listing is kept
    const BlockSource* source_ = nullptr;
    const StatusSink* status_ = nullptr;
    bool connectedReported_ = false;
};

} // namespace kestor
