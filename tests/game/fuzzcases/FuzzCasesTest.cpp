// Every loader's fuzz target on the files the game ships (the seeds of its
// fuzzing) and on every case saved from earlier fuzzing: none may crash, trip
// a sanitizer or allocate without bound. A new case is a file dropped into
// tests/fuzz/cases/<target>/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool matches(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern[0] == '*')
        return name.size() >= pattern.size() - 1 &&
               name.compare(name.size() - (pattern.size() - 1), pattern.size() - 1, pattern, 1) == 0;
    return pattern == name;
}

std::vector<fs::path> inputsOf(const fuzzing::Target& target) {
    std::vector<fs::path> inputs;
    std::error_code ec;
    const fs::path cases = fs::path(FUZZ_CASES_DIR) / target.name;
    for (const auto& entry : fs::directory_iterator(cases, ec))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    for (const char* root : {FUZZ_DATA_DIR, HOSPITAL_RESOURCES_DIR}) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            for (const std::string& pattern : target.seeds)
                if (matches(pattern, it->path().filename().string())) {
                    inputs.push_back(it->path());
                    break;
                }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzCases : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCases, EveryShippedFileAndSavedCaseLoadsSafely) {
    const fuzzing::Target* target = fuzzing::findTarget(GetParam());
    ASSERT_NE(target, nullptr);
    fuzzing::setUp(HOSPITAL_RESOURCES_DIR);
    const std::vector<fs::path> inputs = inputsOf(*target);
    // Every target but the store's has shipped files to start from.
    if (std::string(target->name) != "settings") EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::vector<uint8_t> bytes = readAll(input);
        target->run(bytes.data(), bytes.size());
    }
}

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const fuzzing::Target& t : fuzzing::targets()) names.push_back(t.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Loaders, FuzzCases, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
