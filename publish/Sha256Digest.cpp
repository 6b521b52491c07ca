/*
 * Computes SHA-256 through OpenSSL's EVP interface, with the OpenSSL context kept behind State so
 * the header names no OpenSSL type. Add feeds bytes into the context, and Finish turns the digest
 * into lower-case hex and restarts the context. OfFile reads a whole file in 64 KiB blocks into a
 * fresh digest.
 */
#include "publish/Sha256Digest.h"

#include "platform/RetryOnEintr.h"
#include "platform/UniqueFd.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestor {

struct Sha256Digest::State {
    struct ContextDeleter {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context{EVP_MD_CTX_new()};

    // Called by the constructor and after each Finish, so one object can hash several inputs one
    // after another.
    void Restart() { EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr); }
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
    state_->Restart();
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::Add(const char* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(state_->context.get(), data, size);
}

std::string Sha256Digest::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context.get(), digest, &length);
    state_->Restart();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: a byte 0xA7 becomes "a7", and SHA-256's 32 bytes give 64 digits.
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

Result<std::string> Sha256Digest::OfFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0)
        return MakeFailure(FailureCode::Unreadable, path + ": " + std::strerror(errno));
    Sha256Digest hash;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = RetryOnEintr([&] { return ::read(file.Get(), buffer, sizeof buffer); });
        if (got == 0) return hash.Finish();
        if (got < 0)
            return MakeFailure(FailureCode::Unreadable, path + ": " + std::strerror(errno));
        hash.Add(buffer, static_cast<size_t>(got));
    }
}

} // namespace kestor
