/*
 * Turns printf-style patterns into picture file names and owns the process-wide catalogue of them.
 * getFileName picks the infix for the flag and passes it with the numbers to fillPattern, which
 * checks the pattern's conversions before snprintf sees them. The catalogue is a heap object
 * behind one static pointer, made on first use without a lock. After clearResources, pointers and
 * references taken from it earlier are dangling and must be fetched again.
 */
#include "kit/base/VXResources.h"

#include <cstdio>

namespace {

// The conversions of `pattern` in order ("d", "s"), or "?" when it holds
// one that is neither.
std::string conversionsOf(const std::string& pattern) {
    // "%stp_dmz%d_%d.png" gives "sdd". Flags and widths are not accepted, so "%02d" gives "?".
    std::string found;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 >= pattern.size()) return "?";
        const char conversion = pattern[++i];
        // "%%" prints a percent sign and takes no argument, so it adds nothing to the list.
        if (conversion == '%') continue;
        if (conversion != 'd' && conversion != 's') return "?";
        found += conversion;
    }
    return found;
}

// Fills `pattern` with the infix (when it has a leading "%s") and the
// numbers. A pattern whose conversions don't match what is passed gives the
// empty name instead of reading arguments that are not there.
template <class... Numbers>
std::string fillPattern(const std::string& pattern, const std::string& infix, Numbers... numbers) {
    const std::string numbersOnly(sizeof...(Numbers), 'd');
    // With two numbers the accepted forms are "sdd" and "dd". The infix must come before the
    // numbers but need not open the text: "sl_st_%s%d.png" passes with one number.
    const std::string conversions = conversionsOf(pattern);
    // snprintf cuts a longer name to kMaxNameLength characters and still ends it with a zero.
    char buffer[VXItems::kMaxNameLength + 1];
    if (conversions == "s" + numbersOnly)
        std::snprintf(buffer, sizeof buffer, pattern.c_str(), infix.c_str(), numbers...);
    else if (conversions == numbersOnly)
        std::snprintf(buffer, sizeof buffer, pattern.c_str(), numbers...);
    else
        return "";
    return buffer;
}

// Returns the pointer itself by reference, so the callers can both test and replace it.
VXResources*& instance() {
    static VXResources* resources = nullptr;
    return resources;
}

}  // namespace

VXItems::VXItems(int first, int count, const std::string& pattern) : VXItems(first, count, pattern, "", "") {}

VXItems::VXItems(int first, int count, const std::string& pattern, const std::string& trueInfix,
                 const std::string& falseInfix)
    : VXItems(first, count, pattern, trueInfix, falseInfix, -1, -1) {}

VXItems::VXItems(int first, int count, const std::string& pattern, const std::string& trueInfix,
                 const std::string& falseInfix, int middleFirst, int middleLast)
    : count(count),
      indexFirst(first),
      middleIndexFirst(middleFirst),
      middleIndexLast(middleLast),
      pattern(pattern),
      falseInfix(falseInfix),
      trueInfix(trueInfix) {}

// The default of -1, -1 answers false, and so does a range of a single number such as 3 to 3.
bool VXItems::isMiddleIndexable() const {
    return middleIndexFirst >= 0 && middleIndexLast > 0 && middleIndexFirst < middleIndexLast;
}

std::string VXItems::getFileName(int number, bool flag) const {
    return fillPattern(pattern, infixFor(flag), number);
}

std::string VXItems::getFileName(int first, int second, bool flag) const {
    return fillPattern(pattern, infixFor(flag), first, second);
}

VXResources* VXResources::shareResouces() {
    if (!instance()) instance() = new VXResources();
    return instance();
}

void VXResources::clearResources() {
    delete instance();
    instance() = nullptr;
}

VXResources::VXResources() {
    thumbnailItems = {
        VXItems(1, 16, "sl_tp_dmz1_%d.png"),   VXItems(1, 6, "sl_szsp_d%d.png"),
        VXItems(1, 8, "sl_fst%d.png"),         VXItems(1, 16, "sl_yzjy_dmz1_%d.png"),
        VXItems(1, 8, "sl_st_%s%d.png", "z", "y"), VXItems(1, 6, "sl_sw_jz_%d.png"),
        VXItems(1, 4, "sl_sm_sbg%d.png"),
    };
    // Entries run parallel to thumbnailItems, with the same count at the same position, so a
    // change to one list needs the same change in the other. The first pattern takes two numbers:
    // getFileName(2, 7, true) gives "ztp_dmz2_7.png", while the one-number form gives an empty
    // name.
    pictureItems = {
        VXItems(1, 16, "%stp_dmz%d_%d.png", "z", "y", 1, 5),
        VXItems(1, 6, "szsp_d%d.png"),
        VXItems(1, 8, "%sfst%d.png", "z", "y"),
        VXItems(1, 16, "%szjy_dmz%d_%d.png", "z", "y", 1, 5),
        VXItems(1, 8, "st_%s%d.png", "z", "y"),
        VXItems(1, 6, "sw_jz_%d.png"),
        VXItems(1, 4, "sm_%sbg%d.png", "h", "s"),
    };
}
