// contactsheet: writes one picture of many screenshots, each a labelled
// thumbnail.
//
//   contactsheet --out sheet.png [--columns N] [--tile-width W] [--title TEXT]
//                [--font FILE.ttf] [--by-name] <picture.png | folder>...
//
// A folder stands for its PNG files in the order they were written (a
// walk's screens in the order it reached them), or in name order with
// --by-name, then those of its subfolders (one per further walk), in
// name order, labelled "<subfolder>/<screen>". Unreadable pictures are
// skipped with a warning. Exit status: 0 written, 1 nothing to show or the
// sheet could not be written, 2 bad command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contactsheet/ContactSheet.h"

#ifndef CONTACTSHEET_FONT
#define CONTACTSHEET_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

int main(int argc, char** argv) {
    contactsheet::Options options;
    std::string out, font = CONTACTSHEET_FONT;
    std::vector<std::string> inputs;
    bool byName = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        auto number = [&](int& into, int lo, int hi) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < lo || n > hi) return false;
            into = int(n);
            return true;
        };
        bool good = true;
        if (arg == "--out") good = value(out);
        else if (arg == "--columns") good = number(options.columns, 1, 50);
        else if (arg == "--tile-width") good = number(options.tileWidth, 16, 2000);
        else if (arg == "--title") good = value(options.title);
        else if (arg == "--font") good = value(font);
        else if (arg == "--by-name") byName = true;
        else if (!arg.empty() && arg[0] == '-') good = false;
        else inputs.push_back(arg);
        if (!good) {
            std::fprintf(stderr, "contactsheet: bad argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (out.empty() || inputs.empty()) {
        std::fprintf(stderr,
                     "usage: contactsheet --out FILE.png [--columns N] [--tile-width W] [--title TEXT] [--font TTF] "
                     "[--by-name] PICTURE|FOLDER...\n");
        return 2;
    }
    std::vector<std::string> files, labels;
    for (const std::string& in : inputs) {
        std::error_code ec;
        if (std::filesystem::is_directory(in, ec)) {
            for (const std::string& f : contactsheet::pngFilesUnder(in, !byName)) {
                files.push_back(f);
                labels.push_back(contactsheet::labelFor(f, in));
            }
        } else {
            files.push_back(in);
            labels.push_back(contactsheet::labelFor(in));
        }
    }
    std::vector<contactsheet::Tile> tiles;
    for (size_t i = 0; i < files.size(); ++i) {
        contactsheet::Tile tile;
        std::string error;
        if (!contactsheet::readPng(files[i], tile.picture, error)) {
            std::fprintf(stderr, "contactsheet: warning: %s (skipped)\n", error.c_str());
            continue;
        }
        tile.label = labels[i];
        tiles.push_back(std::move(tile));
    }
    if (tiles.empty()) {
        std::fprintf(stderr, "contactsheet: no pictures to show\n");
        return 1;
    }
    std::string why;
    std::unique_ptr<artgen::TextRenderer> text = artgen::TextRenderer::open(font, why);
    if (!text) std::fprintf(stderr, "contactsheet: warning: %s (no labels)\n", why.c_str());
    const artgen::Canvas sheet = contactsheet::buildSheet(tiles, options, text.get());
    std::vector<uint8_t> png;
    if (!artgen::encodePng(sheet, png, why)) {
        std::fprintf(stderr, "contactsheet: %s\n", why.c_str());
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("contactsheet: %s (%zu pictures)\n", out.c_str(), tiles.size());
    return 0;
}
