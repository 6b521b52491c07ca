/*
 * Turns the host field of an upload profile into a host, an optional port, a TLS flag and an
 * optional CA file. The text is trimmed, its scheme is taken off, a "?cafile=" setting is split
 * off the end, and what remains is split into host and port. Every step that fails returns a
 * Failure that quotes the text as given.
 */
#include "publish/FtpHostAddress.h"

#include "platform/PathText.h"

#include <cctype>

namespace kestor {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

Failure BadAddress(const std::string& text, const std::string& why) {
    return MakeFailure(FailureCode::Invalid, "Invalide host address: " + text + " (" + why + ")");
}

// Takes "ftp://" or "ftps://" off the front; false for any other scheme.
bool TakeScheme(std::string& rest, FtpHostAddress& address) {
    size_t colon = rest.find("://");
    // Text without "://" is a plain FTP host and is left unchanged.
    if (colon == std::string::npos) return true;
    if (StartsWithNoCase(rest, "ftps://")) {
        address.Tls = true;
        rest.erase(0, 7);
        return true;
    }
    if (StartsWithNoCase(rest, "ftp://")) {
        rest.erase(0, 6);
        return true;
    }
    return false;
}

bool ParsePort(const std::string& digits, int& port) {
    // At most five digits are accepted, so stoi cannot overflow; the range check then rejects 0
    // and 65536 to 99999.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    port = std::stoi(digits);
    return port >= 1 && port <= 65535;
}

// "host", "host:port", "[v6]", "[v6]:port", or a bare IPv6 address (which
// holds several colons and so names no port).
bool SplitHostAndPort(std::string hostPart, FtpHostAddress& address) {
    if (!hostPart.empty() && hostPart.back() == '/') hostPart.pop_back();
    if (!hostPart.empty() && hostPart.front() == '[') {
        size_t close = hostPart.find(']');
        if (close == std::string::npos) return false;
        address.Host = hostPart.substr(1, close - 1);
        std::string after = hostPart.substr(close + 1);
        // "[v6]" with nothing after the bracket names no port; "[]" is rejected as an empty host.
        if (after.empty()) return !address.Host.empty();
        int port = 0;
        if (after[0] != ':' || !ParsePort(after.substr(1), port)) return false;
        address.Port = port;
        return !address.Host.empty();
    }
    size_t colon = hostPart.find(':');
    // Exactly one colon means a port, so "host:21" splits while "fe80::1" holds two and stays
    // whole.
    if (colon != std::string::npos && hostPart.find(':', colon + 1) == std::string::npos) {
        int port = 0;
        if (!ParsePort(hostPart.substr(colon + 1), port)) return false;
        address.Port = port;
        hostPart.erase(colon);
    }
    address.Host = hostPart;
    // A slash left in the host means a path was given, and that is rejected.
    return !address.Host.empty() && address.Host.find('/') == std::string::npos;
}

} // namespace

Result<FtpHostAddress> ParseFtpHostAddress(const std::string& text) {
    FtpHostAddress address;
    std::string rest = Trim(text);
    if (rest.empty()) return MakeFailure(FailureCode::Invalid, "Invalide host address");
    if (!TakeScheme(rest, address)) return BadAddress(text, "only ftp:// and ftps:// are known");

    size_t query = rest.find('?');
    if (query != std::string::npos) {
        std::string parameter = rest.substr(query + 1);
        rest.erase(query);
        if (!address.Tls) return BadAddress(text, "a CA file needs ftps://");
        // rfind with position 0 tests only the prefix, and "cafile=" with nothing after it is
        // rejected.
        if (parameter.rfind("cafile=", 0) != 0 || parameter.size() == 7)
            return BadAddress(text, "the only setting after \"?\" is cafile=FILE");
        address.CaFile = parameter.substr(7);
    }
    if (!SplitHostAndPort(rest, address)) return BadAddress(text, "no host name or a bad port");
    return address;
}

} // namespace kestor
