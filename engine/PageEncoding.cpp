#include "PageEncoding.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <string>

namespace kestor {

namespace {

// The Windows names of the album settings' encoding list, where the system's
// converter knows the set under another name.
const char* SystemName(const std::string& charset) {
    struct Alias {
        const char* windows;
        const char* system;
    };
    static const Alias kAliases[] = {
        {"shift-jis", "SHIFT_JIS"}, {"ks_c_5601", "CP949"},     {"csISO2022JP", "ISO-2022-JP"},
        {"ibm852", "CP852"},        {"ibm866", "CP866"},        {"x-euc", "EUC-JP"},
        {"DIN_66003", "DIN_66003"}, {"NS_4551-1", "NS_4551-1"}, {"SEN_850200_B", "SEN_850200_B"},
    };
    for (const Alias& alias : kAliases)
        if (strcasecmp(alias.windows, charset.c_str()) == 0) return alias.system;
    return charset.c_str();
}

bool IsUtf8(const std::string& charset) {
    return charset.empty() || strcasecmp(charset.c_str(), "utf-8") == 0 ||
           strcasecmp(charset.c_str(), "utf8") == 0;
}

class Converter {
public:
    explicit Converter(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The code point of the UTF-8 sequence at `text` (at most `left` bytes) and
// its length; an invalid byte counts as one byte, U+FFFD.
char32_t NextCodePoint(const char* text, size_t left, size_t& length) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > left) {
        length = 1;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    return cp;
}

// Appends converter output for [in, in + left), stopping at a character the
// set cannot hold. Returns false when the converter fails otherwise.
bool ConvertRun(iconv_t cd, char*& in, size_t& left, std::string& out) {
    char buffer[4096];
    while (left > 0) {
        char* next = buffer;
        size_t room = sizeof buffer;
        size_t result = iconv(cd, &in, &left, &next, &room);
        out.append(buffer, static_cast<size_t>(next - buffer));
        if (result != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        return errno == EILSEQ || errno == EINVAL;
    }
    return true;
}

// Ends a shift sequence (ISO-2022-JP and the like) before plain ASCII follows.
void ResetShiftState(iconv_t cd, std::string& out) {
    char buffer[64];
    char* next = buffer;
    size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &next, &room);
    out.append(buffer, static_cast<size_t>(next - buffer));
}

} // namespace

std::string EncodePage(const std::string& utf8, const std::string& charset) {
    if (IsUtf8(charset)) return utf8;
    Converter converter(SystemName(charset));
    if (!converter.valid()) return utf8;

    std::string out;
    out.reserve(utf8.size());
    std::string input = utf8; // iconv wants a mutable pointer
    char* in = input.data();
    size_t left = input.size();
    while (left > 0) {
        if (!ConvertRun(converter.get(), in, left, out)) return utf8;
        if (left == 0) break;
        size_t length = 0;
        char32_t cp = NextCodePoint(in, left, length);
        ResetShiftState(converter.get(), out);
        out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        in += length;
        left -= length;
    }
    ResetShiftState(converter.get(), out);
    return out;
}

} // namespace kestor
