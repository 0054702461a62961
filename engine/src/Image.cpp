/*
 * Turns PNG, JPEG and TIFF bytes into one in-memory form, 8-bit RGBA rows stored top-down without
 * padding, and writes that form back as PNG or JPEG. Loading runs from a file or buffer through a
 * signature check to the decoder for that format, and the decoder checks the size against a
 * shared, adjustable side limit before it allocates pixels. Decoders fill local buffers and set
 * the members at the very end, so a failed load leaves the image as it was. Separate routines find
 * just the width and height without decoding pixels. Library errors are logged and come back to
 * callers as false.
 */
#include "eng/Image.h"

#include <png.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "eng/Log.h"

namespace eng {

// Replaces the contents of out. An empty file counts as success with an empty vector; when the
// read fails, out is left empty and the result is false.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when the stream has no usable position, and cast to size_t that would become
    // a huge resize.
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

// Like the other two factories, returns an object already handed to autorelease, or null on
// failure. A failed image has not been autoreleased yet, so it is deleted directly.
Image* Image::createWithFile(const std::string& path) {
    Image* image = new Image();
    if (image->initWithFile(path)) return static_cast<Image*>(image->autorelease());
    delete image;
    return nullptr;
}

Image* Image::createWithData(const uint8_t* data, size_t size) {
    Image* image = new Image();
    if (image->initWithData(data, size)) return static_cast<Image*>(image->autorelease());
    delete image;
    return nullptr;
}

Image* Image::createWithRGBA(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    Image* image = new Image();
    if (image->initWithRGBA(width, height, std::move(rgba), premultiplied))
        return static_cast<Image*>(image->autorelease());
    delete image;
    return nullptr;
}

// An unreadable file goes to reportMissingResource, while one that was read but not decoded gets a
// warning with its path. An empty file takes the second route, since no signature matches it.
bool Image::initWithFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        reportMissingResource(path);
        return false;
    }
    if (!initWithData(bytes.data(), bytes.size())) {
        ENG_WARN("Image: cannot decode '%s'", path.c_str());
        return false;
    }
    return true;
}

// Takes over a tightly packed buffer whose length must match exactly: 2x3 pixels need 24 bytes.
// The size_t cast makes the product be computed in size_t rather than int.
bool Image::initWithRGBA(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        ENG_WARN("Image: bad RGBA buffer %dx%d (%zu bytes)", width, height, rgba.size());
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    premultiplied_ = premultiplied;
    // The buffer is not scanned, so hasAlpha_ is true here even when the pixels are all opaque.
    hasAlpha_ = true;
    return true;
}

namespace {
// Atomic, so one thread may change the limit while another is decoding.
std::atomic<int> g_maxPictureSide{Image::kLargestPictureSide};

// What a decoder library may allocate for its own tables and buffers, apart
// from the picture itself (checked against maxPictureSide first).
constexpr long kDecoderMemoryLimit = 96L * 1024 * 1024;
constexpr png_alloc_size_t kPngChunkLimit = 8u * 1024u * 1024u;
}  // namespace

// Out-of-range values are clamped, not refused: 0 becomes 1, and anything above
// kLargestPictureSide becomes kLargestPictureSide.
void Image::setMaxPictureSide(int side) { g_maxPictureSide = std::clamp(side, 1, kLargestPictureSide); }
int Image::maxPictureSide() { return g_maxPictureSide.load(); }

// The long long parameters hold unsigned 32-bit sizes from file headers unchanged. A width of
// 4294967295 stays large and is refused, where an int could turn it into -1. Zero is refused too.
bool Image::isAcceptableSize(long long width, long long height) {
    const long long limit = maxPictureSide();
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

// Looks at leading bytes, not at a file name. Each length test comes before the bytes it covers
// are read, so short input gives Unknown.
Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
    if (!data) return Format::Unknown;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPEG;
    // TIFF has two byte orders: "II" stores the number 42 low byte first, "MM" high byte first.
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
        return Format::TIFF;
    return Format::Unknown;
}

bool Image::initWithData(const uint8_t* data, size_t size) {
    switch (detectFormat(data, size)) {
        case Format::PNG: return decodePNG(data, size);
        case Format::JPEG: return decodeJPEG(data, size);
        case Format::TIFF: return decodeTIFF(data, size);
        default: ENG_WARN("Image: unknown picture format (%zu bytes)", size); return false;
    }
}

Color4B Image::pixelAt(int x, int y) const {
    // Coordinates outside the picture give transparent black instead of reading past the buffer.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Scales colour by alpha in place. The flag makes a second call do nothing; scaling twice would
// darken translucent pixels.
void Image::premultiply() {
    if (premultiplied_) return;
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where
        // plain division would give 100.
        pixels_[i] = static_cast<uint8_t>((pixels_[i] * a + 127) / 255);
        pixels_[i + 1] = static_cast<uint8_t>((pixels_[i + 1] * a + 127) / 255);
        pixels_[i + 2] = static_cast<uint8_t>((pixels_[i + 2] * a + 127) / 255);
    }
    premultiplied_ = true;
}

// --- PNG ----------------------------------------------------------------------

namespace {

// Read cursor over the caller's bytes. It does not own them, so both they and this struct must
// outlive the libpng reads.
struct PngReadState {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng expects the full length or no return at all. A short buffer therefore goes to png_error,
// which ends in pngError and jumps back to the setjmp in decodePNG.
void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (state->pos + length > state->size) png_error(png, "truncated data");
    std::memcpy(out, state->data + state->pos, length);
    state->pos += length;
}

// Must not return, because libpng can't continue after an error. The reading and the writing side
// share it, each with its own setjmp.
void pngError(png_structp png, png_const_charp message) {
    ENG_WARN("PNG: %s", message);
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings itself.
void pngWarning(png_structp, png_const_charp) {}

// Widening each byte before the shift keeps a first byte of 0x80 or more out of the sign bit of an
// int. The bytes 00 00 01 00 give 256.
uint32_t readBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool Image::decodePNG(const uint8_t* data, size_t size) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReadState state{data, size, 0};
    // Locals written after setjmp must live in memory, not registers: keep
    // the buffers behind a pointer that is set before it.
    struct Buffers {
        std::vector<uint8_t> pixels;
        std::vector<png_bytep> rows;
    };
    auto buffers = std::make_unique<Buffers>();
    auto& pixels = buffers->pixels;
    auto& rows = buffers->rows;
    // Any libpng error raised below lands here with a nonzero result. The return then frees the
    // pixel and row buffers through the unique_ptr.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, pngRead);
    // The header is refused by libpng itself beyond these, before any row
    // memory exists; ancillary chunks get a cap of their own.
    png_set_user_limits(png, static_cast<png_uint_32>(maxPictureSide()), static_cast<png_uint_32>(maxPictureSide()));
    png_set_chunk_malloc_max(png, kPngChunkLimit);
    // This one is a count of stored ancillary chunks, not a number of bytes.
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Taken from the header: an alpha channel or a tRNS chunk counts, even if each pixel turns out
    // opaque.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Calling png_error for the decoder's own checks sends them through the same cleanup as
    // libpng's errors.
    if (!isAcceptableSize(w, h)) png_error(png, "picture larger than the largest texture");

    // These transforms bring each colour type to 8-bit RGBA: wide samples are cut to 8 bits,
    // palettes and small greys expanded, grey spread over RGB, and transparency taken from tRNS.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque filler is added just where neither an alpha channel nor tRNS supplies the fourth
    // byte, so a pixel doesn't end up with five.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to info, so the row size below describes the converted rows rather
    // than those in the file. It has to follow all the png_set calls.
    png_read_update_info(png, info);
    // The row pointers are spaced w * 4 bytes apart; longer rows would run into the next one and
    // past the end of the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row layout");

    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    // Pointers are taken after the resize, as a later reallocation would leave them dangling. For
    // a 3x2 picture, row 1 starts at byte 12 of 24.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so data cut off after the last row still fails the load.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_ = std::move(pixels);
    premultiplied_ = false;
    hasAlpha_ = alpha;
    return true;
}

// --- JPEG ---------------------------------------------------------------------

namespace {

// mgr must stay the first member: libjpeg keeps a pointer to it, and jpegErrorExit casts that
// pointer back to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires error_exit not to return, so this logs the message and jumps to the setjmp of
// whichever function set up the error struct.
void jpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    ENG_WARN("JPEG: %s", message);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages, so damage that it can recover from does not stop or
// log anything.
void jpegQuiet(j_common_ptr, int) {}

}  // namespace

bool Image::decodeJPEG(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegQuiet;
    // Both pointers are set before setjmp and not changed afterwards, so they are still valid
    // after a longjmp. Each way out has to delete the two vectors by hand.
    std::vector<uint8_t>* pixels = new std::vector<uint8_t>();
    std::vector<uint8_t>* row = new std::vector<uint8_t>();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete pixels;
        delete row;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    // cinfo.mem is created by jpeg_create_decompress, so the limit can't be set any earlier.
    cinfo.mem->max_memory_to_use = kDecoderMemoryLimit;
    jpeg_read_header(&cinfo, TRUE);
    if (!isAcceptableSize(cinfo.image_width, cinfo.image_height)) {
        ENG_WARN("JPEG: picture %ux%u is larger than the largest texture", unsigned(cinfo.image_width),
                 unsigned(cinfo.image_height));
        jpeg_destroy_decompress(&cinfo);
        delete pixels;
        delete row;
        return false;
    }
    cinfo.out_color_space = JCS_RGB;  // grey and YCbCr both come out as RGB
    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width, h = cinfo.output_height;
    // The copy loop reads three bytes per pixel and sizes its buffers from the output dimensions,
    // so both are checked once libjpeg has settled them.
    if (!isAcceptableSize(w, h) || cinfo.output_components != 3) {
        ENG_WARN("JPEG: unsupported layout");
        jpeg_destroy_decompress(&cinfo);
        delete pixels;
        delete row;
        return false;
    }
    pixels->resize(static_cast<size_t>(w) * h * 4);
    row->resize(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < h) {
        // Saved first, because jpeg_read_scanlines advances output_scanline.
        unsigned y = cinfo.output_scanline;
        JSAMPROW rowPtr = row->data();
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        uint8_t* out = pixels->data() + static_cast<size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            // Widens RGB to RGBA with opaque alpha: pixel 2 moves from row bytes 6 to 8 into
            // output bytes 8 to 10, and byte 11 becomes 255.
            out[x * 4] = (*row)[x * 3];
            out[x * 4 + 1] = (*row)[x * 3 + 1];
            out[x * 4 + 2] = (*row)[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_ = std::move(*pixels);
    delete pixels;
    delete row;
    premultiplied_ = false;
    hasAlpha_ = false;
    return true;
}

// --- TIFF ---------------------------------------------------------------------

namespace {

// libtiff reads from memory through these client procedures.
struct TiffSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Gives what is left when less than length remains, and 0 at the end: with size 10 and position 8,
// a request for 4 bytes returns 2.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    if (length <= 0 || source->pos >= source->size) return 0;
    const size_t n = std::min(static_cast<size_t>(length), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return static_cast<tmsize_t>(n);
}

// The open call takes a write procedure even for reading; this one reports that nothing was
// written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

// A target past the end returns -1 and leaves the position alone; the end itself is allowed. The
// first comparison keeps base + offset from wrapping round.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = source->pos;
    else if (whence == SEEK_END) base = source->size;
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    if (offset > UINT64_MAX - base || base + offset > source->size) return static_cast<toff_t>(-1);
    source->pos = static_cast<size_t>(base + offset);
    return static_cast<toff_t>(source->pos);
}

// Nothing to release here, as the bytes belong to the caller.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffSource*>(handle)->size); }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

// Returning 1 tells libtiff the message is handled, so its global handler is not called as well.
// Longer messages are cut to fit the buffer.
int tiffError(TIFF*, void*, const char* module, const char* format, va_list args) {
    char message[256];
    std::vsnprintf(message, sizeof message, format, args);
    ENG_WARN("TIFF: %s%s%s", module ? module : "", module ? ": " : "", message);
    return 1;
}
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The open picture, closed with its options whatever way the decoder leaves.
struct TiffFile {
    TiffSource source;
    TIFFOpenOptions* options = nullptr;
    TIFF* tiff = nullptr;

    TiffFile(const uint8_t* data, size_t size) : source{data, size, 0} {
        options = TIFFOpenOptionsAlloc();
        if (!options) return;
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kDecoderMemoryLimit);
        TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
        // "m": never memory-map (the procedures above read from the buffer).
        tiff = TIFFClientOpenExt("picture", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                 tiffMap, tiffUnmap, options);
    }
    ~TiffFile() {
        // The picture is closed before its options are freed, and either may be null after a
        // failed constructor.
        if (tiff) TIFFClose(tiff);
        if (options) TIFFOpenOptionsFree(options);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    bool size(uint32_t& width, uint32_t& height) const {
        width = height = 0;
        return tiff && TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
               TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1;
    }
};

}  // namespace

// Opens the file and reads two tags without decoding pixels. Both results stay 0 on failure,
// including when a side is over the limit.
bool Image::tiffSize(const uint8_t* data, size_t size, int& width, int& height) {
    width = height = 0;
    TiffFile file(data, size);
    uint32_t w = 0, h = 0;
    if (!file.size(w, h) || !isAcceptableSize(w, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Image::decodeTIFF(const uint8_t* data, size_t size) {
    TiffFile file(data, size);
    uint32_t w = 0, h = 0;
    if (!file.size(w, h)) {
        ENG_WARN("TIFF: no readable picture");
        return false;
    }
    if (!isAcceptableSize(w, h)) {
        ENG_WARN("TIFF: picture %ux%u is larger than the largest texture", unsigned(w), unsigned(h));
        return false;
    }
    // The first directory only; any colour layout libtiff knows comes out as
    // premultiplied RGBA, rows top-down.
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // The default origin is bottom-left, so top-left is asked for to match the other decoders. The
    // final 0 tells libtiff not to stop at the first error but to go on with the data it can still
    // read.
    if (TIFFReadRGBAImageOriented(file.tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 1) {
        ENG_WARN("TIFF: the picture can't be decoded");
        return false;
    }
    std::vector<uint8_t> pixels(raster.size() * 4);
    bool alpha = false;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        // Each raster value packs four channels into one integer. The TIFFGet macros pick them out
        // by shifting, so the byte order in pixels does not depend on the machine.
        pixels[i * 4] = static_cast<uint8_t>(TIFFGetR(p));
        pixels[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(p));
        pixels[i * 4 + 2] = static_cast<uint8_t>(TIFFGetB(p));
        pixels[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(p));
        // Alpha is judged from the pixels here, not from the header: one value other than 255 is
        // enough.
        alpha = alpha || TIFFGetA(p) != 255;
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_ = std::move(pixels);
    premultiplied_ = true;  // libtiff hands out associated (premultiplied) alpha
    hasAlpha_ = alpha;
    return true;
}

// --- header-only sizes ----------------------------------------------------------

bool Image::readSizeFromData(const uint8_t* data, size_t size, int& width, int& height) {
    width = height = 0;
    switch (detectFormat(data, size)) {
        case Format::PNG: {
            // Signature, then the IHDR chunk: length, "IHDR", width, height.
            if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
            uint32_t w = readBE32(data + 16), h = readBE32(data + 20);
            if (!isAcceptableSize(w, h)) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        case Format::JPEG: {
            // Walk the markers to the first start-of-frame.
            size_t pos = 2;
            while (pos + 4 <= size) {
                if (data[pos] != 0xFF) return false;
                uint8_t marker = data[pos + 1];
                // Extra 0xFF bytes may pad the space before a marker, so this moves on by one byte
                // and looks again.
                if (marker == 0xFF) { ++pos; continue; }
                // These markers stand alone, with no length field to skip by.
                if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { pos += 2; continue; }
                size_t length = (size_t(data[pos + 2]) << 8) | data[pos + 3];
                // The length counts its own two bytes, so a smaller value is malformed.
                if (length < 2) return false;
                // C4, C8 and CC lie within the start-of-frame range but do not begin a frame, so
                // their contents are not a picture size.
                bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
                if (sof) {
                    if (pos + 9 > size) return false;
                    // Height comes before width, after the length and one precision byte. The
                    // bytes 01 E0 02 80 mean 480 high and 640 wide.
                    height = (data[pos + 5] << 8) | data[pos + 6];
                    width = (data[pos + 7] << 8) | data[pos + 8];
                    if (isAcceptableSize(width, height)) return true;
                    width = height = 0;
                    return false;
                }
                // Adds the marker's two bytes to the length: a segment at 2 with length 16 leads
                // to the next marker at 20.
                pos += 2 + length;
            }
            return false;
        }
        case Format::TIFF: return tiffSize(data, size, width, height);
        default: return false;
    }
}

bool Image::readSize(const std::string& path, int& width, int& height) {
    width = height = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The header of a PNG is in the first bytes; a JPEG's frame header may
    // follow large metadata, so read more when needed.
    std::vector<uint8_t> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer ends the read early, so the vector is cut to the bytes that
    // really arrived.
    head.resize(static_cast<size_t>(in.gcount()));
    if (readSizeFromData(head.data(), head.size(), width, height)) return true;
    if (detectFormat(head.data(), head.size()) != Format::JPEG) return false;
    std::vector<uint8_t> all;
    return readWholeFile(path, all) && readSizeFromData(all.data(), all.size(), width, height);
}

// --- writing ------------------------------------------------------------------------

namespace {

// Only s is lowercased, so suffix must be given in lowercase.
bool endsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    // The unsigned char cast matters because tolower is undefined for negative values, which a
    // plain char above 127 may be.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Closes the file on each return of saveToFile, after the encoder has been destroyed.
struct FileCloser {
    FILE* f;
    ~FileCloser() { if (f) std::fclose(f); }
};

}  // namespace

// Any name without a JPEG ending, even one with no extension, gives PNG.
Image::Format Image::formatForFileName(const std::string& path) {
    return (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg")) ? Format::JPEG : Format::PNG;
}

bool Image::saveToFile(const std::string& path, bool keepAlpha) const {
    return saveToFile(path, formatForFileName(path), keepAlpha);
}

// Converts all rows first and opens the file afterwards, so a refused request leaves an existing
// file untouched. JPEG has no alpha, so keepAlpha has no effect on it.
bool Image::saveToFile(const std::string& path, Format format, bool keepAlpha) const {
    if (pixels_.empty()) {
        ENG_WARN("Image: nothing to save to '%s'", path.c_str());
        return false;
    }
    if (format != Format::PNG && format != Format::JPEG) {
        ENG_WARN("Image: can only write PNG or JPEG ('%s')", path.c_str());
        return false;
    }
    const bool jpeg = format == Format::JPEG;
    const int channels = (jpeg || !keepAlpha) ? 3 : 4;
    // Rows in the file's layout: straight alpha when alpha is kept.
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * channels);
    for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) {
        const uint8_t* p = &pixels_[i * 4];
        uint8_t* q = &out[i * channels];
        if (channels == 4) {
            unsigned a = p[3];
            // Alpha 0 would divide by zero and 255 changes nothing, so both copy the colour as it
            // is.
            if (premultiplied_ && a != 0 && a != 255) {
                // Undoes premultiply with rounding: 100 at alpha 128 gives (25500 + 64) / 128 =
                // 199. The cap handles colour above its alpha: 130 at 128 would give 259.
                for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
            } else {
                q[0] = p[0]; q[1] = p[1]; q[2] = p[2];
            }
            q[3] = p[3];
        } else {
            // Without alpha the stored colour is written unchanged; for premultiplied pixels that
            // equals the picture laid over black.
            q[0] = p[0]; q[1] = p[1]; q[2] = p[2];
        }
    }

    FileCloser file{std::fopen(path.c_str(), "wb")};
    if (!file.f) {
        ENG_WARN("Image: cannot write '%s'", path.c_str());
        return false;
    }
    if (jpeg) {
        jpeg_compress_struct cinfo;
        JpegError err;
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = jpegErrorExit;
        if (setjmp(err.jump)) {
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file.f);
        cinfo.image_width = static_cast<JDIMENSION>(width_);
        cinfo.image_height = static_cast<JDIMENSION>(height_);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Defaults depend on in_color_space, so that is set before this call. The quality comes
        // after it, because the defaults would overwrite it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 92, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = &out[static_cast<size_t>(cinfo.next_scanline) * width_ * 3];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        return std::ferror(file.f) == 0;
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Filled before setjmp, so the vector is unchanged if an error jumps back and is destroyed
    // normally on return.
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) rows[y] = &out[static_cast<size_t>(y) * width_ * channels];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    // The colour type must agree with channels, since libpng derives from it how many bytes to
    // read from each row: 4 per pixel for RGBA, 3 for RGB.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::ferror(file.f) == 0;
}

}  // namespace eng
