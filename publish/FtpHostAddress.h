#pragma once
// The host of a site as the user typed it: a bare name or address, or one
// written "ftp://host" or "ftps://host". "ftps://" asks for explicit TLS
// (AUTH TLS on the site's port) and may name the certificate authority the
// user trusts for that server: "ftps://host?cafile=/path/ca.pem". The text is
// stored in the site as typed; it is only taken apart here, when connecting.

#include "platform/Failure.h"

#include <optional>
#include <string>

namespace kestor {

struct FtpHostAddress {
    std::string Host;        // name or address, IPv6 without brackets
    std::optional<int> Port; // set when the text names one ("ftps://host:2121")
    bool Tls = false;        // "ftps://": everything goes over TLS or nothing goes
    std::string CaFile;      // "?cafile=": the authorities trusted instead of the system's
};

// The parts of `text` (surrounding blanks ignored). Fails for an empty host,
// an unknown scheme ("sftp://"), a bad port or an unknown query key, so that
// a typing mistake never quietly connects without the protection asked for.
Result<FtpHostAddress> ParseFtpHostAddress(const std::string& text);

} // namespace kestor
