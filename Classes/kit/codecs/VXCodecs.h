#pragma once
// The kit's codec toolbox: an incremental SHA-1 digest, base64 in the
// standard and the web-safe alphabet, the MD5 hex digest of a text and
// AES-256-CBC over a byte string. Every string here is a byte container;
// nothing is converted between character sets. The digests and the block
// cipher come from OpenSSL's libcrypto.
#include <cstdint>
#include <string>

namespace VXSupports {

// SHA-1 fed in pieces. Input after Result(), or a message longer than 2^64
// bits, marks the object corrupted; Result() then answers false.
class SHA1 {
public:
    SHA1();
    virtual ~SHA1();
    SHA1(const SHA1&) = delete;
    SHA1& operator=(const SHA1&) = delete;

    void Reset();

    // Five words H0..H4 in that order. False (digest untouched) when
    // corrupted or when `digest` is null. The first call finishes the
    // message; later calls answer the same words.
    bool Result(unsigned* digest);

    void Input(const unsigned char* data, unsigned length);
    void Input(const char* data, unsigned length);
    void Input(unsigned char byte);
    void Input(char byte);

    // Zero-terminated text: the bytes before the zero. A null text adds nothing.
    SHA1& operator<<(const char* text);
    SHA1& operator<<(const unsigned char* text);
    SHA1& operator<<(char byte);
    SHA1& operator<<(unsigned char byte);

    bool isComputed() const { return computed_; }
    bool isCorrupted() const { return corrupted_; }

private:
    void finish();

    void* context_ = nullptr;          // the libcrypto digest context
    std::uint32_t lengthLow_ = 0;      // message length in bits, low half
    std::uint32_t lengthHigh_ = 0;     // and high half
    unsigned words_[5] = {0, 0, 0, 0, 0};
    bool computed_ = false;
    bool corrupted_ = false;
};

class VXBase64 {
public:
    static const std::string& standardAlphabet();  // ...0-9 "+/"
    static const std::string& webSafeAlphabet();   // ...0-9 "-_"

    static std::string base64Encode(const std::string& bytes);
    static std::string base64EncodeWebSafe(const std::string& bytes);
    static std::string base64Decode(const std::string& text);
    static std::string base64DecodeWebSafe(const std::string& text);

    // Every 3 bytes give 4 characters; a last group of 1 or 2 bytes gives 2
    // or 3 characters and "=" up to 4. A null `data` encodes as nothing.
    static std::string _base64Encode(const unsigned char* data, size_t length, const std::string& alphabet);
    // Reads up to the first "=" or the first character outside the
    // alphabet; the rest is ignored. A last group of 2 or 3 characters gives
    // 1 or 2 bytes; a single leftover character gives nothing.
    static std::string _base64Decode(const std::string& text, const std::string& alphabet);
};

class VXMd5 {
public:
    // 32 lower-case hexadecimal digits of the MD5 digest of every byte of
    // `text`. Empty when libcrypto cannot make the digest.
    static std::string digestOfString(const std::string& text);
};

class VXAES {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 32;

    // AES-256-CBC. `key`: its bytes up to the first zero, at most 32,
    // filled up with zero bytes to 32. `iv`: 16 bytes. Neither is kept.
    // Encryption pads with n-1 zero bytes and a byte n (1 to 16), so a
    // whole number of blocks gains a full block.
    static std::string encrypt(const std::string& data, const char* key, const unsigned char* iv);
    // The inverse. The last block keeps its first 16 - p bytes, p being its
    // last byte, when p <= 15, and nothing when p >= 16; the padding is not
    // otherwise checked. Empty data, a length that is not a whole number of
    // blocks (truncated or damaged text), a null key or iv: empty result.
    static std::string decrypt(const std::string& data, const char* key, const unsigned char* iv);

    // CBC chaining: block[i] ^= other[i] for the 16 bytes.
    static void xOR16(unsigned char* block, const unsigned char* other);
};

}  // namespace VXSupports
