// Pictures from outside: TIFF decoding through libtiff, and the size limit
// every decoder keeps (the renderer's largest texture side), checked from
// the header so that a small file claiming a huge picture is refused
// before any pixel memory is allocated.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>

#include "RenderSupport.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/TextureCache.h"

using namespace eng;
using rendertest::GLTest;
using rendertest::HarnessTest;

namespace {

// --- writing the test pictures ---------------------------------------------------------

struct TiffLayout {
    // The defaults describe opaque RGB of three bytes a pixel, which is what the tests get when
    // they pass {} as the layout.
    uint16_t samples = 3;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t extra = 0;  // 0, EXTRASAMPLE_UNASSALPHA or EXTRASAMPLE_ASSOCALPHA
};

// `pixels` holds width * height * samples bytes, rows top-down.
bool writeTiff(const std::string& path, int width, int height, const TiffLayout& layout,
               const std::vector<uint8_t>& pixels) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // RGB accounts for three samples only, so a fourth has to be declared as straight or
    // premultiplied alpha. libtiff takes this tag as a count and an array.
    if (layout.extra) {
        uint16_t kinds[1] = {layout.extra};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
    }
    // Samples are one byte each and stored pixel by pixel, so two RGBA pixels make a row of 2 * 4
    // = 8 bytes.
    const size_t row = size_t(width) * layout.samples;
    bool ok = true;
    // The first failed row ends the loop and becomes the result; libtiff answers 1 for a written
    // row. The cast is needed because its buffer parameter is not const.
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(pixels.data() + row * y), uint32_t(y), 0) == 1;
    // Closing also writes the directory and frees the handle, so it runs after a failed row too,
    // and the file can be read back only after it.
    TIFFClose(tiff);
    return ok;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes);
    return bytes;
}

void putLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Bitwise CRC-32 as PNG chunks carry it, low bit first. The mask 0u - (crc & 1u) is all ones when
// the bit shifted out is set and zero otherwise, so the polynomial is mixed in without a branch.
uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of a signature, a valid IHDR claiming the size, a few bytes of
// (broken) image data and the end chunk: well under a hundred bytes.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        putBE32(out, uint32_t(body.size()));
        // The length before this point counts the body alone, while the checksum covers type and
        // body but not the length, so its start is noted here.
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        putBE32(out, crc32Of(out.data() + start, out.size() - start));
    };
    std::vector<uint8_t> ihdr;
    putBE32(ihdr, width);
    putBE32(ihdr, height);
    // Eight bits a channel, RGBA, then the standard compression and filter methods and no
    // interlacing. With the two sizes this makes the 13 bytes an IHDR must have.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
    chunk("IEND", {});
    return out;
}

// A little-endian TIFF directory of an uncompressed grey picture of the
// claimed size whose one strip is eight bytes long.
std::vector<uint8_t> tiffClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    putLE32(out, 8);
    const uint16_t kShort = 3, kLong = 4;
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    // TIFF wants directory entries in ascending tag order, which this table keeps. The strip
    // offset is 0 here and replaced while writing, because it depends on the number of entries.
    const Entry entries[] = {
        {TIFFTAG_IMAGEWIDTH, kLong, width},   {TIFFTAG_IMAGELENGTH, kLong, height},
        {TIFFTAG_BITSPERSAMPLE, kShort, 8},   {TIFFTAG_COMPRESSION, kShort, COMPRESSION_NONE},
        {TIFFTAG_PHOTOMETRIC, kShort, PHOTOMETRIC_MINISBLACK}, {TIFFTAG_STRIPOFFSETS, kLong, 0},
        {TIFFTAG_SAMPLESPERPIXEL, kShort, 1}, {TIFFTAG_ROWSPERSTRIP, kLong, height},
        {TIFFTAG_STRIPBYTECOUNTS, kLong, 8},
    };
    const uint16_t count = sizeof entries / sizeof entries[0];
    // Header, entry count, entries of 12 bytes and the next-directory offset come before the
    // pixels: 8 + 2 + 9 * 12 + 4 = 122. An added entry moves the strip by itself.
    const uint32_t stripAt = 8 + 2 + count * 12 + 4;
    putLE16(out, count);
    for (const Entry& e : entries) {
        putLE16(out, e.tag);
        putLE16(out, e.type);
        putLE32(out, 1);
        const uint32_t value = e.tag == TIFFTAG_STRIPOFFSETS ? stripAt : e.value;
        if (e.type == kShort) {
            putLE16(out, uint16_t(value));
            putLE16(out, 0);
        } else {
            putLE32(out, value);
        }
    }
    putLE32(out, 0);  // no next directory
    out.insert(out.end(), 8, 0x7F);
    return out;
}

// A real small JPEG whose frame header is patched to claim the size.
std::vector<uint8_t> jpegClaiming(const std::string& folder, uint16_t width, uint16_t height) {
    const std::string path = folder + "claim.jpg";
    Image* small = rendertest::makeImage(8, 8, [](int, int) { return Color4B(90, 90, 90, 255); });
    if (!small || !small->saveToFile(path)) return {};
    std::vector<uint8_t> bytes = fileBytes(path);
    // Starts behind the two-byte start marker. The bound keeps bytes[i + 8], the last one patched,
    // inside the file, and an empty file skips the loop.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        // FF C0 opens a baseline frame header: two bytes of marker, two of length and one of
        // precision, so the height stands at +5 and the width at +7, high byte first. 16384 is
        // written as 40 00.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            return bytes;
        }
    }
    // No baseline frame header was found; the test stops on the empty result.
    return {};
}

// --- TIFF layouts ---------------------------------------------------------------------

struct TiffCase {
    const char* what;
    TiffLayout layout;
    std::vector<uint8_t> row;  // two pixels
    Color4B left, right;       // as decoded: premultiplied RGBA8
    // What hasAlpha() must answer; layouts without an alpha sample still decode to four channels,
    // with alpha 255.
    bool alpha;
};
[[maybe_unused]] void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.what; }

// The straight-alpha row must be multiplied on decoding: red 255 at alpha 128 gives 255 * 128 /
// 255 = 128. The premultiplied row must come through as stored, since a second multiplication
// would turn 100 into about 50.
const TiffCase kTiffCases[] = {
    {"rgb", {3, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0}, {200, 10, 20, 0, 128, 255}, {200, 10, 20, 255},
     {0, 128, 255, 255}, false},
    {"rgb lzw", {3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0}, {1, 2, 3, 250, 251, 252}, {1, 2, 3, 255},
     {250, 251, 252, 255}, false},
    {"rgb deflate", {3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0}, {9, 99, 199, 40, 50, 60}, {9, 99, 199, 255},
     {40, 50, 60, 255}, false},
    {"grey", {1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0}, {17, 230}, {17, 17, 17, 255}, {230, 230, 230, 255},
     false},
    {"rgba straight alpha", {4, PHOTOMETRIC_RGB, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
     {255, 0, 0, 128, 10, 20, 30, 255}, {128, 0, 0, 128}, {10, 20, 30, 255}, true},
    {"rgba premultiplied alpha", {4, PHOTOMETRIC_RGB, COMPRESSION_LZW, EXTRASAMPLE_ASSOCALPHA},
     {100, 50, 0, 128, 0, 0, 0, 0}, {100, 50, 0, 128}, {0, 0, 0, 0}, true},
};

class TiffDecoding : public HarnessTest, public ::testing::WithParamInterface<TiffCase> {};

// Writes a 2 x 1 picture, reads its size alone, then holds the decoders for a path and for memory
// to the same expected pixels.
TEST_P(TiffDecoding, GivesPremultipliedRGBA8FromFileAndMemory) {
    const TiffCase& c = GetParam();
    const std::string path = tempPath("picture.tif");
    ASSERT_TRUE(writeTiff(path, 2, 1, c.layout, c.row));
    int w = 0, h = 0;
    ASSERT_TRUE(Image::readSize(path, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    const std::vector<uint8_t> bytes = fileBytes(path);
    for (Image* image : {Image::createWithFile(path), Image::createWithData(bytes.data(), bytes.size())}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 1);
        EXPECT_TRUE(image->isPremultiplied());
        EXPECT_EQ(image->hasAlpha(), c.alpha);
        EXPECT_TRUE(rendertest::near(image->pixelAt(0, 0), c.left, 1)) << "left";
        EXPECT_TRUE(rendertest::near(image->pixelAt(1, 0), c.right, 1)) << "right";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffDecoding, ::testing::ValuesIn(kTiffCases), rendertest::ByWhat());

// Three different colours tell a flip from a correct picture: upside down, red and blue would
// change places while green stayed.
TEST_F(HarnessTest, TallTiffKeepsItsRowsTopDown) {
    const std::string path = tempPath("rows.tif");
    // Three rows: red, green, blue from the top.
    ASSERT_TRUE(writeTiff(path, 1, 3, {}, {255, 0, 0, 0, 255, 0, 0, 0, 255}));
    Image* image = Image::createWithFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelAt(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(image->pixelAt(0, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(image->pixelAt(0, 2), Color4B(0, 0, 255, 255));
}

// --- the largest picture --------------------------------------------------------------

// Every format at the limit and one pixel past it, on either side.
struct LimitCase {
    const char* what;
    char format;  // 'p'ng, 'j'peg, 't'iff
    int width, height;
    bool accepted;
};
[[maybe_unused]] void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

// Sizes are chosen against the side of 32 that the test sets. The refused ones pass it on one side
// only, so width and height are each shown to be checked.
const LimitCase kLimitCases[] = {
    {"png at the limit", 'p', 32, 32, true},     {"png one wider", 'p', 33, 8, false},
    {"png one higher", 'p', 8, 33, false},       {"jpeg at the limit", 'j', 32, 16, true},
    {"jpeg one wider", 'j', 33, 16, false},      {"jpeg one higher", 'j', 16, 33, false},
    {"tiff at the limit", 't', 16, 32, true},    {"tiff one wider", 't', 33, 4, false},
    {"tiff one higher", 't', 4, 33, false},
};

class PictureLimit : public HarnessTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PictureLimit, RefusesPicturesLargerThanTheLargestTexture) {
    const LimitCase& c = GetParam();
    std::string path;
    if (c.format == 't') {
        path = tempPath("limit.tif");
        ASSERT_TRUE(writeTiff(path, c.width, c.height, {}, std::vector<uint8_t>(size_t(c.width) * c.height * 3, 77)));
    } else {
        path = tempPath(c.format == 'p' ? "limit.png" : "limit.jpg");
        Image* source = rendertest::makeImage(c.width, c.height, [](int, int) { return Color4B(70, 80, 90, 255); });
        ASSERT_TRUE(source && source->saveToFile(path));
    }
    // Set only after the picture is written, so that making the 33-pixel sources is not subject to
    // the limit. The value is static, and TheLimitFollowsTheRendererAndStaysInRange expects the
    // renderer's own at its start, so a new harness has to restore it.
    Image::setMaxPictureSide(32);
    harness->log().clear();
    Image* image = Image::createWithFile(path);
    int w = 0, h = 0;
    EXPECT_EQ(Image::readSize(path, w, h), c.accepted);
    EXPECT_EQ(image != nullptr, c.accepted);
    if (c.accepted) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    } else {
        EXPECT_TRUE(harness->log().contains("limit.")) << "the refused file is named";
        EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PictureLimit, ::testing::ValuesIn(kLimitCases), rendertest::ByWhat());

// A file of a few dozen bytes claiming 16384 x 16384 (a gigabyte of pixels)
// is refused from its header.
struct ClaimCase {
    const char* what;
    char format;
};
[[maybe_unused]] void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.what; }

class HugeClaim : public HarnessTest, public ::testing::WithParamInterface<ClaimCase> {};

// Sets no limit of its own, so 16384 must lie beyond the one the fresh harness has in place.
TEST_P(HugeClaim, SmallFileClaimingAHugePictureIsRefusedFromTheHeader) {
    std::vector<uint8_t> bytes;
    switch (GetParam().format) {
        case 'p': bytes = pngClaiming(16384, 16384); break;
        case 'j': bytes = jpegClaiming(tempPath(""), 16384, 16384); break;
        default: bytes = tiffClaiming(16384, 16384); break;
    }
    ASSERT_FALSE(bytes.empty());
    ASSERT_LT(bytes.size(), 1000u);
    // Starting at -1 shows that a refusal sets both sizes to 0 rather than leaving them alone.
    int w = -1, h = -1;
    EXPECT_FALSE(Image::readSizeFromData(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // The size check may have logged already; clearing makes the next message come from
    // createWithData.
    harness->log().clear();
    EXPECT_EQ(Image::createWithData(bytes.data(), bytes.size()), nullptr);
    EXPECT_FALSE(harness->log().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, HugeClaim,
                         ::testing::Values(ClaimCase{"png", 'p'}, ClaimCase{"jpeg", 'j'}, ClaimCase{"tiff", 't'}),
                         rendertest::ByWhat());

TEST_F(HarnessTest, HugeClaimAtASmallerSizeStillDecodesUpToTheBrokenData) {
    // The same hand-made files at a size inside the limit get past the
    // header and fail only on their missing pixels: the refusal above came
    // from the size.
    for (const std::vector<uint8_t>& bytes : {pngClaiming(16, 16), tiffClaiming(16, 16)}) {
        int w = 0, h = 0;
        // Reading the size needs the header alone, so the unusable pixel data does no harm here.
        EXPECT_TRUE(Image::readSizeFromData(bytes.data(), bytes.size(), w, h));
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
    }
}

// Checks the starting value and then both ends of the clamp: 1 << 20 = 1048576 comes down to
// kLargestPictureSide and 0 comes up to 1.
TEST_F(HarnessTest, TheLimitFollowsTheRendererAndStaysInRange) {
    EXPECT_EQ(Image::maxPictureSide(), std::min(Image::kLargestPictureSide, director()->getRenderer().maxTextureSize()));
    Image::setMaxPictureSide(1 << 20);
    EXPECT_EQ(Image::maxPictureSide(), Image::kLargestPictureSide);
    Image::setMaxPictureSide(0);
    EXPECT_EQ(Image::maxPictureSide(), 1);
}

TEST_F(GLTest, TheGLRendererAnswersItsOwnLargestTexture) {
    const int gl = director()->getRenderer().maxTextureSize();
    // Only a floor is asked for, since the real answer depends on the driver.
    EXPECT_GE(gl, 64);
    EXPECT_EQ(Image::maxPictureSide(), std::min(Image::kLargestPictureSide, gl));
}

}  // namespace
