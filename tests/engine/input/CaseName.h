#pragma once
// Readable names for the table-driven input tests. Every case struct has a
// `what` text; the test name is that text in CamelCase ("on the edge" ->
// "OnTheEdge"), and failure messages print the text instead of raw bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace inputtest {

inline std::string caseName(const char* what) {
    std::string out;
    bool upper = true;
    for (const char* p = what; p && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            out += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else if (c != '\'') {  // "menu's" stays one word
            upper = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}

// INSTANTIATE_TEST_SUITE_P(..., inputtest::ByWhat());
struct ByWhat {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(info.param.what);
    }
};

}  // namespace inputtest

// Declares how gtest prints a case struct: by its `what` text.
#define INPUTTEST_PRINT_BY_WHAT(Case) \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.what << '"'; }
