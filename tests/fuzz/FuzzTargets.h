#pragma once
// The loaders that read files, each as a target that takes the whole file as
// bytes. The same targets run under libFuzzer (fuzz_<name>, built by the
// fuzz configuration with clang) and, on the shipped files and every saved
// regression case, in the normal test suites (game_fuzzcases_tests).
//
// A target returns normally for any input; a crash, a sanitizer report, a
// hang or a huge allocation is the fault it is there to find.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

struct Target {
    const char* name;
    void (*run)(const uint8_t* data, size_t size);
    // Where its seeds are: file name patterns under the shipped data folder
    // (resources/data) or the generated resource folder ("*.png" matches in
    // any folder below).
    std::vector<std::string> seeds;
};

// Every target, in a fixed order.
const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

// Sets up the engine once per process (a headless director, a resource
// folder of its own for the files the targets write). `resources` is the
// generated resource folder (for pictures the targets need besides the
// input); safe to call again.
void setUp(const std::string& resources);

}  // namespace fuzzing
