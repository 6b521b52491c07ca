/*
 * Stores a site profile as a fixed sequence of archive fields, with its password kept in a
 * scrambled 64-byte block. ScramblePassword pads the password with zeros and transforms each
 * 4-byte word; Unscrambled undoes that transform, and IsPasswordBlock uses it to reject records
 * whose block does not decode to the password followed by zeros. TransferSettingsOf hands the
 * connection fields to an upload.
 */
#include "publish/FtpSite.h"

#include "platform/ArchiveEncoding.h"

namespace kestor {

namespace {

constexpr size_t kPasswordWords = kPasswordBlockSize / 4;

uint32_t WordAt(const std::string& block, size_t i) {
    uint32_t word = 0;
    for (int b = 3; b >= 0; --b)
        word = (word << 8) | static_cast<uint8_t>(block[i * 4 + b]);
    return word;
}

void PutWord(std::string& block, size_t i, uint32_t word) {
    for (int b = 0; b < 4; ++b)
        block[i * 4 + b] = static_cast<char>((word >> (8 * b)) & 0xFF);
}

// The longest prefix of at most `limit` bytes that does not end inside a
// UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // text[end] is the first byte that would be dropped; while it is a UTF-8 continuation byte the
    // cut moves back, so with a two-byte character at bytes 62 and 63 and a limit of 63, 62 bytes
    // are kept.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The 64 plain bytes of a stored block of that size.
std::string Unscrambled(const std::string& block) {
    std::string plain(kPasswordBlockSize, '\0');
    for (size_t i = 0; i < kPasswordWords; ++i) {
        uint32_t index = static_cast<uint32_t>(i);
        // The inverse of ScramblePassword's step: subtract first, with uint32_t wrapping modulo
        // 2^32 just as the adding did, then XOR.
        PutWord(plain, i, (WordAt(block, i) - index * PasswordStep) ^ PasswordMask);
    }
    return plain;
}

} // namespace

bool CFtpSite::operator==(const CFtpSite& other) const {
    // Every field counts, the password too: FtpSiteList finds a profile again in the reread file
    // by this equality, so two profiles differing only in password are different profiles.
    return Host == other.Host && Retries == other.Retries && Description == other.Description &&
           LocalPath == other.LocalPath && Login == other.Login &&
           ProfileName == other.ProfileName && Password == other.Password && Port == other.Port &&
           RemotePath == other.RemotePath && RetryDelay == other.RetryDelay &&
           Reserved == other.Reserved && UsePasv == other.UsePasv;
}

// The order must match Deserialize field for field; the password goes as exactly 64 raw bytes, not
// as a string.
void CFtpSite::Serialize(ArchiveWriter& writer) const {
    writer.WriteString(Host);
    writer.WriteInt32(Retries);
    writer.WriteString(Description);
    writer.WriteString(LocalPath);
    writer.WriteString(Login);
    writer.WriteString(ProfileName);
    writer.WriteBytes(ScramblePassword(Password));
    writer.WriteInt32(Port);
    writer.WriteString(RemotePath);
    writer.WriteInt32(RetryDelay);
    writer.WriteInt32(Reserved);
    writer.WriteInt32(UsePasv);
}

bool CFtpSite::Deserialize(ArchiveReader& reader) {
    std::string block;
    // && stops at the first failed read; the fields read before it keep their new values.
    bool read = reader.ReadString(Host) && reader.ReadInt32(Retries) &&
                reader.ReadString(Description) && reader.ReadString(LocalPath) &&
                reader.ReadString(Login) && reader.ReadString(ProfileName) &&
                reader.ReadBytes(kPasswordBlockSize, block) && reader.ReadInt32(Port) &&
                reader.ReadString(RemotePath) && reader.ReadInt32(RetryDelay) &&
                reader.ReadInt32(Reserved) && reader.ReadInt32(UsePasv);
    if (!read || !IsPasswordBlock(block)) return false;
    Password = UnscramblePassword(block);
    return true;
}

bool CFtpSite::IsPasswordBlock(const std::string& block) {
    if (block.size() != kPasswordBlockSize) return false;
    const std::string plain = Unscrambled(block);
    const size_t end = plain.find('\0');
    // True only when there is a zero and nothing but zeros follows the first one: "ab" then 62
    // zeros passes; a block with no zero, or a nonzero byte after the first zero, fails.
    return end != std::string::npos && plain.find_first_not_of('\0', end) == std::string::npos;
}

std::string CFtpSite::ScramblePassword(const std::string& password) {
    std::string block(kPasswordBlockSize, '\0');
    std::string kept = CutAtCharacter(password, kMaxPasswordLength);
    block.replace(0, kept.size(), kept);
    for (size_t i = 0; i < kPasswordWords; ++i) {
        uint32_t index = static_cast<uint32_t>(i);
        PutWord(block, i, (WordAt(block, i) ^ PasswordMask) + index * PasswordStep);
    }
    return block;
}

std::string CFtpSite::UnscramblePassword(const std::string& block) {
    if (block.size() != kPasswordBlockSize) return std::string();
    const std::string plain = Unscrambled(block);
    return plain.substr(0, plain.find('\0'));
}

FtpTransferSettings TransferSettingsOf(const CFtpSite& site) {
    FtpTransferSettings settings;
    settings.Host = site.Host;
    settings.Port = site.Port;
    // Without a login the password is not passed either; UserName and Password keep whatever
    // FtpTransferSettings starts with.
    if (!site.Login.empty()) {
        settings.UserName = site.Login;
        settings.Password = site.Password;
    }
    settings.Passive = site.UsePasv != 0;
    settings.RemotePath = site.RemotePath;
    return settings;
}

} // namespace kestor
