// The message box, reference containers and string helpers.
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "eng/MessageBox.h"
#include "eng/RefContainers.h"
#include "eng/StringUtils.h"

using namespace eng;
using namespace services_test;

namespace {

// --- message box -----------------------------------------------------------------------

class MessageBoxTest : public ServicesTest {};

// Neither call waits for anyone; both are only recorded, in order. The assert variant has a fixed
// title and joins its three arguments into one line, so the number 67 ends up as "line:67" in the
// text.
TEST_F(MessageBoxTest, RecordsLogsAndReturnsAtOnce) {
    messageBox("You've got 100 coins!", "Congratulations!");
    assertMessageBox("jni/../Classes/KR_ToolInfoClass", "getMaterialsArry", 67);
    ASSERT_EQ(MessageBoxRecorder::count(), 2u);
    EXPECT_EQ(MessageBoxRecorder::calls()[0].text, "You've got 100 coins!");
    EXPECT_EQ(MessageBoxRecorder::calls()[0].title, "Congratulations!");
    EXPECT_EQ(MessageBoxRecorder::calls()[1].title, "Assert error");
    EXPECT_EQ(MessageBoxRecorder::calls()[1].text, "jni/../Classes/KR_ToolInfoClass function:getMaterialsArry line:67");
    EXPECT_TRUE(log().contains("Congratulations!"));
    MessageBoxRecorder::clear();
    EXPECT_EQ(MessageBoxRecorder::count(), 0u);
}

TEST_F(MessageBoxTest, HandlerSeesEachMessageAndMayShowAnother) {
    std::vector<std::string> shown;
    // The handler captures a local by reference, so it must not stay installed after the test. It
    // removes itself on the first message.
    MessageBoxRecorder::setHandler([&](const MessageBoxCall& call) {
        shown.push_back(call.title);
        if (call.title == "first") {
            // This clears the handler while it is still running. The message sent next is recorded
            // but finds no handler, which is why shown holds one title while the recorder counts
            // two calls.
            MessageBoxRecorder::setHandler(nullptr);  // replacing itself while running is safe
            messageBox("inner", "second");
        }
    });
    messageBox("outer", "first");
    EXPECT_EQ(shown, std::vector<std::string>{"first"});
    EXPECT_EQ(MessageBoxRecorder::count(), 2u);
}

// --- reference containers ---------------------------------------------------------

class Counted : public Ref {
public:
    // The counter goes up here and down in the destructor, so it tells how many objects are alive
    // at any moment. It must outlive every object that points to it.
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }

private:
    int* alive_;
};

class RefContainersTest : public ServicesTest {
protected:
    int alive = 0;
    // A new object whose only reference is the container's (after add).
    Counted* make() {
        // A new object starts with one reference, and autorelease hands that one to the pool.
        // Adding it to a container makes two, and drain() brings it back to the container's one.
        auto* c = new Counted(&alive);
        c->autorelease();
        return c;
    }
    void drain() { AutoreleasePool::instance().drain(); }
};

TEST_F(RefContainersTest, ArrayRetainsAndReleases) {
    RefArray* array = RefArray::create();
    // Keeps the array itself alive across drain(); the release() at the end of the test matches
    // it.
    array->retain();
    Counted* a = make();
    Counted* b = make();
    array->add(a);
    array->add(b);
    // The index equals the current count, so this appends. The array is now a, b, a.
    array->insert(a, 2);  // the same object twice is allowed
    drain();
    EXPECT_EQ(alive, 2);
    // One reference for each place in the array, now that the pool has dropped its own.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(array->indexOf(b), 1u);
    // This leaves b, a, so the next search finds a at 1. Removing that one drops its last
    // reference and only b is left alive.
    EXPECT_TRUE(array->remove(a));  // the first occurrence
    EXPECT_EQ(array->indexOf(a), 1u);
    array->removeAt(1);
    EXPECT_EQ(alive, 1);
    array->replaceAt(0, make());
    drain();
    // b was released by the replacement and the pool let go of the new object, which leaves only
    // the one in the array.
    EXPECT_EQ(alive, 1) << "the replaced object is released";
    array->release();
    EXPECT_EQ(alive, 0);
}

TEST_F(RefContainersTest, ArrayRefusesBadInputWithALogLine) {
    // The array is not retained here, so it must not be used after the drain at the end.
    RefArray* array = RefArray::create();
    array->add(nullptr);
    array->insert(make(), 5);
    array->removeAt(0);
    array->replaceAt(0, make());
    EXPECT_EQ(array->objectAt(3), nullptr);
    EXPECT_EQ(array->count(), 0u);
    // Five bad calls give five log lines, and each leaves the array empty.
    EXPECT_EQ(log().lines().size(), 5u);
    // The two refused objects were never retained by the array, so the pool holds their only
    // references and draining it frees them.
    drain();
    EXPECT_EQ(alive, 0);
}

TEST_F(RefContainersTest, IterationWalksARetainedSnapshot) {
    RefArray* array = RefArray::create();
    array->retain();
    for (int i = 0; i < 4; ++i) array->add(make());
    drain();
    int visited = 0;
    // The range-for keeps the returned snapshot until the loop ends, and the snapshot's own
    // references keep its elements alive.
    for (Ref* r : array->snapshot()) {
        ++visited;
        // Emptying the array drops the last references, yet every element of
        // the walk stays alive until the walk ends.
        array->clear();
        array->add(make());
        EXPECT_GT(r->retainCount(), 0u);
    }
    // The objects added during the walk go into the array, not into the snapshot, so there are
    // still only four steps.
    EXPECT_EQ(visited, 4);
    drain();
    // Each pass cleared what the pass before had added, so only the last object is still in the
    // array.
    EXPECT_EQ(alive, 1);
    array->release();
    EXPECT_EQ(alive, 0);
}

TEST_F(RefContainersTest, ElementWhoseDestructorEmptiesTheArray) {
    // owner is a plain pointer without a reference, so the array must still exist when the element
    // dies. The test releases it last.
    struct Clearer : Ref {
        RefArray* owner = nullptr;
        ~Clearer() override { owner->clear(); }
    };
    RefArray* array = RefArray::create();
    array->retain();
    auto* c = new Clearer;
    c->owner = array;
    array->add(c);
    array->add(make());
    // Gives up the reference from new, which leaves the array as the only owner. Otherwise
    // removeAt() would not run the destructor.
    c->release();
    drain();
    // The array must already be in a consistent state when it releases the element, because
    // clear() is called on it in the middle of removeAt(). The second element is freed by that
    // inner call.
    array->removeAt(0);  // runs ~Clearer, which clears the array it is leaving
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(alive, 0);
    array->release();
}

TEST_F(RefContainersTest, DictionaryKeysAreStringsOrIntegersInOrder) {
    RefDictionary* dict = RefDictionary::create();
    dict->retain();
    dict->set("b key", make());
    dict->set("a key", make());
    dict->set(7, make());
    dict->set(-3, make());
    dict->set("7", make());
    drain();
    EXPECT_EQ(alive, 5);
    // String keys come back in byte order, so the digit precedes the letters, and integer keys in
    // numeric order. The number 7 and the text "7" are separate keys with separate values.
    EXPECT_EQ(dict->keys(), (std::vector<std::string>{"7", "a key", "b key"}));
    EXPECT_EQ(dict->intKeys(), (std::vector<int64_t>{-3, 7}));
    EXPECT_NE(dict->get(7), dict->get("7"));
    dict->set(7, make());
    drain();
    EXPECT_EQ(alive, 5) << "replacing releases the old value";
    EXPECT_TRUE(dict->remove("a key"));
    EXPECT_FALSE(dict->remove("a key"));
    EXPECT_EQ(dict->get("a key"), nullptr);
    // Setting null stores no entry, so "x" does not exist afterwards.
    dict->set("x", nullptr);
    EXPECT_FALSE(dict->contains("x"));
    // Five keys were set and "a key" was removed. Replacing the value under 7 did not add one.
    EXPECT_EQ(dict->snapshot().size(), 4u);
    dict->release();
    EXPECT_EQ(alive, 0);
}

// --- string helpers --------------------------------------------------------------

struct NumberCase {
    const char* name;
    std::string text;
    int asInt;      // as atoi would, clamped
    double asDouble;  // as atof would
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberParseTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberParseTest, ReadsLikeTheCLibrary) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(StringUtils::intValue(c.text), c.asInt);
    // Infinity is compared exactly, since the tolerant comparison would also accept the largest
    // finite double.
    if (std::isinf(c.asDouble))
        EXPECT_EQ(StringUtils::doubleValue(c.text), c.asDouble);
    else
        EXPECT_DOUBLE_EQ(StringUtils::doubleValue(c.text), c.asDouble);
    EXPECT_FLOAT_EQ(StringUtils::floatValue(c.text), float(c.asDouble));
}

// Reading stops at the first character that does not fit. "1e3" is therefore 1 as an int but 1000
// as a double, and "20pt" is 20 for both. Text with no number at the start, such as "+-1", gives
// 0. Ints outside the range stop at INT_MAX or INT_MIN instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberParseTest,
    ::testing::Values(NumberCase{"Plain", "42", 42, 42}, NumberCase{"Signs", "-7", -7, -7},
                      NumberCase{"Plus", "+5", 5, 5}, NumberCase{"LeadingBlanks", " \t 12", 12, 12},
                      NumberCase{"TrailingText", "20pt", 20, 20}, NumberCase{"Real", "2.75", 2, 2.75},
                      NumberCase{"LeadingDot", ".5", 0, 0.5}, NumberCase{"Exponent", "1e3", 1, 1000},
                      NumberCase{"Letters", "abc", 0, 0}, NumberCase{"Empty", "", 0, 0},
                      NumberCase{"DoubleSign", "+-1", 0, 0},
                      NumberCase{"BeyondInt", "99999999999", INT_MAX, 99999999999.0},
                      NumberCase{"BelowInt", "-99999999999", INT_MIN, -99999999999.0},
                      NumberCase{"Huge", "1e999", 1, HUGE_VAL}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the lenient readers above, these accept surrounding blanks but no other leftover text,
// and they report failure separately from the value.
TEST(StringUtilsTest, StrictParsingWantsTheWholeText) {
    long long i = -1;
    double d = -1;
    EXPECT_TRUE(StringUtils::parseInt(" 12 ", i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(StringUtils::parseInt("12a", i));
    EXPECT_FALSE(StringUtils::parseInt("", i));
    EXPECT_FALSE(StringUtils::parseInt("99999999999999999999", i));
    // The trailing letter, the empty text and the number too big for a long long all failed
    // without touching the 12 parsed earlier.
    EXPECT_EQ(i, 12) << "left alone on failure";
    EXPECT_TRUE(StringUtils::parseDouble("0.1", d));
    EXPECT_EQ(d, 0.1);
    EXPECT_FALSE(StringUtils::parseDouble("0.1.2", d));
}

TEST(StringUtilsTest, NumbersPrintRoundTripExact) {
    // Includes values that short printing would spoil: thirds, the smallest positive double 5e-324
    // and the large 1e300.
    for (double v : {0.1, 1.0 / 3.0, 1718000000.123456789, -0.0, 5e-324, 1e300}) {
        double back = 0;
        ASSERT_TRUE(StringUtils::parseDouble(StringUtils::doubleToString(v), back));
        EXPECT_EQ(back, v);
    }
    // Nine significant digits are enough to bring any float back exactly. They also show that 0.1f
    // is not quite 0.1.
    EXPECT_EQ(StringUtils::floatToString(0.1f), "0.100000001");
}

TEST(StringUtilsTest, PathHelpers) {
    // A slash is added only when the folder lacks one. An empty folder adds none, since "/b" would
    // be an absolute path, and an absolute second part replaces the first.
    EXPECT_EQ(StringUtils::joinPath("a", "b c.png"), "a/b c.png");
    EXPECT_EQ(StringUtils::joinPath("a/", "b"), "a/b");
    EXPECT_EQ(StringUtils::joinPath("", "b"), "b");
    EXPECT_EQ(StringUtils::joinPath("a", "/abs"), "/abs");
    // The slash at the end is kept, so a file name can be appended directly; a bare file name
    // gives an empty folder.
    EXPECT_EQ(StringUtils::directoryOf("MiniGames/Jump/bj1.png"), "MiniGames/Jump/");
    EXPECT_EQ(StringUtils::directoryOf("bj 2.png"), "");
    EXPECT_EQ(StringUtils::fileNameOf("MiniGames/Jump/bj1.png"), "bj1.png");
    // Only the last dot of the file name counts. The dot in "dir.d" belongs to the folder, and a
    // dot that starts the name does not begin an extension.
    EXPECT_EQ(StringUtils::extensionOf("dir.d/file.tar.gz"), ".gz");
    EXPECT_EQ(StringUtils::extensionOf("dir.d/.hidden"), "");
    EXPECT_EQ(StringUtils::withoutExtension("dir/pao1 2.png"), "dir/pao1 2");
    // Two separators in a row give an empty part rather than being merged.
    EXPECT_EQ(StringUtils::split("a//b", '/'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(StringUtils::format("%s %d", "rw", 3), "rw 3");
    // A result this long shows that format() sizes its output to the text instead of cutting it
    // off at a small buffer.
    EXPECT_EQ(StringUtils::format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
}

}  // namespace
