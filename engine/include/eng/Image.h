#pragma once
// Decoded pictures: RGBA8, rows top-down. PNG (grey, palette, RGB, RGBA,
// 16-bit) through libpng, JPEG through libjpeg and TIFF through libtiff, from
// a file or from memory (the format is sniffed from the first bytes).
// Anything else fails with a log line.
//
// Files are outside input: a picture wider or higher than maxPictureSide()
// is refused from its header, before any pixel memory is allocated, and the
// libraries run with memory limits of their own (libpng's user and chunk
// limits, libjpeg's memory limit, libtiff's largest single allocation), so a
// small hostile file can't make a decoder allocate much.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Image : public Ref {
public:
    enum class Format { Unknown, PNG, JPEG, TIFF };

    static Image* createWithFile(const std::string& path);           // autoreleased; nullptr + log
    static Image* createWithData(const uint8_t* data, size_t size);  // autoreleased; nullptr + log
    // Takes RGBA8 rows top-down (width*height*4 bytes).
    static Image* createWithRGBA(int width, int height, std::vector<uint8_t> rgba, bool premultiplied = false);

    bool initWithFile(const std::string& path);
    bool initWithData(const uint8_t* data, size_t size);
    bool initWithRGBA(int width, int height, std::vector<uint8_t> rgba, bool premultiplied = false);

    static Format detectFormat(const uint8_t* data, size_t size);

    // The largest side a decoded picture may have: the renderer's maximum
    // texture size (the director sets it with the renderer), never more than
    // kLargestPictureSide and never less than 1.
    static constexpr int kLargestPictureSide = 4096;
    static void setMaxPictureSide(int side);
    static int maxPictureSide();
    // Both sides 1..maxPictureSide().
    static bool isAcceptableSize(long long width, long long height);
    // Reads only the header (PNG IHDR, JPEG SOF, TIFF tags): the null renderer lays out
    // with real sizes without decoding anything.
    static bool readSize(const std::string& path, int& width, int& height);
    static bool readSizeFromData(const uint8_t* data, size_t size, int& width, int& height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return pixels_; }
    std::vector<uint8_t>& getData() { return pixels_; }
    // Row 0 is the top row.
    Color4B pixelAt(int x, int y) const;
    bool hasAlpha() const { return hasAlpha_; }

    bool isPremultiplied() const { return premultiplied_; }
    void premultiply();

    // PNG or JPEG by the file name's extension (.png, .jpg, .jpeg; anything
    // else is PNG). keepAlpha = false writes an RGB PNG. Premultiplied pixels
    // are written straight (un-premultiplied) when alpha is kept.
    bool saveToFile(const std::string& path, bool keepAlpha = true) const;
    // The same with the format given (JPEG never keeps alpha).
    bool saveToFile(const std::string& path, Format format, bool keepAlpha) const;
    // JPEG for .jpg and .jpeg (any case), else PNG.
    static Format formatForFileName(const std::string& path);

private:
    bool decodePNG(const uint8_t* data, size_t size);
    bool decodeJPEG(const uint8_t* data, size_t size);
    bool decodeTIFF(const uint8_t* data, size_t size);
    static bool tiffSize(const uint8_t* data, size_t size, int& width, int& height);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    bool premultiplied_ = false;
    bool hasAlpha_ = true;
};

// Whole-file helpers used by the decoders and the caches.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace eng
