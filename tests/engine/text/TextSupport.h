#pragma once
// Shared set-up for the label tests: a fresh harness and font registry per
// test, readable case names for the tables.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "eng/FontRegistry.h"
#include "eng/testing/Harness.h"

namespace texttest {

inline std::string caseName(const std::string& what) {
    std::string out;
    bool upper = true;
    for (unsigned char c : what) {
        if (std::isalnum(c)) {
            out += char(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}

struct ByWhat {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(info.param.what);
    }
};

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FontRegistry::destroyInstance();
        harness = std::make_unique<eng::testing::Harness>(options());
    }
    void TearDown() override {
        harness.reset();
        eng::FontRegistry::destroyInstance();
    }
    virtual eng::testing::HarnessOptions options() const { return {}; }

    std::unique_ptr<eng::testing::Harness> harness;
};

// Every character of this font advances by the same width, which makes
// wrap tables exact.
constexpr const char* kMono = "DejaVuSansMono.ttf";

}  // namespace texttest
