#pragma once
// Shared set-up for the service tests: a fresh harness (temporary writable
// folder with its own settings file, recording sound and message boxes,
// captured log) and small file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "eng/testing/Harness.h"

namespace services_test {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { harness = std::make_unique<eng::testing::Harness>(); }
    void TearDown() override { harness.reset(); }

    const std::string& dir() const { return harness->writablePath(); }
    eng::LogCapture& log() { return harness->log(); }

    std::unique_ptr<eng::testing::Harness> harness;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace services_test
