#pragma once
// One FTP site profile: where an album is uploaded and how to log in there.
// Stored in "sites.dat" field by field in this order.

#include "publish/FtpTransferSettings.h"

#include <cstdint>
#include <string>

namespace kestor {

class ArchiveReader;
class ArchiveWriter;

// The scrambled password block: 16 little-endian words, word i stored as
// (w XOR PasswordMask) + i * PasswordStep.
constexpr uint32_t PasswordMask = 0x5D2E7A19;
constexpr uint32_t PasswordStep = 0x2C6B1F83;
constexpr size_t kPasswordBlockSize = 64;
// The block always ends the password with a zero byte.
constexpr size_t kMaxPasswordLength = kPasswordBlockSize - 1;

class CFtpSite {
public:
    std::string Host;
    int32_t Retries = 1; // carried, not used by the upload
    std::string Description;
    std::string LocalPath; // carried; the upload is told its folder
    std::string Login;     // "anonymous" marks an anonymous login
    std::string ProfileName;
    std::string Password; // at most 63 bytes are kept
    int32_t Port = 21;
    std::string RemotePath;
    int32_t RetryDelay = 15; // carried, not used by the upload
    int32_t Reserved = 0;    // never set; written as read
    int32_t UsePasv = 0;     // 1: passive-mode data connections

    bool operator==(const CFtpSite& other) const;
    bool operator!=(const CFtpSite& other) const { return !(*this == other); }

    void Serialize(ArchiveWriter& writer) const;
    // False when the record is truncated, damaged or not one Kestor writes
    // (see IsPasswordBlock); the site is then partly filled and should be
    // dropped.
    bool Deserialize(ArchiveReader& reader);

    // Whether a stored 64-byte block unscrambles to what every writer puts
    // there: the password's bytes, then zeros up to the end. Blocks of zeros
    // or other garbage fail, so such bytes never read as profiles.
    static bool IsPasswordBlock(const std::string& block);

    // The 64-byte block for a password; one longer than 63 bytes is cut to
    // 63 (at a character boundary, so no UTF-8 character is split).
    static std::string ScramblePassword(const std::string& password);
    // The password held by a 64-byte block: its bytes up to the first zero.
    static std::string UnscramblePassword(const std::string& block);
};

// What a transfer to this site is told: host, port, the login (none when the
// profile has none, which means anonymous), passive mode and remote path. The
// local source is the caller's.
FtpTransferSettings TransferSettingsOf(const CFtpSite& site);

} // namespace kestor
