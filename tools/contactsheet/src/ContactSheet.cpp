/*
 * Finds PNG screenshots, decodes them and arranges them as one labelled picture. The functions
 * share no state: listed paths can go to readPng and labelFor, whose results make up the tiles
 * that buildSheet takes. Pixels stay in straight RGBA until buildSheet premultiplies a copy just
 * before drawing. Placing is worked out in tileBox alone, and buildSheet both sizes the sheet and
 * puts down the tiles through it, so positions a caller asks for match the drawn ones. The first
 * picture's shape decides the box of every tile.
 */
#include "contactsheet/ContactSheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace contactsheet {
namespace fs = std::filesystem;

namespace {
constexpr int kGap = 10;      // between tiles and around the sheet
constexpr int kLabel = 22;    // the label line under a tile
constexpr int kTitle = 34;    // the title line
constexpr int kLabelPx = 13;

void premultiply(artgen::Canvas& c) {
    // The product is computed as int, so it can't overflow a byte before the division, which
    // rounds down: 200 at alpha 128 becomes 100. Alpha 255 changes nothing and alpha 0 clears the
    // colour.
    for (size_t i = 0; i + 3 < c.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) c.rgba[i + size_t(k)] = uint8_t(c.rgba[i + size_t(k)] * c.rgba[i + 3] / 255);
}

// The longest prefix of the label that fits the width, with "..." when cut.
std::string fitted(artgen::TextRenderer& text, const std::string& label, int width) {
    if (text.measure(label, kLabelPx).width <= width) return label;
    // Shortens from the end until the text and its dots fit. If nothing fits, the dots alone come
    // back, even when they are wider than the tile.
    std::string cut = label;
    while (!cut.empty() && text.measure(cut + "...", kLabelPx).width > width) cut.pop_back();
    return cut + "...";
}
}  // namespace

bool readPng(const std::string& path, artgen::Canvas& out, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    // Closes the file on each of the returns below, so only the libpng structures need freeing by
    // hand.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = path + " is not a PNG";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "libpng could not start";
        return false;
    }
    // With no error handler given, libpng reports a failure by jumping back here, so this must be
    // set before the first read call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": damaged PNG";
        return false;
    }
    png_init_io(png, file);
    // The signature check has already consumed these eight bytes; without this libpng would look
    // for them again and reject the file.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checked before the canvas is allocated. The largest size let through, 16384 by 16384, takes
    // 1 GiB at four bytes per pixel.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": unusable size";
        return false;
    }
    // Whatever the file holds, read 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Opaque alpha is added just to images that still have none; png_set_expand has already turned
    // a transparency entry into real alpha.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out = artgen::Canvas(int(w), int(h));
    std::vector<png_bytep> rows(h);
    // The rows point into the canvas itself, so libpng decodes straight into it and it must not be
    // resized until reading ends.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.at(0, int(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::vector<std::string> pngFilesIn(const std::string& folder, bool byTime) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    // A folder that can't be opened gives an empty list, with no error reported.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        std::error_code timeError;
        const fs::file_time_type when = byTime ? fs::last_write_time(e.path(), timeError) : fs::file_time_type();
        // A file whose time can't be read is still listed, with a default time. Without byTime all
        // times are equal, so the sort falls through to the path.
        found.emplace_back(timeError ? fs::file_time_type() : when, e.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto& f : found) files.push_back(std::move(f.second));
    return files;
}

std::vector<std::string> pngFilesUnder(const std::string& folder, bool byTime) {
    std::vector<std::string> files = pngFilesIn(folder, byTime);
    std::vector<std::string> subfolders;
    std::error_code ec;
    // Linked folders are passed over, since a link to a parent would make the recursion circle.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory() && !e.is_symlink()) subfolders.push_back(e.path().string());
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders)
        for (std::string& f : pngFilesUnder(sub, byTime)) files.push_back(std::move(f));
    return files;
}

std::string labelFor(const std::string& path, const std::string& top) {
    const fs::path p(path);
    if (top.empty()) return p.stem().string();
    // Compares the paths as text, without looking at the disk: out/minigames/hub.png below out
    // gives minigames. A file directly in the top folder gives ".", and unrelated paths give an
    // empty result; both fall back to the bare name.
    const fs::path folder = p.parent_path().lexically_relative(fs::path(top));
    if (folder.empty() || folder == ".") return p.stem().string();
    return (folder / p.stem()).generic_string();
}

TileBox tileBox(size_t index, const Options& options, int pictureWidth, int pictureHeight) {
    const int columns = std::max(1, options.columns);
    const int tw = std::max(16, options.tileWidth);
    const int th = pictureWidth > 0 ? std::max(16, tw * pictureHeight / pictureWidth) : tw;
    const int top = kGap + (options.title.empty() ? 0 : kTitle);
    const int col = int(index % size_t(columns)), row = int(index / size_t(columns));
    // For example, index 7 with six columns, width 160 and 320 by 480 pictures is column 1, row 1:
    // x = 10 + 170 = 180, y = 10 + 272 = 282, or 316 with a title.
    return TileBox{kGap + col * (tw + kGap), top + row * (th + kLabel + kGap), tw, th};
}

artgen::Canvas buildSheet(const std::vector<Tile>& tiles, const Options& options, artgen::TextRenderer* text) {
    const int pw = tiles.empty() ? 320 : tiles[0].picture.width;
    const int ph = tiles.empty() ? 480 : tiles[0].picture.height;
    // Fewer tiles than columns narrow the sheet instead of leaving empty space. Positions don't
    // change, because all tiles are then in the first row anyway.
    const int columns = std::max(1, std::min<int>(options.columns, std::max<int>(1, int(tiles.size()))));
    Options laid = options;
    laid.columns = columns;
    const TileBox first = tileBox(0, laid, pw, ph);
    // Rounds up, so a part-filled last row gets its space: 7 tiles in 6 columns need 2 rows. No
    // tiles at all still gives one blank row.
    const int rows = std::max(1, int((tiles.size() + size_t(columns) - 1) / size_t(columns)));
    const int width = kGap + columns * (first.width + kGap);
    const int height = first.y + rows * (first.height + kLabel + kGap);
    artgen::Canvas sheet(width, height);
    artgen::paint::verticalGradient(sheet, 0, 0, width, height, artgen::paint::Colour{250, 246, 238, 255},
                                    artgen::paint::Colour{232, 226, 216, 255});
    if (text && !options.title.empty())
        text->draw(sheet, options.title, 20, kGap, kGap + 22, artgen::Rgb{60, 50, 80}, {});
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileBox box = tileBox(i, laid, pw, ph);
        // A frame, the picture fitted inside it, the label underneath.
        artgen::paint::rect(sheet, box.x - 2, box.y - 2, box.x + box.width + 2, box.y + box.height + 2,
                            artgen::paint::Colour{90, 80, 110, 255});
        artgen::paint::rect(sheet, box.x, box.y, box.x + box.width, box.y + box.height,
                            artgen::paint::Colour{255, 255, 255, 255});
        // The tiles are const and hold straight alpha, so a copy is premultiplied for drawing.
        artgen::Canvas picture = tiles[i].picture;
        premultiply(picture);
        artgen::paint::image(sheet, picture, box.x, box.y, box.width, box.height, 255, false);
        if (text) {
            const std::string label = fitted(*text, tiles[i].label, box.width);
            const int lw = text->measure(label, kLabelPx).width;
            text->draw(sheet, label, kLabelPx, box.x + (box.width - lw) / 2, box.y + box.height + 16,
                       artgen::Rgb{40, 35, 55}, {});
        }
    }
    return sheet;
}

}  // namespace contactsheet
