#pragma once
// What one upload needs to know, filled from a site profile before it starts.

#include <string>

namespace kestor {

struct FtpTransferSettings {
    // As typed: a bare host, "ftp://host" or "ftps://host[?cafile=FILE]".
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
    // For "ftps://": the certificate authorities to trust instead of the
    // system's (a self-signed server's own certificate); overrides a CA
    // file named in the host.
    std::string CaFile;
    // Where the records of what each site received are kept. Empty: no
    // record, so every file is sent.
    std::string RecordFolder;
    // Send every file, whatever the record says.
    bool SendAll = false;
    // Delete from the server the files that the record says were sent and
    // that the album no longer has.
    bool DeleteRemoved = false;
};

} // namespace kestor
