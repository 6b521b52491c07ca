/*
 * Runs FTP operations through one libcurl easy handle. Each operation rejects paths with line
 * breaks, clears the options left by the previous one, sets its URL and options, points a member
 * at caller data for the callbacks, performs, and then unsets that member. The static callbacks
 * reach the connection through the user pointer. Response lines gather into lastResponse_, listing
 * bytes are counted and possibly kept, upload data is pulled from the source, and the cancel flag
 * aborts. The result code is mapped to the program's error codes, TLS and login causes first, then
 * a 4xx or 5xx reply.
 */
#include "publish/FtpConnection.h"

#include "publish/FtpHostAddress.h"
#include "publish/FtpMessages.h"
#include "publish/RemoteListing.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <cctype>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kestor {

namespace {

// libcurl's global state is set up once, before the first handle, from
// whichever thread gets there first.
void EnsureCurlGlobalInit() {
    // call_once makes threads that arrive together wait until initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Frees a command list when its owner goes out of scope, early returns included.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// "ftp://host:port", or empty when the host cannot be part of a URL.
std::string BaseUrlFor(const std::string& host, int port) {
    if (host.empty()) return std::string();
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::string();
    // IPv6 literals need brackets in a URL, and the parsed host arrives without them, so "::1"
    // becomes "[::1]".
    bool ipv6Literal = host.find(':') != std::string::npos && host.front() != '[';
    std::string hostPart = ipv6Literal ? "[" + host + "]" : host;
    if (curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK) return std::string();
    if (curl_url_set(url.get(), CURLUPART_HOST, hostPart.c_str(), 0) != CURLUE_OK)
        return std::string();
    std::string portText = std::to_string(port);
    if (curl_url_set(url.get(), CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK)
        return std::string();
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::string();
    CurlText owned(text);
    std::string result = owned.get();
    // Drops a trailing "/" from the assembled URL, so callers appending "/" and a path do not get
    // two.
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

std::string AddressText(const curl_sockaddr* address) {
    // Zero-filled so an address of any other family yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

// FTP commands end at a line break: a name holding one would let a folder or
// file name smuggle in commands of its own.
bool HasLineBreak(const std::string& path) {
    return path.find_first_of("\r\n") != std::string::npos;
}

bool IsFinalResponseLine(const std::string& line) {
    // FTP ends a multi-line reply with three digits and a space, as in "230 Logged in", while
    // continuation lines read like "230-Welcome".
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ';
}

int ResponseClass(const std::string& response) {
    // The first digit is the reply class: "550 No such file" gives 5, and empty or non-numeric
    // text gives 0.
    if (response.empty() || !std::isdigit(static_cast<unsigned char>(response[0]))) return 0;
    return response[0] - '0';
}

} // namespace

// Plain static functions because libcurl takes function pointers; each one casts its user pointer
// back to the connection.
struct FtpConnection::Callbacks {
    // libcurl hands FTP server response lines to this callback; the first one also marks the
    // connection as made.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* connection = static_cast<FtpConnection*>(self);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        connection->ReportConnected();
        connection->ReceiveResponseLine(line);
        return size * count;
    }

    static size_t OnListing(char* data, size_t size, size_t count, void* self) {
        auto* connection = static_cast<FtpConnection*>(self);
        // Text is kept only while ListText has set listingText_; ListPath only counts.
        if (connection->listingText_) connection->listingText_->append(data, size * count);
        for (size_t i = 0; i < size * count; ++i)
            if (!std::isspace(static_cast<unsigned char>(data[i]))) ++connection->listedBytes_;
        return size * count;
    }

    static size_t OnRead(char* buffer, size_t size, size_t count, void* self) {
        auto* connection = static_cast<FtpConnection*>(self);
        // Aborts the upload when cancelled or when no source is set; a negative count from the
        // source does the same.
        if (connection->cancel_ || !connection->source_) return CURL_READFUNC_ABORT;
        long got = (*connection->source_)(buffer, size * count);
        return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* connection = static_cast<FtpConnection*>(self);
        // Reports the connection once libcurl has a connect time, even before any server line;
        // this happens only during Connect, the only time status_ is set.
        if (connection->status_ && !connection->connectedReported_) {
            curl_off_t connectTime = 0;
            curl_easy_getinfo(connection->curl_, CURLINFO_CONNECT_TIME_T, &connectTime);
            if (connectTime > 0) connection->ReportConnected();
        }
        // A non-zero return makes libcurl abort the transfer.
        return connection->cancel_ ? 1 : 0;
    }

    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
        auto* connection = static_cast<FtpConnection*>(self);
        // Only the control connection's socket produces status texts, and only before the
        // connection was reported.
        if (purpose == CURLSOCKTYPE_IPCXN && connection->status_ &&
            !connection->connectedReported_) {
            std::string text = AddressText(address);
            (*connection->status_)(kIdsResolvedName, text);
            (*connection->status_)(kIdsConnectingTo, text);
        }
        // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
        int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        return fd < 0 ? CURL_SOCKET_BAD : fd;
    }
};

FtpConnection::FtpConnection(const std::atomic<bool>& cancel) : cancel_(cancel) {
    EnsureCurlGlobalInit();
    curl_ = curl_easy_init();
    // Without a handle the set-up stops here and IsOpen reports false.
    if (!curl_) return;
    // Worker threads must not get signals from libcurl's resolver time-outs.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // One CWD to the full folder, then the command, instead of one CWD per path component.
    curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Binary mode, so files are stored byte for byte.
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Callbacks::OnHeader);
    // Every callback is given this connection as its user pointer.
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Callbacks::OnListing);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &Callbacks::OnRead);
    curl_easy_setopt(curl_, CURLOPT_READDATA, this);
    // The progress callback, which carries the cancel check, runs only with progress switched on.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Callbacks::OnProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETFUNCTION, &Callbacks::OnOpenSocket);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETDATA, this);
}

FtpConnection::~FtpConnection() {
    if (curl_) curl_easy_cleanup(curl_);
}

int FtpConnection::Connect(const FtpTransferSettings& settings, const StatusSink& status) {
    Result<FtpHostAddress> address = ParseFtpHostAddress(settings.Host);
    // Any host text that does not parse is reported as a name that cannot be resolved.
    if (!address) return kFtpNameNotResolved;
    const FtpHostAddress& host = address.Value();
    // A port written in the host field wins over the profile's port.
    baseUrl_ = BaseUrlFor(host.Host, host.Port.value_or(settings.Port));
    if (baseUrl_.empty()) return kFtpNameNotResolved;
    // The root URL with NOBODY makes the transfer log in and stop without listing or fetching
    // anything.
    ResetOperation(baseUrl_ + "/");
    UseTls(host, settings.CaFile);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // Credentials are set only when either one is given.
    if (!settings.UserName.empty() || !settings.Password.empty()) {
        curl_easy_setopt(curl_, CURLOPT_USERNAME, settings.UserName.c_str());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, settings.Password.c_str());
    }
    // Active mode: the server connects back to the address of the control
    // connection's own end, on a port the system picks.
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, settings.Passive ? nullptr : "-");
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, settings.ConnectTimeoutMs);

    // The sink is reachable by the callbacks only for the duration of this call.
    status_ = &status;
    // Cleared so each Connect reports its connection again.
    connectedReported_ = false;
    status(kIdsResolvingName, host.Host);
    int code = Perform(true);
    status_ = nullptr;
    return code;
}

bool FtpConnection::LoginDirectory(std::string& folder) const {
    char* path = nullptr;
    // The entry path libcurl recorded at login; null when it is not known.
    if (curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &path) != CURLE_OK || !path) return false;
    folder = path;
    return true;
}

FtpConnection::ListResult FtpConnection::ListPath(const std::string& path, int& code) {
    code = HasLineBreak(path) ? kFtpInvalidName : 0;
    if (code != 0) return ListResult::Missing;
    ResetOperation(UrlFor(path));
    // Reset before performing, so the count covers this listing only.
    listedBytes_ = 0;
    code = Perform(false);
    if (code != 0) return ListResult::Missing;
    // A folder that lists only whitespace counts as Empty.
    return listedBytes_ > 0 ? ListResult::Entries : ListResult::Empty;
}

int FtpConnection::ListFiles(const std::string& path, std::map<std::string, std::uint64_t>& files) {
    files.clear();
    std::string text;
    // Servers without "MLSD" answer it with an error; their "LIST" is read
    // in the Unix form most of them use.
    int code = ListText(path, "MLSD", text);
    if (code == 0) {
        files = ParseMlsdListing(text);
        return 0;
    }
    // A cancelled attempt is not retried with LIST.
    if (cancel_) return code;
    // A null command leaves libcurl's default listing command.
    code = ListText(path, nullptr, text);
    if (code == 0) files = ParseUnixListing(text);
    return code;
}

int FtpConnection::ListText(const std::string& path, const char* command, std::string& text) {
    if (HasLineBreak(path)) return kFtpInvalidName;
    text.clear();
    ResetOperation(UrlFor(path));
    if (command) curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, command);
    // Points the write callback at the caller's string for this transfer only.
    listingText_ = &text;
    int code = Perform(false);
    // Unset before returning because the string belongs to the caller and may not outlive the
    // call.
    listingText_ = nullptr;
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
    return code;
}

int FtpConnection::MakeDirectory(const std::string& path) {
    if (HasLineBreak(path)) return kFtpInvalidName;
    std::string folder = path;
    // Trailing slashes go but a lone "/" stays: "/a/b//" becomes "MKD /a/b".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return RunCommand("MKD " + folder);
}

int FtpConnection::DeleteFile(const std::string& path) {
    if (HasLineBreak(path)) return kFtpInvalidName;
    return RunCommand("DELE " + path);
}

int FtpConnection::RunCommand(const std::string& command) {
    SlistPtr commands(curl_slist_append(nullptr, command.c_str()));
    if (!commands) return kFtpInternalError;
    // The command runs as a quote command against the root URL, with NOBODY so that no transfer
    // follows it.
    ResetOperation(baseUrl_ + "/");
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, commands.get());
    int code = Perform(false);
    // Unset before the list is freed on return, so the handle keeps no pointer to freed memory.
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    return code;
}

void FtpConnection::UseTls(const FtpHostAddress& host, const std::string& caFile) {
    if (!host.Tls) {
        // Set in both branches because the handle keeps options across operations.
        curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        return;
    }
    // Control and data connections both, or the connection ends: a server
    // that does not answer AUTH TLS never sees the password in clear text.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // Checks both the certificate chain and that the certificate names the host.
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    // The profile's CA file wins over one given as "?cafile=" in the host field.
    const std::string& trusted = caFile.empty() ? host.CaFile : caFile;
    if (!trusted.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, trusted.c_str());
}

int FtpConnection::StoreFile(const std::string& path, const BlockSource& source) {
    if (HasLineBreak(path)) return kFtpInvalidName;
    ResetOperation(UrlFor(path));
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    // The size is not announced: a file that changes while it is sent is
    // sent as it is read instead of failing on a size mismatch.
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    // OnRead pulls the file's blocks from this source while the upload runs.
    source_ = &source;
    int code = Perform(false);
    source_ = nullptr;
    return code;
}

void FtpConnection::ResetOperation(const std::string& url) {
    // Each operation starts from these cleared options, since the easy handle keeps every option
    // the previous operation set.
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
}

int FtpConnection::Perform(bool connecting) {
    // Cleared so an error is judged only by this operation's replies.
    pendingResponse_.clear();
    lastResponse_.clear();
    CURLcode result = curl_easy_perform(curl_);
    if (result == CURLE_OK) return 0;
    return ErrorCodeFor(result, connecting);
}

int FtpConnection::ErrorCodeFor(int result, bool connecting) const {
    switch (result) {
    case CURLE_LOGIN_DENIED:
        return kFtpIncorrectPassword;
    case CURLE_OPERATION_TIMEDOUT:
        // The same time-out is told apart by whether it happened while connecting.
        return connecting ? kFtpTimeout : kFtpNetworkTimeout;
    // Before the server's own answer: a refused "AUTH TLS" leaves a 5xx
    // response that would otherwise hide that TLS is what failed.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return kFtpInvalidCa;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
        return kFtpSecurityChannelError;
    default:
        break;
    }
    int responseClass = ResponseClass(lastResponse_);
    // A "550 Permission denied" reply, for example, maps to kFtpExtendedError, and LastResponse()
    // holds its text.
    if (responseClass == 4 || responseClass == 5) return kFtpExtendedError;
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_URL_MALFORMAT:
        return kFtpNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kFtpCannotConnect;
    case CURLE_SEND_ERROR:
        return kFtpConnectionAborted;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return kFtpConnectionReset;
    default:
        return kFtpInternalError;
    }
}

std::string FtpConnection::UrlFor(const std::string& path) const {
    // "%2F" makes the first "/" part of the path, so the server is asked for
    // the absolute folder rather than one below the login folder.
    std::string url = baseUrl_ + "/";
    size_t start = 0;
    if (!path.empty() && path.front() == '/') {
        url += "%2F";
        start = 1;
    }
    // Each component is escaped on its own so the slashes between them stay; "/pub/a b/" gives
    // base plus "/%2Fpub/a%20b/", where the empty part after the last slash adds nothing.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(start, end - start);
        CurlText escaped(curl_easy_escape(curl_, part.c_str(), static_cast<int>(part.size())));
        if (escaped) url += escaped.get();
        if (slash == std::string::npos) break;
        url += "/";
        start = slash + 1;
    }
    return url;
}

void FtpConnection::ReceiveResponseLine(const std::string& line) {
    // Lines of a multi-line reply are joined with "\n".
    if (!pendingResponse_.empty()) pendingResponse_ += "\n";
    pendingResponse_ += line;
    // Until the final line arrives, lastResponse_ still holds the previous complete reply.
    if (!IsFinalResponseLine(line)) return;
    lastResponse_ = pendingResponse_;
    pendingResponse_.clear();
}

void FtpConnection::ReportConnected() {
    // Reported at most once per Connect, whichever callback gets here first.
    if (!status_ || connectedReported_) return;
    connectedReported_ = true;
    char* address = nullptr;
    // The IP address libcurl most recently connected to; null is shown as an empty text.
    curl_easy_getinfo(curl_, CURLINFO_PRIMARY_IP, &address);
    (*status_)(kIdsConnectedTo, address ? address : "");
}

} // namespace kestor
