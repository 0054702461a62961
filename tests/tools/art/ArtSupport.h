#pragma once
// Helpers for the art tests: the listing the generator wrote, scratch
// folders, running the artgen program, and comparing folders byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "artgen/Manifest.h"

namespace arttest {

namespace fs = std::filesystem;

inline std::string resourcesDir() { return std::string(HOSPITAL_RESOURCES_DIR) + "/"; }

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// One line of Resources/manifest.txt, split at tabs.
struct Listed {
    std::string kind;
    std::vector<std::string> fields;  // after the kind
};

inline std::vector<Listed> readListing(const fs::path& path) {
    std::vector<Listed> out;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        if (f.empty()) continue;
        Listed l{f[0], {}};
        l.fields.assign(f.begin() + 1, f.end());
        out.push_back(std::move(l));
    }
    return out;
}

// The repository's manifest, parsed (it must parse cleanly).
inline const artgen::Manifest& sourceManifest() {
    static const artgen::ParseResult parsed = artgen::parseManifest(readText(ART_MANIFEST));
    return parsed.manifest;
}

// A fresh folder under the test temp dir, removed by the destructor.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        path_ = fs::path(::testing::TempDir()) / ("artgen-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the artgen program; `extra` is appended as it is.
inline RunResult runArtgen(const fs::path& manifest, const fs::path& data, const fs::path& out,
                           const std::string& extra = "") {
    const fs::path log = out.parent_path() / (out.filename().string() + ".log");
    const std::string cmd = quoted(ARTGEN_EXE) + " --manifest " + quoted(manifest.string()) + " --data " +
                            quoted(data.string()) + " --fonts " + quoted(ART_FONT_DIR) + " --out " +
                            quoted(out.string()) + " " + extra + " > " + quoted(log.string()) + " 2>&1";
    RunResult r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = readText(log);
    std::error_code ec;
    fs::remove(log, ec);
    return r;
}

// Every regular file below `root`, by relative path.
inline std::map<std::string, std::string> treeContents(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = readText(e.path());
    return files;
}

}  // namespace arttest
