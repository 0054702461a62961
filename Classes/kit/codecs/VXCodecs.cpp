/*
 * Provides SHA-1, MD5 and AES-256-CBC on top of libcrypto, and base64 in its own code. SHA1 is the
 * one class with state: Input adds bytes, the first Result finishes the digest and keeps its
 * words, and more input after that marks the object corrupted until Reset. The other classes are
 * sets of functions without shared changing state. Binary data travels in std::string, so its size
 * counts, not a zero byte. The digest and cipher functions answer failure with an empty string.
 */
#include "kit/codecs/VXCodecs.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace VXSupports {

// --- SHA1 -------------------------------------------------------------------

namespace {
EVP_MD_CTX* digestContext(void* context) { return static_cast<EVP_MD_CTX*>(context); }
}  // namespace

// Reset creates a context only when there is none, so context_ has to be null before this body
// runs.
SHA1::SHA1() { Reset(); }

// libcrypto accepts null here, so an object whose allocation failed is destroyed normally.
SHA1::~SHA1() { EVP_MD_CTX_free(digestContext(context_)); }

// Starts a new message on the existing context and clears an earlier error.
void SHA1::Reset() {
    if (!context_) context_ = EVP_MD_CTX_new();
    lengthLow_ = 0;
    lengthHigh_ = 0;
    for (unsigned& word : words_) word = 0;
    computed_ = false;
    corrupted_ = false;
    // Comes after the flags are cleared, so that a failed allocation or init leaves the object
    // corrupted and Result answers false.
    if (!context_ || EVP_DigestInit_ex(digestContext(context_), EVP_sha1(), nullptr) != 1) corrupted_ = true;
}

void SHA1::Input(const unsigned char* data, unsigned length) {
    // Tested before the state, so empty input does no harm even after Result, and a null pointer
    // with length 0 is accepted.
    if (length == 0) return;
    // A finished context can't take more bytes. Input after Result therefore spoils the object
    // instead of quietly starting another message.
    if (computed_ || corrupted_ || !data) {
        corrupted_ = true;
        return;
    }
    // 8 bits per byte; the bytes that would carry the length past 2^64
    // bits are not taken.
    const std::uint64_t bits = (static_cast<std::uint64_t>(lengthHigh_) << 32) | lengthLow_;
    // Whole bytes that still fit the 64-bit count. Dividing the remainder, rather than adding
    // length * 8 first, keeps the test itself from overflowing.
    const std::uint64_t room = (UINT64_MAX - bits) / 8;
    const unsigned accepted = room < length ? static_cast<unsigned>(room) : length;
    if (accepted < length) corrupted_ = true;
    const std::uint64_t newBits = bits + static_cast<std::uint64_t>(accepted) * 8;
    // The count is split into two 32-bit halves: 2^32 + 8 bits are stored as low 8 and high 1.
    lengthLow_ = static_cast<std::uint32_t>(newBits);
    lengthHigh_ = static_cast<std::uint32_t>(newBits >> 32);
    if (accepted > 0 && EVP_DigestUpdate(digestContext(context_), data, accepted) != 1) corrupted_ = true;
}

void SHA1::Input(const char* data, unsigned length) {
    Input(reinterpret_cast<const unsigned char*>(data), length);
}

void SHA1::Input(unsigned char byte) { Input(&byte, 1); }

void SHA1::Input(char byte) { Input(reinterpret_cast<const unsigned char*>(&byte), 1); }

// The length comes from strlen, so data that may contain zero bytes has to go through Input with
// an explicit length.
SHA1& SHA1::operator<<(const char* text) {
    if (text) Input(text, static_cast<unsigned>(std::strlen(text)));
    return *this;
}

SHA1& SHA1::operator<<(const unsigned char* text) {
    return *this << reinterpret_cast<const char*>(text);
}

SHA1& SHA1::operator<<(char byte) {
    Input(byte);
    return *this;
}

SHA1& SHA1::operator<<(unsigned char byte) {
    Input(byte);
    return *this;
}

// Runs once per message, from the first Result. Finalising uses up the context, and computed_ is
// set only when all five words are filled.
void SHA1::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(digestContext(context_), digest, &size) != 1 || size != 20) {
        corrupted_ = true;
        return;
    }
    // Packs four bytes per word, highest first: 01 02 03 04 becomes 0x01020304 whatever the
    // processor's byte order.
    for (int word = 0; word < 5; ++word) {
        words_[word] = (static_cast<unsigned>(digest[word * 4]) << 24) |
                       (static_cast<unsigned>(digest[word * 4 + 1]) << 16) |
                       (static_cast<unsigned>(digest[word * 4 + 2]) << 8) |
                       static_cast<unsigned>(digest[word * 4 + 3]);
    }
    computed_ = true;
}

// The caller provides room for five words, which stay untouched when the answer is false. Later
// calls copy the kept words without finalising again.
bool SHA1::Result(unsigned* digest) {
    if (corrupted_ || !digest) return false;
    if (!computed_) {
        finish();
        if (corrupted_) return false;
    }
    for (int word = 0; word < 5; ++word) digest[word] = words_[word];
    return true;
}

// --- VXBase64 -----------------------------------------------------------------

const std::string& VXBase64::standardAlphabet() {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return alphabet;
}

const std::string& VXBase64::webSafeAlphabet() {
    // Differs from the standard alphabet only at positions 62 and 63. The encoder still adds "="
    // with it.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return alphabet;
}

std::string VXBase64::base64Encode(const std::string& bytes) {
    return _base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), standardAlphabet());
}

std::string VXBase64::base64EncodeWebSafe(const std::string& bytes) {
    return _base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), webSafeAlphabet());
}

std::string VXBase64::base64Decode(const std::string& text) { return _base64Decode(text, standardAlphabet()); }

std::string VXBase64::base64DecodeWebSafe(const std::string& text) { return _base64Decode(text, webSafeAlphabet()); }

std::string VXBase64::_base64Encode(const unsigned char* data, size_t length, const std::string& alphabet) {
    std::string text;
    if (!data || length == 0 || alphabet.size() < 64) return text;
    // Rounds up to whole groups of three: 20 bytes give 7 groups, so 28 characters.
    text.reserve((length + 2) / 3 * 4);
    size_t index = 0;
    for (; index + 3 <= length; index += 3) {
        // Three bytes make 24 bits, read as four 6-bit positions: "Man" is 0x4D616E, giving 19,
        // 22, 5 and 46, which is "TWFu".
        const unsigned group = (data[index] << 16) | (data[index + 1] << 8) | data[index + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const size_t rest = length - index;
    if (rest == 1) {
        // One byte fills only two characters, the second padded with zero bits: "M" gives 19 and
        // 16, so "TQ==".
        const unsigned group = data[index] << 16;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += "==";
    } else if (rest == 2) {
        // Two bytes fill three characters: "Ma" gives 19, 22 and 4, so "TWE=".
        const unsigned group = (data[index] << 16) | (data[index + 1] << 8);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

std::string VXBase64::_base64Decode(const std::string& text, const std::string& alphabet) {
    // The two extra characters follow from this comparison; an alphabet other than the web-safe
    // one gets "+" and "/".
    const bool webSafe = alphabet == webSafeAlphabet();
    const char extraFirst = webSafe ? '-' : '+';
    const char extraSecond = webSafe ? '_' : '/';

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int count = 0;
    // Decoding stops at the first character outside the alphabet, a line break included, and keeps
    // what came before. A caller can't tell from the result that the text was cut short.
    for (const char character : text) {
        const unsigned char code = static_cast<unsigned char>(character);
        const bool allowed = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                             (code >= '0' && code <= '9') || character == extraFirst || character == extraSecond;
        if (!allowed) break;  // "=" and anything foreign end the text
        const size_t position = alphabet.find(character);
        if (position == std::string::npos || position > 63) break;
        group = (group << 6) | static_cast<unsigned>(position);
        if (++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two characters carry 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
    // 77, "M". Three carry 18 bits with 2 of filler. A single leftover character holds only 6
    // bits, too few for a byte, and is dropped.
    if (count == 2) {
        bytes += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return bytes;
}

// --- VXMd5 ----------------------------------------------------------------------

std::string VXMd5::digestOfString(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty text still has a digest, so an empty result means that libcrypto failed.
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned int index = 0; index < size; ++index) {
        // The high half goes first, so 0xA3 is written "a3" and 16 bytes give 32 characters.
        hex += kHex[digest[index] >> 4];
        hex += kHex[digest[index] & 15];
    }
    return hex;
}

// --- VXAES --------------------------------------------------------------------------

namespace {

// Lets unique_ptr free the context on each way out of runCipher.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The key is read as text up to its first zero byte. A shorter key is filled up with zeros and
// characters past kKeySize are ignored, so both ends must use the same rule.
void fullKey(const char* key, unsigned char (&out)[VXAES::kKeySize]) {
    std::memset(out, 0, sizeof out);
    for (size_t index = 0; index < VXAES::kKeySize && key[index] != '\0'; ++index)
        out[index] = static_cast<unsigned char>(key[index]);
}

// Whole blocks through AES-256-CBC without libcrypto's own padding. False
// when libcrypto fails.
bool runCipher(bool encrypting, const unsigned char* input, size_t length, const char* key,
               const unsigned char* iv, std::string& output) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    unsigned char keyBytes[VXAES::kKeySize];
    fullKey(key, keyBytes);
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, iv, encrypting ? 1 : 0) != 1)
        return false;
    // Has to follow the init. Without libcrypto's padding the output is as long as the input,
    // which is what the buffer below is sized for, and the input must be whole blocks.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    output.assign(length, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    size_t done = 0;
    // EVP takes int lengths: feed very large inputs in chunks.
    constexpr size_t kChunk = size_t(1) << 30;
    while (done < length) {
        // A full chunk of 2^30 bytes is a multiple of the block size, so each piece is whole
        // blocks and is written out completely. The context carries the chaining from one piece to
        // the next.
        const size_t piece = std::min(kChunk, length - done);
        int written = 0;
        if (EVP_CipherUpdate(context.get(), out + done, &written, input + done, static_cast<int>(piece)) != 1 ||
            static_cast<size_t>(written) != piece)
            return false;
        done += piece;
    }
    int tail = 0;
    unsigned char ignored[VXAES::kBlockSize];
    // With whole blocks and no padding nothing is left to write; a remaining partial block makes
    // the final call fail.
    return EVP_CipherFinal_ex(context.get(), ignored, &tail) == 1 && tail == 0;
}

}  // namespace

// Changes the first block in place; both pointers must give access to kBlockSize bytes.
void VXAES::xOR16(unsigned char* block, const unsigned char* other) {
    if (!block || !other) return;
    for (size_t index = 0; index < kBlockSize; ++index) block[index] ^= other[index];
}

std::string VXAES::encrypt(const std::string& data, const char* key, const unsigned char* iv) {
    if (!key || !iv) return {};
    // Padding is added even when the data already ends on a block, so decrypt finds a count in the
    // last byte: 20 bytes get 12 more, 16 bytes get 16.
    const size_t padding = kBlockSize - data.size() % kBlockSize;  // 1 to 16
    std::string padded = data;
    // The filler is zeros with the count in the last byte, so 20 bytes are followed by 11 zeros
    // and a 12. This differs from PKCS #7, which repeats the count in each padding byte.
    padded.append(padding - 1, '\0');
    padded += static_cast<char>(padding);
    std::string result;
    if (!runCipher(true, reinterpret_cast<const unsigned char*>(padded.data()), padded.size(), key, iv, result))
        return {};
    return result;
}

std::string VXAES::decrypt(const std::string& data, const char* key, const unsigned char* iv) {
    // CBC output without a partial block is required. An empty answer can mean refused input, a
    // libcrypto failure or a plaintext that was itself empty.
    if (!key || !iv || data.empty() || data.size() % kBlockSize != 0) return {};
    std::string plain;
    if (!runCipher(false, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key, iv, plain))
        return {};
    // Only the last byte sets the cut. For 32 bytes ending in 12 the text keeps 16 + 16 - 12 = 20.
    // A count of 16 or more drops the whole last block, which is how a block of pure padding goes
    // away, and 0 removes nothing.
    const unsigned padding = static_cast<unsigned char>(plain.back());
    const size_t lastBlock = plain.size() - kBlockSize;
    if (padding <= 15)
        plain.resize(lastBlock + kBlockSize - padding);
    else
        plain.resize(lastBlock);
    return plain;
}

}  // namespace VXSupports
