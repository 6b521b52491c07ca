#pragma once
// The upload engine's texts: its string table, the "%1" formatting of those
// texts and the rule that turns an error code into the text shown for "%1".

#include <string>
#include <vector>

namespace kestor {

enum FtpStringId : int {
    kIdsConnectedTo = 107,
    kIdsResolvingName = 108,
    kIdsResolvedName = 109,
    kIdsConnectingTo = 110,
    kIdsRemoteOpenFailed = 111,
    kIdsSessionFailed = 114,
    kIdsConnectFailed = 115,
    kIdsLocalReadFailed = 117,
    kIdsPercentCompleted = 118,
    kIdsWriteFailed = 127,
    kIdsBytesPerSecond = 132,
    kIdsKilobytesPerSecond = 133,
    kIdsAbortingTransfer = 136,
    kIdsLocalOpenFailed = 137,
    kIdsConnectThreadFailed = 144,
};

// Error codes of the Internet client that the messages know by number.
enum FtpErrorCode : int {
    kFtpPathNotFound = 3,  // the album folder has no "/" to split at
    kFtpOutOfMemory = 8,   // no FTP session could be made
    kFtpInvalidName = 123, // a name that cannot be sent in an FTP command
    kFtpTimeout = 1460,    // the connect did not finish in time
    kFtpNetworkTimeout = 12002,
    kFtpExtendedError = 12003, // the server answered with an error text
    kFtpInternalError = 12004,
    kFtpNameNotResolved = 12007,
    kFtpIncorrectUserName = 12013,
    kFtpIncorrectPassword = 12014,
    kFtpCannotConnect = 12029,
    kFtpConnectionAborted = 12030,
    kFtpConnectionReset = 12031,
    kFtpInvalidCa = 12045,            // the server's certificate is not trusted
    kFtpSecurityChannelError = 12157, // TLS was asked for and could not be set up
};

// The text of a string-table entry; empty for an unknown id.
std::string FtpString(int id);

// `pattern` with "%1" ... "%9" replaced by the matching argument; a "%" that
// is not followed by a used digit is kept as it is ("%1% of %2 Completed").
std::string FormatMessageText(const std::string& pattern, const std::vector<std::string>& args);

// The text that stands for "%1" in an error message: the server's last
// response after a line break for an extended error, a fixed sentence for a
// refused login, the number itself otherwise.
std::string ErrorCodeText(int code, const std::string& lastResponse);

// Plain words for what `code` means, for the message of string `id`: the
// system's text for the errors of local files (ids 117 and 137), our own
// sentence for the Internet client's codes; empty when the code's text is
// already words (a refused login, the server's own answer) or unknown.
std::string ErrorCodeExplanation(int id, int code);

// String `id` formatted with the text of `code`, followed by ": " and the
// code's explanation when there is one ("..., Error:12029: nothing answers at
// that host and port"): the string's own text stays as it is, and a user who
// is shown only a number still learns what went wrong.
std::string FtpErrorMessage(int id, int code, const std::string& lastResponse);

} // namespace kestor
