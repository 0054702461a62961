// Known answers and hostile input for the kit's codecs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/codecs/VXCodecs.h"

using VXSupports::SHA1;
using VXSupports::VXAES;
using VXSupports::VXBase64;
using VXSupports::VXMd5;

namespace {

// Reads two digits per step, so "603d" becomes the bytes 0x60 and 0x3d. The bound index + 1 < size
// drops a lone last digit: "abc" gives just 0xab. std::stoi throws when a pair does not begin with
// a number, so pass nothing but hex digits.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t index = 0; index + 1 < hex.size(); index += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16));
    return bytes;
}

// The loop variable is unsigned char because a plain char may be signed: 0xa5 would then be
// negative, and byte >> 4 would index before the start of kHex. As it stands, 0xa5 picks kHex[10]
// and kHex[5], giving "a5".
std::string toHex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// A refused Result() turns into the word "corrupted", which cannot equal a digest of 40 hex
// digits, so a comparison with a known answer fails visibly instead of comparing five zero words.
std::string sha1Hex(SHA1& sha) {
    unsigned words[5] = {0, 0, 0, 0, 0};
    if (!sha.Result(words)) return "corrupted";
    // Five words of eight digits each and the terminating zero make 41. The %08x format keeps
    // leading zeros; without them a small word such as 0x2a would shorten the text.
    char text[41];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", words[0], words[1], words[2], words[3], words[4]);
    return text;
}

// Uses a new SHA1 for each call, so no state carries over between digests. The length is passed on
// its own, which lets zero bytes inside the string count as input.
std::string sha1Of(const std::string& bytes) {
    SHA1 sha;
    sha.Input(bytes.data(), static_cast<unsigned>(bytes.size()));
    return sha1Hex(sha);
}

// The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
// end. Each byte value appears once, in rising order.
std::string allBytes() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

}  // namespace

// --- SHA-1 ------------------------------------------------------------------

TEST(Sha1, KnownAnswers) {
    EXPECT_EQ(sha1Of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This text has 56 bytes. SHA-1 adds a marker byte and an 8-byte length, and 56 + 9 = 65 no
    // longer fits in one 64-byte block, so the padding has to run over into a second block.
    EXPECT_EQ(sha1Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Sha1, MillionAFedInUnevenPiecesMatchesTheStandard) {
    SHA1 sha;
    const std::string piece(997, 'a');  // not a multiple of the 64-byte block
    size_t fed = 0;
    // 1003 pieces of 997 bytes make 999991, and the loop below adds the last 9 bytes one by one.
    // Since 997 leaves 37 over a multiple of 64, each piece starts at a different place in the
    // block than the one before.
    while (fed + piece.size() <= 1000000) {
        sha.Input(piece.data(), static_cast<unsigned>(piece.size()));
        fed += piece.size();
    }
    while (fed < 1000000) {
        sha << 'a';
        ++fed;
    }
    EXPECT_EQ(sha1Hex(sha), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, ResultIsStableAndLateInputCorrupts) {
    SHA1 sha;
    // Mixes the C string, unsigned char and char forms of the operator in one chain. They must
    // append to the same message, so the digest is that of "abc".
    sha << "a" << static_cast<unsigned char>('b') << 'c';
    EXPECT_EQ(sha1Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Asking again must return the stored digest; padding the message a second time would change
    // it.
    EXPECT_EQ(sha1Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_TRUE(sha.isComputed());

    // Once the digest is computed the message is closed. More input marks the object corrupted,
    // and Result() then answers false without writing to the array.
    sha.Input('d');
    EXPECT_TRUE(sha.isCorrupted());
    unsigned words[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(sha.Result(words));
    EXPECT_EQ(words[0], 1u);  // untouched

    // Reset() has to clear the corrupted state as well as the old bytes: the digest afterwards is
    // that of an empty message.
    sha.Reset();
    EXPECT_EQ(sha1Hex(sha), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, NullAndEmptyInputsAreHarmless) {
    SHA1 sha;
    // A length of zero adds nothing, whether the pointer is null or not, and a null C string
    // counts as empty. None of the three calls may mark the object corrupted.
    sha.Input(static_cast<const char*>(nullptr), 0);
    sha << static_cast<const char*>(nullptr);
    sha.Input("ignored", 0);
    // A null result array is refused, but the object stays usable, as the digest on the next line
    // shows.
    EXPECT_FALSE(sha.Result(nullptr));
    EXPECT_EQ(sha1Hex(sha), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    SHA1 broken;
    // The cast selects the unsigned char overload. A null pointer with a length above zero is an
    // error, unlike the null with length zero above, and it corrupts the object.
    broken.Input(static_cast<const unsigned char*>(nullptr), 4);  // length without bytes
    EXPECT_TRUE(broken.isCorrupted());
    EXPECT_EQ(sha1Hex(broken), "corrupted");
}

TEST(Sha1, BytesAboveAsciiAndZeroBytesCount) {
    // The explicit length of 1 is needed: built from "\0" alone, the string would end at the
    // terminator and be empty.
    EXPECT_EQ(sha1Of(std::string("\0", 1)), "5ba93c9db0cff93f52b521d7420e43f6eda2784f");
    EXPECT_EQ(sha1Of(allBytes()), "4916d6bdb7f78e6803698cab32d1586ea457dfc8");
}

// --- MD5 --------------------------------------------------------------------

TEST(Md5, KnownAnswersInLowerCaseHex) {
    EXPECT_EQ(VXMd5::digestOfString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(VXMd5::digestOfString("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(VXMd5::digestOfString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VXMd5::digestOfString("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(VXMd5::digestOfString(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, NonUtf8BytesDigestAsBytes) {
    // The input is not valid UTF-8, so the digest must come from the raw bytes. The second text
    // lacks just the final 0xc3; equal digests would mean that the stray byte had been dropped.
    const std::string digest = VXMd5::digestOfString("\xff\xfe\x80 not text \xc3");
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(digest, VXMd5::digestOfString("\xff\xfe\x80 not text "));
}

// --- base64 -----------------------------------------------------------------

struct Base64Vector {
    const char* plain;
    const char* encoded;
};

class Base64Rfc4648 : public ::testing::TestWithParam<Base64Vector> {};

// Runs once for each vector. The plain and encoded texts are C strings, so a vector cannot contain
// a zero byte; the round-trip test covers those.
TEST_P(Base64Rfc4648, EncodesAndDecodesInBothAlphabets) {
    const auto& vector = GetParam();
    EXPECT_EQ(VXBase64::base64Encode(vector.plain), vector.encoded);
    EXPECT_EQ(VXBase64::base64EncodeWebSafe(vector.plain), vector.encoded);  // no "+" or "/" here
    EXPECT_EQ(VXBase64::base64Decode(vector.encoded), vector.plain);
    EXPECT_EQ(VXBase64::base64DecodeWebSafe(vector.encoded), vector.plain);
}

// Plain lengths 0 to 6 cover each remainder modulo 3 at least twice. One byte left over gives two
// characters and "==", two give three characters and "=", and none gives no padding.
INSTANTIATE_TEST_SUITE_P(Section10, Base64Rfc4648,
                         ::testing::Values(Base64Vector{"", ""}, Base64Vector{"f", "Zg=="},
                                           Base64Vector{"fo", "Zm8="}, Base64Vector{"foo", "Zm9v"},
                                           Base64Vector{"foob", "Zm9vYg=="}, Base64Vector{"fooba", "Zm9vYmE="},
                                           Base64Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64, WebSafeDiffersOnlyInTheLastTwoCharacters) {
    // In groups of six bits these three bytes read 62, 63, 62, 63, so each output character is one
    // of the two positions where the alphabets differ.
    const std::string bytes("\xfb\xff\xbf", 3);
    EXPECT_EQ(VXBase64::base64Encode(bytes), "+/+/");
    EXPECT_EQ(VXBase64::base64EncodeWebSafe(bytes), "-_-_");
    EXPECT_EQ(VXBase64::base64Decode("+/+/"), bytes);
    EXPECT_EQ(VXBase64::base64DecodeWebSafe("-_-_"), bytes);
}

TEST(Base64, RoundTripsEveryByteAndLargeInput) {
    std::string bytes = allBytes();
    // The lengths are 256, 257 and 258, which leave 1, 2 and 0 bytes over after groups of three,
    // so each form of padding is met. The appended zero bytes also show that trailing zeros
    // survive decoding.
    for (size_t extra = 0; extra < 3; ++extra) {
        EXPECT_EQ(VXBase64::base64Decode(VXBase64::base64Encode(bytes)), bytes);
        EXPECT_EQ(VXBase64::base64DecodeWebSafe(VXBase64::base64EncodeWebSafe(bytes)), bytes);
        bytes += '\0';
    }
    std::string large(3 * 1024 * 1024 + 1, '\0');
    // The cast keeps the low eight bits. As 131 is odd, the pattern runs through all 256 byte
    // values before it repeats.
    for (size_t index = 0; index < large.size(); ++index) large[index] = static_cast<char>(index * 131 + 7);
    const std::string encoded = VXBase64::base64Encode(large);
    // Adding 2 before the division rounds up to whole groups of three: 3145729 bytes make 1048577
    // groups and 4194308 characters.
    EXPECT_EQ(encoded.size(), (large.size() + 2) / 3 * 4);
    EXPECT_EQ(VXBase64::base64Decode(encoded), large);
}

// text and expected are std::string so that they can hold zero bytes. name becomes part of the
// test name, so it must be unique in the table and made of letters and digits.
struct DecodeCase {
    const char* name;
    std::string text;
    bool webSafe;
    std::string expected;
};

class Base64Decoding : public ::testing::TestWithParam<DecodeCase> {};

// Both sides are compared as hex, so a failure with binary bytes stays readable.
TEST_P(Base64Decoding, StopsAtTheFirstForeignCharacter) {
    const auto& decodeCase = GetParam();
    const std::string decoded = decodeCase.webSafe ? VXBase64::base64DecodeWebSafe(decodeCase.text)
                                                   : VXBase64::base64Decode(decodeCase.text);
    EXPECT_EQ(toHex(decoded), toHex(decodeCase.expected));
}

// Decoding keeps what came before the first character outside the alphabet, and "=" ends it too:
// "Zm8=Zm9v" gives "fo". Padding may be absent. Two leftover characters hold one byte, as in
// "Zm9vYg", but a single one holds six bits and adds nothing, so "Zm9vY" gives "foo". The explicit
// length of 9 in ZeroByte keeps the text beyond the zero.
INSTANTIATE_TEST_SUITE_P(
    BadAndOddText, Base64Decoding,
    ::testing::Values(DecodeCase{"Empty", "", false, ""},
                      DecodeCase{"NoPadding", "Zm9vYg", false, "foob"},
                      DecodeCase{"NoPaddingThree", "Zm9vYmE", false, "fooba"},
                      DecodeCase{"PaddingInTheMiddle", "Zm8=Zm9v", false, "fo"},
                      DecodeCase{"EqualsFirst", "=Zm9v", false, ""},
                      DecodeCase{"SingleLeftover", "Zm9vY", false, "foo"},
                      DecodeCase{"OneCharacter", "Z", false, ""},
                      DecodeCase{"WebSafeCharInStandard", "Zm9v-_8", false, "foo"},
                      DecodeCase{"StandardCharInWebSafe", "Zm9v+/8", true, "foo"},
                      DecodeCase{"Space", "Zm9v YmFy", false, "foo"},
                      DecodeCase{"LineBreak", "Zm9v\nYmFy", false, "foo"},
                      DecodeCase{"NonUtf8Start", "\xff\xfeZm9v", false, ""},
                      DecodeCase{"NonUtf8Tail", "Zm9v\xc3\x28", false, "foo"},
                      DecodeCase{"ZeroByte", std::string("Zm9v\0YmFy", 9), false, "foo"},
                      DecodeCase{"HugeGarbage", std::string(1 << 20, '\x80'), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ends of the reversed range come from separate standardAlphabet() calls, so the function
// must return the same string object each time. With the alphabet turned round, the first six bits
// of "any" have the value 24 and are written as "n" instead of "Y"; decoding must look characters
// up in the same reversed string.
TEST(Base64, CustomAlphabetReadsPositionsInIt) {
    // An alphabet that is neither of the two uses the standard extras but
    // the positions of the given one.
    std::string reversed(VXBase64::standardAlphabet().rbegin(), VXBase64::standardAlphabet().rend());
    const std::string bytes = "any bytes\x01\x02";
    const std::string encoded =
        VXBase64::_base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reversed);
    EXPECT_NE(encoded, VXBase64::base64Encode(bytes));
    EXPECT_EQ(VXBase64::_base64Decode(encoded, reversed), bytes);
    // Bad arguments give an empty string: first a null pointer with a length, then an alphabet too
    // short to supply a character for each six-bit value.
    EXPECT_EQ(VXBase64::_base64Encode(nullptr, 5, reversed), "");
    EXPECT_EQ(VXBase64::_base64Encode(reinterpret_cast<const unsigned char*>("abc"), 3, "short"), "");
}

// --- AES-256-CBC ---------------------------------------------------------------

namespace {

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
const std::string kNistKey = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kNistIv = fromHex("000102030405060708090a0b0c0d0e0f");
const std::string kNistPlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher = fromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
    "9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461"
    "b2eb05e2c39be9fcda6c19078c6a9d1b");

// The pointer borrows the string's buffer, so the string must outlive the call that uses it. It
// must also hold at least 16 bytes, the size of a CBC iv for AES.
const unsigned char* ivBytes(const std::string& iv) { return reinterpret_cast<const unsigned char*>(iv.data()); }

const unsigned char kZeroIv[16] = {};

}  // namespace

TEST(Aes, MatchesThePublishedCbcVector) {
    // The key goes in as a C string and would be cut at a zero byte. The published key contains
    // none, so all 32 bytes take part.
    const std::string cipher = VXAES::encrypt(kNistPlain, kNistKey.c_str(), ivBytes(kNistIv));
    ASSERT_EQ(cipher.size(), 80u);  // four blocks and a whole block of padding
    // A CBC block depends on the blocks before it, not on those after, so the added padding leaves
    // the first 64 bytes equal to the published text.
    EXPECT_EQ(toHex(cipher.substr(0, 64)), toHex(kNistCipher));
    EXPECT_EQ(VXAES::decrypt(cipher, kNistKey.c_str(), ivBytes(kNistIv)), kNistPlain);
    // The published text alone ends in a block whose last byte is 0x10, so
    // that whole block counts as padding.
    EXPECT_EQ(VXAES::decrypt(kNistCipher, kNistKey.c_str(), ivBytes(kNistIv)), kNistPlain.substr(0, 48));
}

TEST(Aes, PaddingBlockIsZerosAndTheCount) {
    const std::string sixteen(16, 'x');
    const std::string cipher = VXAES::encrypt(sixteen, "key", kZeroIv);
    ASSERT_EQ(cipher.size(), 32u);
    // The padding block is seen by decrypting it with a block behind it
    // whose plain last byte is 0, so that it is not the last block and is
    // kept whole.
    const std::string paddingBlock = cipher.substr(16, 16);
    const std::string chain = cipher.substr(0, 16);
    // With the padding block as iv, this block is the one that would follow it in a CBC chain.
    // Just the first 16 bytes are used below, because encrypt adds a padding block of its own
    // behind them.
    const std::string zeroLast = VXAES::encrypt(std::string(15, 'z') + '\0', "key", ivBytes(paddingBlock));
    // The iv is the cipher block that stood before the padding block. The last plain byte is 0, so
    // nothing is stripped and both blocks come back.
    const std::string plain = VXAES::decrypt(paddingBlock + zeroLast.substr(0, 16), "key", ivBytes(chain));
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(toHex(plain.substr(0, 16)), toHex(std::string(15, '\0') + '\x10'));

    // Padding is always added: 17 bytes grow to 32, and empty text becomes one block that is
    // padding alone, which decrypts to an empty string again.
    EXPECT_EQ(VXAES::encrypt(std::string(17, 'x'), "key", kZeroIv).size(), 32u);
    EXPECT_EQ(VXAES::encrypt("", "key", kZeroIv).size(), 16u);
    EXPECT_EQ(VXAES::decrypt(VXAES::encrypt("", "key", kZeroIv), "key", kZeroIv), "");
}

TEST(Aes, RoundTripsBinaryAndLargeData) {
    const std::string ivText = "0123456789abcdef";
    // The lengths sit on and beside the block borders. The data starts with a zero byte and at 257
    // bytes contains every byte value.
    for (size_t length : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32), size_t(257)}) {
        std::string data;
        for (size_t index = 0; index < length; ++index) data += static_cast<char>((index * 37) & 0xFF);
        const std::string cipher = VXAES::encrypt(data, "secret", ivBytes(ivText));
        // Whole blocks plus one: 15 bytes give 16, 16 give 32 and 257 give 272.
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(VXAES::decrypt(cipher, "secret", ivBytes(ivText)), data) << length;
    }
    const std::string large(1 << 20, '\xa5');
    EXPECT_EQ(VXAES::decrypt(VXAES::encrypt(large, "secret", kZeroIv), "secret", kZeroIv), large);
}

TEST(Aes, KeyIsCutAtZeroAndThirtyTwoBytes) {
    const std::string data = "same data";
    const std::string longKey(40, 'k');
    const std::string key32(32, 'k');
    // Bytes beyond the 32nd must be ignored, so forty and thirty-two equal characters act as the
    // same key.
    EXPECT_EQ(VXAES::encrypt(data, longKey.c_str(), kZeroIv), VXAES::encrypt(data, key32.c_str(), kZeroIv));
    const std::string keyWithZero("abc\0def", 7);
    // The string holds seven bytes, but c_str() is read up to the first zero, which leaves "abc".
    EXPECT_EQ(VXAES::encrypt(data, keyWithZero.c_str(), kZeroIv), VXAES::encrypt(data, "abc", kZeroIv));
    // Shows that the key has an effect at all; the equalities above would also hold for a cipher
    // that ignored it.
    EXPECT_NE(VXAES::encrypt(data, "abc", kZeroIv), VXAES::encrypt(data, "abd", kZeroIv));
    // A short key is the key filled up with zeros: the published key with
    // its tail zeroed equals that prefix as a key.
    std::string zeroFilled = kNistKey.substr(0, 5) + std::string(27, '\0');
    EXPECT_EQ(VXAES::encrypt(data, zeroFilled.c_str(), kZeroIv),
              VXAES::encrypt(data, kNistKey.substr(0, 5).c_str(), kZeroIv));
    // A different iv changes every block.
    const unsigned char otherIv[16] = {1};
    EXPECT_NE(VXAES::encrypt(data, "abc", kZeroIv).substr(0, 16), VXAES::encrypt(data, "abc", otherIv).substr(0, 16));
}

// Null pointers are marked by flags, and the test picks the real pointer or null from them. data
// is the text given to decrypt.
struct CipherCase {
    const char* name;
    std::string data;
    bool nullKey;
    bool nullIv;
};

class AesBadInput : public ::testing::TestWithParam<CipherCase> {};

// An empty answer is also what the encryption of an empty text decrypts to, so a caller cannot
// tell bad input from empty data by the result.
TEST_P(AesBadInput, DecryptAnswersEmpty) {
    const auto& cipherCase = GetParam();
    const char* key = cipherCase.nullKey ? nullptr : "key";
    const unsigned char* iv = cipherCase.nullIv ? nullptr : kZeroIv;
    EXPECT_EQ(VXAES::decrypt(cipherCase.data, key, iv), "");
}

// The first five rows have a length that is zero or no multiple of 16: the 40 bytes encrypt to 48
// and are cut to 47, and "abc" gives 16 plus one. The last two hold whole ciphertexts, so the null
// pointer alone must cause the empty answer.
INSTANTIATE_TEST_SUITE_P(
    Table, AesBadInput,
    ::testing::Values(CipherCase{"Empty", "", false, false},
                      CipherCase{"OneByte", "x", false, false},
                      CipherCase{"FifteenBytes", std::string(15, 'x'), false, false},
                      CipherCase{"TruncatedByOne", VXAES::encrypt(std::string(40, 'p'), "key", kZeroIv).substr(0, 47),
                                 false, false},
                      CipherCase{"TrailingByte", VXAES::encrypt("abc", "key", kZeroIv) + "x", false, false},
                      CipherCase{"NullKey", VXAES::encrypt("abc", "key", kZeroIv), true, false},
                      CipherCase{"NullIv", VXAES::encrypt("abc", "key", kZeroIv), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Successful encryption yields at least one block because of the padding, so here an empty string
// does mean refusal.
TEST(Aes, EncryptWithoutKeyOrIvAnswersEmpty) {
    EXPECT_EQ(VXAES::encrypt("abc", nullptr, kZeroIv), "");
    EXPECT_EQ(VXAES::encrypt("abc", "key", nullptr), "");
}

struct PaddingCase {
    unsigned char lastByte;
    size_t keptBytes;
};

class AesWrongPadding : public ::testing::TestWithParam<PaddingCase> {};

// A one-block text whose plain last byte is chosen: the kept length follows
// that byte, whatever the other bytes are, and nothing breaks.
TEST_P(AesWrongPadding, LastByteDecidesWhatIsKept) {
    const auto& paddingCase = GetParam();
    std::string block(15, '\x07');
    block += static_cast<char>(paddingCase.lastByte);
    // Sixteen bytes encrypt to two blocks. Dropping the second, which is padding, makes the chosen
    // byte the last plain byte that decrypt sees.
    const std::string oneBlock = VXAES::encrypt(block, "key", kZeroIv).substr(0, 16);
    const std::string plain = VXAES::decrypt(oneBlock, "key", kZeroIv);
    EXPECT_EQ(plain, block.substr(0, paddingCase.keptBytes));
    // A wrong key gives garbage of at most one block, never a crash.
    EXPECT_LE(VXAES::decrypt(oneBlock, "wrong key", kZeroIv).size(), 16u);
}

// A last byte of 0 strips nothing, 1 to 16 strips that many bytes (7 leaves 9), and anything
// larger leaves nothing.
INSTANTIATE_TEST_SUITE_P(Table, AesWrongPadding,
                         ::testing::Values(PaddingCase{0, 16}, PaddingCase{1, 15}, PaddingCase{7, 9},
                                           PaddingCase{15, 1}, PaddingCase{16, 0}, PaddingCase{17, 0},
                                           PaddingCase{255, 0}));

TEST(Aes, XorSixteenChains) {
    unsigned char block[16];
    unsigned char other[16];
    for (int index = 0; index < 16; ++index) {
        block[index] = static_cast<unsigned char>(index);
        other[index] = 0xF0;
    }
    // The result is written into the first argument: 3 becomes 0xF3. The two null calls below have
    // no expectation; they pass by returning.
    VXAES::xOR16(block, other);
    for (int index = 0; index < 16; ++index) EXPECT_EQ(block[index], static_cast<unsigned char>(index ^ 0xF0));
    VXAES::xOR16(nullptr, other);
    VXAES::xOR16(block, nullptr);
}
