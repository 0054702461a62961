// libFuzzer's entry points for one target (FUZZ_TARGET_NAME). Besides
// libFuzzer's own flags it takes --write-seeds=DIR: copies the target's seed
// files (the shipped data and generated resources that match its patterns)
// into DIR and exits, so a run can start from them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

const fuzzing::Target* target = nullptr;

bool matches(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern[0] == '*') {
        const std::string tail = pattern.substr(1);
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    }
    return pattern == name;
}

int writeSeeds(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    int copied = 0;
    for (const char* root : {FUZZ_DATA_DIR, HOSPITAL_RESOURCES_DIR}) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string name = it->path().filename().string();
            for (const std::string& pattern : target->seeds) {
                if (!matches(pattern, name)) continue;
                const fs::path to = fs::path(dir) / (std::to_string(copied) + "-" + name);
                if (fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec)) ++copied;
                break;
            }
        }
    }
    printf("fuzz_%s: %d seed files in %s\n", target->name, copied, dir.c_str());
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    target = fuzzing::findTarget(FUZZ_TARGET_NAME);
    if (!target) {
        fprintf(stderr, "no fuzz target %s\n", FUZZ_TARGET_NAME);
        std::exit(2);
    }
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "--write-seeds=", 14) == 0) std::exit(writeSeeds((*argv)[i] + 14));
    fuzzing::setUp(HOSPITAL_RESOURCES_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->run(data, size);
    return 0;
}
