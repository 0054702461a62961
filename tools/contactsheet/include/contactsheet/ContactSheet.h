#pragma once
// A contact sheet: many screenshots in one picture, each scaled into a tile
// with its name written under it, in rows of a fixed number of columns.
#include <string>
#include <vector>

#include "artgen/Draw.h"

namespace contactsheet {

struct Options {
    int columns = 6;
    int tileWidth = 160;  // the thumbnail's width; its height follows the first picture's shape
    std::string title;    // written across the top when not empty
};

struct Tile {
    std::string label;
    artgen::Canvas picture;  // straight RGBA
};

// Reads a PNG of any colour type into straight RGBA. False with `error`.
bool readPng(const std::string& path, artgen::Canvas& out, std::string& error);

// The PNG files of a folder (not recursive), in the order they were
// written (then by name), or by name alone.
std::vector<std::string> pngFilesIn(const std::string& folder, bool byTime = true);

// The PNG files of a folder as pngFilesIn lists them, then those of each
// subfolder (in name order, to any depth).
std::vector<std::string> pngFilesUnder(const std::string& folder, bool byTime = true);

// The label of a screenshot file: its name without ".png", and without
// folders, or with the folders below `top` ("minigames/hub").
std::string labelFor(const std::string& path, const std::string& top = "");

// Lays the tiles out (text may be null: no labels) and returns the sheet.
artgen::Canvas buildSheet(const std::vector<Tile>& tiles, const Options& options, artgen::TextRenderer* text);

// Where tile i sits on a sheet built with these options for pictures of
// the given shape (for tests and for callers that mark tiles).
struct TileBox {
    int x = 0, y = 0, width = 0, height = 0;
};
TileBox tileBox(size_t index, const Options& options, int pictureWidth, int pictureHeight);

}  // namespace contactsheet
