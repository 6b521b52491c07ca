/*
 * Keeps the upload engine's message texts by string id and plain-language explanations by error
 * code, and builds shown messages from them. FtpErrorMessage fills a pattern's "%1" with
 * ErrorCodeText's rendering of the code, then appends ErrorCodeExplanation's sentence when there
 * is one. For the two local-file ids the explanation comes from the system's error text instead of
 * the table.
 */
#include "publish/FtpMessages.h"

#include <cstring>
#include <map>

namespace kestor {

namespace {

// Built on the first call and only read afterwards; C++ makes that first initialisation safe even
// when two threads reach it together.
const std::map<int, std::string>& StringTable() {
    static const std::map<int, std::string> table = {
        {kIdsConnectedTo, "Connected to %1"},
        {kIdsResolvingName, "Resolving name: %1"},
        {kIdsResolvedName, "Resolved name to %1"},
        {kIdsConnectingTo, "Connecting to %1"},
        {kIdsRemoteOpenFailed,
         "An error occurred while attempting to open the specified remote file, Error:%1"},
        {kIdsSessionFailed, "An error occurred while attempting to transfer the file, Error:%1"},
        {kIdsConnectFailed, "An error occurred connecting to the server, Error:%1"},
        {kIdsLocalReadFailed, "An error occurred while downloading the file, Error:%1"},
        {kIdsPercentCompleted, "%1% of %2 Completed"},
        {kIdsWriteFailed, "An error occurred while uploading the file, Error:%1"},
        {kIdsBytesPerSecond, "%1 Bytes/Sec"},
        {kIdsKilobytesPerSecond, "%1 KB/Sec"},
        {kIdsAbortingTransfer, "Aborting transfer"},
        {kIdsLocalOpenFailed, "An error occured while opening the file to be uploaded, Error:%1"},
        {kIdsConnectThreadFailed, "Failed to create the connection thread, Error:%1"},
    };
    return table;
}

// Keyed by error code, not by string id, so a code gets the same sentence in every message. A
// refused login and the server's own answer have no entry, as their ErrorCodeText is already
// words.
const std::map<int, std::string>& Explanations() {
    static const std::map<int, std::string> table = {
        {kFtpPathNotFound, "the album folder was not found"},
        {kFtpOutOfMemory, "there was not enough memory to start the transfer"},
        {kFtpInvalidName, "a folder or file name holds a line break, which FTP cannot send"},
        {kFtpTimeout, "the server did not answer in time"},
        {kFtpNetworkTimeout, "the server stopped answering"},
        {kFtpInternalError, "the FTP client failed without saying why"},
        {kFtpNameNotResolved, "no computer of that name was found"},
        {kFtpCannotConnect, "nothing answers at that host and port"},
        {kFtpConnectionAborted, "the connection broke off while sending"},
        {kFtpConnectionReset, "the server closed the connection"},
        {kFtpInvalidCa,
         "the server's certificate is not trusted (no authority this computer trusts signed "
         "it, or it is for another name); for a server with a certificate of its own, name "
         "that certificate as the CA file (ftps://host?cafile=FILE); nothing was sent"},
        {kFtpSecurityChannelError,
         "the server did not secure the connection with TLS, and nothing is sent in clear "
         "text; nothing was sent"},
    };
    return table;
}

// For these two ids the code is treated as a system error number, handed to strerror, rather than
// looked up in Explanations().
bool IsLocalFileMessage(int id) {
    return id == kIdsLocalOpenFailed || id == kIdsLocalReadFailed;
}

// strerror's text with a small first letter, as it follows a colon.
std::string SystemErrorText(int code) {
    char buffer[256];
    std::string text = ::strerror_r(code, buffer, sizeof buffer);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

} // namespace

std::string FtpString(int id) {
    const auto& table = StringTable();
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

std::string FormatMessageText(const std::string& pattern, const std::vector<std::string>& args) {
    std::string text;
    text.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Computed for every character but used only after the test below has shown next to be a
        // digit 1 to 9, where it gives 0 to 8.
        size_t index = static_cast<size_t>(next - '1');
        // Example: "%1% of %2 Completed" with {"40", "a.jpg"} gives "40% of a.jpg Completed"; the
        // "% " is copied as it is, and a "%3" with only two arguments would stay literally in the
        // text.
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            text += args[index];
            ++i;
            continue;
        }
        text += pattern[i];
    }
    return text;
}

std::string ErrorCodeText(int code, const std::string& lastResponse) {
    // The line break puts the server's reply on its own line below the "Error:" text instead of
    // running on after it.
    if (code == kFtpExtendedError) return "\n" + lastResponse;
    if (code == kFtpIncorrectUserName || code == kFtpIncorrectPassword)
        return "Invalide user name or password";
    return std::to_string(code);
}

std::string ErrorCodeExplanation(int id, int code) {
    // A zero or negative code gives no explanation, so the message ends at the number.
    if (IsLocalFileMessage(id)) return code > 0 ? SystemErrorText(code) : std::string();
    const auto& table = Explanations();
    auto it = table.find(code);
    return it == table.end() ? std::string() : it->second;
}

std::string FtpErrorMessage(int id, int code, const std::string& lastResponse) {
    std::string message = FormatMessageText(FtpString(id), {ErrorCodeText(code, lastResponse)});
    std::string explanation = ErrorCodeExplanation(id, code);
    return explanation.empty() ? message : message + ": " + explanation;
}

} // namespace kestor
