// artgen: writes the placeholder resources the game loads (see
// resources/manifest.txt for what and how).
//
//   artgen --manifest resources/manifest.txt --data resources/data
//          --fonts /usr/share/fonts/truetype/dejavu --out build/Resources [--strict] [--quiet]
//          [--emoji NotoColorEmoji.ttf] [--debug-names]
//
// --debug-names captions every picture with its file name (for finding which
// picture is which on a screenshot); --emoji names the colour emoji face
// (default: NotoColorEmoji.ttf in one of the --fonts folders).
// --quiet drops the closing summary line; warnings and errors always print.
// Exit status: 0 done, 1 errors (each printed as "file:line: message"), 2 bad
// command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "artgen/Generator.h"

int main(int argc, char** argv) {
    artgen::Options options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool good = true;
        if (arg == "--manifest") good = value(options.manifestPath);
        else if (arg == "--data") good = value(options.dataDir);
        else if (arg == "--fonts") good = value(options.fontDir);
        else if (arg == "--out") good = value(options.outDir);
        else if (arg == "--strict") options.strict = true;
        else if (arg == "--quiet") quiet = true;
        else if (arg == "--debug-names") options.debugNames = true;
        else if (arg == "--emoji") good = value(options.emojiFont);
        else good = false;
        if (!good) {
            std::fprintf(stderr, "artgen: bad argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (options.manifestPath.empty() || options.outDir.empty() || options.fontDir.empty()) {
        std::fprintf(stderr, "usage: artgen --manifest FILE --fonts DIR --out DIR [--data DIR] [--strict] [--quiet]\n"
                             "              [--emoji FILE] [--debug-names]\n");
        return 2;
    }
    const artgen::Report report = artgen::generate(options);
    for (const std::string& w : report.warnings)
        std::fprintf(stderr, "artgen: warning: %s\n", w.c_str());
    for (const std::string& e : report.errors) std::fprintf(stderr, "artgen: error: %s\n", e.c_str());
    if (!report.ok()) return 1;
    if (!quiet)
        std::printf("artgen: %s up to date (%d written, %d unchanged)\n", options.outDir.c_str(), report.filesWritten,
                    report.filesKept);
    return 0;
}
