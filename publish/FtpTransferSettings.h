#pragma once
// What one upload needs to know, filled from a site profile before it starts.

#include <string>

struct FtpTransferSettings {
    std::string Host;
    int Port = 21;
    // Both empty for an anonymous login (the login of the profile was empty).
    std::string UserName;
    std::string Password;
    bool Passive = false;
    std::string RemotePath;
    // The album folder followed by a file pattern, normally "*".
    std::string LocalSource;
    // How long connecting and logging in may take before the upload gives up.
    long ConnectTimeoutMs = 15000;
};
