#include "publish/FtpHostAddress.h"

#include <gtest/gtest.h>

using namespace kestor;

namespace {

TEST(FtpHostAddressTest, HostTextsAreTakenApartOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port; // 0: none named
        bool tls;
        // Ports must be 1 to 65535 written only in digits. A bare address with several colons is
        // taken whole as the host, so "fe80::1:21" has no port. A path after the host is refused,
        // and a CA file keeps its spaces.
        const char* caFile;
    } cases[] = {
        {"ftp.example.org", true, "ftp.example.org", 0, false, ""},
        {"  ftp.example.org ", true, "ftp.example.org", 0, false, ""},
        {"ftp://ftp.example.org", true, "ftp.example.org", 0, false, ""},
        {"FTPS://ftp.example.org/", true, "ftp.example.org", 0, true, ""},
        {"ftps://127.0.0.1:2121", true, "127.0.0.1", 2121, true, ""},
        {"ftps://host?cafile=/home/me/my ca.pem", true, "host", 0, true, "/home/me/my ca.pem"},
        {"ftps://[::1]:990?cafile=c.pem", true, "::1", 990, true, "c.pem"},
        {"::1", true, "::1", 0, false, ""},
        {"fe80::1:21", true, "fe80::1:21", 0, false, ""}, // several colons: no port
        // Refused rather than quietly connected some other way.
        {"", false, "", 0, false, ""},
        {"ftps://", false, "", 0, false, ""},
        {"sftp://host", false, "", 0, false, ""},
        {"https://host", false, "", 0, false, ""},
        {"ftp://host?cafile=c.pem", false, "", 0, false, ""},
        {"ftps://host?verify=no", false, "", 0, false, ""},
        {"ftps://host?cafile=", false, "", 0, false, ""},
        {"ftps://host:0", false, "", 0, false, ""},
        {"ftps://host:65536", false, "", 0, false, ""},
        {"ftps://host:21x", false, "", 0, false, ""},
        {"ftps://host/web", false, "", 0, false, ""},
        {"ftps://[::1", false, "", 0, false, ""},
    };
    for (const Case& c : cases) {
        Result<FtpHostAddress> address = ParseFtpHostAddress(c.text);
        ASSERT_EQ(address.IsOk(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(address.Code(), FailureCode::Invalid) << c.text;
            // rfind with start position 0 tests whether the text begins with the prefix.
            EXPECT_EQ(address.Text().rfind("Invalide host address", 0), 0u) << address.Text();
            continue;
        }
        const FtpHostAddress& parts = address.Value();
        EXPECT_EQ(parts.Host, c.host) << c.text;
        // value_or(0) maps an absent port to the table's 0.
        EXPECT_EQ(parts.Port.value_or(0), c.port) << c.text;
        EXPECT_EQ(parts.Tls, c.tls) << c.text;
        EXPECT_EQ(parts.CaFile, c.caFile) << c.text;
    }
}

} // namespace
