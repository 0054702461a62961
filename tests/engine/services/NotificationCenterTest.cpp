// The notification centre: registration order, filters, and what observers
// may do to the centre (and to themselves) while a post is running.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "eng/NotificationCenter.h"

using eng::NotificationCenter;
using eng::Ref;
using namespace services_test;

namespace {

// Drives the one shared NotificationCenter with observers that log their own calls, then compares
// the log with an expected list. A Listener writes an entry on being called, on finishing the call
// and on being destroyed, so a single journal shows order, missed calls and lifetime together.
// Tests register listeners through listen(), post a name and read the journal. The parameterised
// suite runs one action inside a post and then posts again, which separates effects on the running
// post from effects on the next one. The last tests drop references inside callbacks to check what
// a post keeps alive.
NotificationCenter& centre() { return NotificationCenter::getInstance(); }

using Journal = std::vector<std::string>;

// An observer that writes what happens to it into a journal. Like game
// objects, it removes itself from the centre in its destructor.
class Listener : public Ref {
public:
    Listener(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    // Unregisters first: the centre holds no reference to its observers, so a destroyed listener
    // left in its list would be called through a dead pointer.
    ~Listener() override {
        centre().removeAllObservers(this);
        journal_.push_back(name_ + " gone");
    }
    // The two entries bracket the action, so whatever it triggers lands between them. With a
    // nested post, "a heard", "late heard", "late returned", "a returned" shows the inner post ran
    // to its end inside a's call.
    void heard(Ref* object) {
        journal_.push_back(name_ + (object ? " heard with object" : " heard"));
        if (onHeard) {
            // Calling the member directly would destroy the closure and its captured pointers
            // while it still runs, for instance when a case sets onHeard to nullptr and then posts
            // again.
            auto action = onHeard;  // the action may replace itself
            action(object);
        }
        // Touching members after the action proves the object is still alive
        // (ASan reports it otherwise).
        journal_.push_back(name_ + " returned");
    }
    const std::string& name() const { return name_; }
    // Empty unless a test sets it, and then the call only writes to the journal. It receives the
    // posted object, or null when the post carried none.
    std::function<void(Ref*)> onHeard;

private:
    std::string name_;
    // Must outlive the listener, whose destructor still writes to it. The fixture's journal does,
    // since a test's locals are destroyed before the fixture.
    Journal& journal_;
};

// A null filter accepts each post of the name; a non-null one accepts only posts that carry that
// very object.
void listen(Listener* l, const std::string& name, Ref* filter = nullptr) {
    centre().addObserver(l, ENG_CALLFUNCO(Listener::heard), name, filter);
}

class NotificationCenterTest : public ServicesTest {
protected:
    Journal journal;
};

TEST_F(NotificationCenterTest, ObserversHearPostsInRegistrationOrder) {
    Listener a("a", journal), b("b", journal), c("c", journal);
    // b goes in before a, so the expected order can come only from registration, not from the
    // names or from the order of construction.
    listen(&b, "N");
    listen(&a, "N");
    listen(&c, "other");
    listen(&b, "N");  // again: nothing changes
    // The three are (b, "N"), (a, "N") and (c, "other"); the repeated (b, "N") adds none and
    // leaves b in first place.
    EXPECT_EQ(centre().observerCount(), 3u);
    centre().post("N");
    EXPECT_EQ(journal, (Journal{"b heard", "b returned", "a heard", "a returned"}));
    centre().removeAllObservers(&a);
    centre().removeAllObservers(&b);
    centre().removeAllObservers(&c);
    journal.clear();
    centre().post("N");
    EXPECT_TRUE(journal.empty());
}

TEST_F(NotificationCenterTest, FilterObjectSelectsPosts) {
    Listener any("any", journal), only("only", journal);
    Ref* sender = new Ref;
    Ref* other = new Ref;
    listen(&any, "N");
    listen(&only, "N", sender);

    // Neither post may reach the filtered listener: one carries a different object and the other
    // carries none, and a missing object does not match a filter.
    centre().post("N", other);
    centre().post("N");
    EXPECT_EQ(journal, (Journal{"any heard with object", "any returned", "any heard", "any returned"}));
    journal.clear();
    centre().post("N", sender);
    EXPECT_EQ(journal, (Journal{"any heard with object", "any returned", "only heard with object", "only returned"}));
    sender->release();
    other->release();
}

TEST_F(NotificationCenterTest, FunctionObserversShareTheRules) {
    Listener a("a", journal);
    int calls = 0;
    centre().addObserver(&a, "N", [&](Ref*) { ++calls; });
    // The total tells the possible outcomes apart: 1 if the second callback is refused, 100 if it
    // replaced the first, 101 if both ran.
    centre().addObserver(&a, "N", [&](Ref*) { calls += 100; });  // same (target, name): ignored
    centre().post("N");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(centre().hasObserver(&a, "N"));
    centre().removeObserver(&a, "N");
    centre().post("N");
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, BadRegistrationsAreLoggedAndIgnored) {
    centre().addObserver(nullptr, "N", [](Ref*) {});
    Listener a("a", journal);
    // In this form the callback comes before the name; in the form that takes a function the name
    // comes first.
    centre().addObserver(&a, nullptr, "N");
    centre().addObserver(&a, "N", NotificationCenter::Callback{});
    EXPECT_EQ(centre().observerCount(), 0u);
    // One message for each refusal: the null target, the null member function and the empty
    // callback.
    EXPECT_EQ(log().count("ignored"), 3);
    centre().removeObserver(&a, "never added");  // no effect, no crash
    centre().post("N");
}

// --- changes made from inside a post -------------------------------------------------

// Three listeners a, b, c observe "N" in that order; each case gives them
// actions and names the journal of one post followed by a second post.
struct Scene {
    Journal& journal;
    // These pointers own nothing; the test holds the references. Actions capture the Scene by
    // reference, so it has to live until the second post has finished.
    Listener* a;
    Listener* b;
    Listener* c;
    Listener* late;  // not registered at the start
};

struct PostCase {
    const char* name;
    // Runs once, after a, b and c are registered and before the first post. Actions it installs
    // stay in place for both posts unless they clear themselves.
    std::function<void(Scene&)> arrange;
    // The entries of both posts, with "--" between them.
    Journal expected;
};
// GoogleTest finds this by overload and prints the case name; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }

class NotificationDuringPostTest : public NotificationCenterTest, public ::testing::WithParamInterface<PostCase> {};

// Removals count at once, even for the running post, while additions wait for the next one. Hence
// a removed c is silent in the first post already, but a newly added late is heard only after
// "--".
TEST_P(NotificationDuringPostTest, PostSeesEachChangeAtTheRightTime) {
    // Each listener is owned by this test through one reference, which a case
    // may drop from inside a callback.
    Scene scene{journal, new Listener("a", journal), new Listener("b", journal), new Listener("c", journal),
                new Listener("late", journal)};
    // The releases come after the journal is compared, so the "gone" entries they write are not
    // part of any expected list.
    std::vector<Listener*> owned = {scene.a, scene.b, scene.c, scene.late};
    for (Listener* l : {scene.a, scene.b, scene.c}) listen(l, "N");
    GetParam().arrange(scene);

    centre().post("N");
    journal.push_back("--");
    centre().post("N");
    EXPECT_EQ(journal, GetParam().expected);

    // Whatever a case did not release is released here.
    for (Listener* l : owned)
        if (l) l->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationDuringPostTest,
    ::testing::Values(
        PostCase{"Undisturbed",
                 [](Scene&) {},
                 {"a heard", "a returned", "b heard", "b returned", "c heard", "c returned", "--", "a heard",
                  "a returned", "b heard", "b returned", "c heard", "c returned"}},
        PostCase{"RemovesALaterObserver",
                 [](Scene& s) { s.a->onHeard = [&s](Ref*) { centre().removeObserver(s.c, "N"); }; },
                 {"a heard", "a returned", "b heard", "b returned", "--", "a heard", "a returned", "b heard",
                  "b returned"}},
        PostCase{"RemovesItself",
                 [](Scene& s) { s.b->onHeard = [&s](Ref*) { centre().removeObserver(s.b, "N"); }; },
                 {"a heard", "a returned", "b heard", "b returned", "c heard", "c returned", "--", "a heard",
                  "a returned", "c heard", "c returned"}},
        PostCase{"RemovesAnEarlierObserver",
                 [](Scene& s) { s.c->onHeard = [&s](Ref*) { centre().removeAllObservers(s.a); }; },
                 {"a heard", "a returned", "b heard", "b returned", "c heard", "c returned", "--", "b heard",
                  "b returned", "c heard", "c returned"}},
        PostCase{"AddsAnObserver",
                 [](Scene& s) {
                     // Runs in both posts. The second time late is already registered, so the call
                     // changes nothing and late is heard once, not twice.
                     s.a->onHeard = [&s](Ref*) { listen(s.late, "N"); };
                 },
                 {"a heard", "a returned", "b heard", "b returned", "c heard", "c returned", "--", "a heard",
                  "a returned", "b heard", "b returned", "c heard", "c returned", "late heard", "late returned"}},
        PostCase{"RemovesAndReaddsAnEarlierObserver",
                 [](Scene& s) {
                     s.b->onHeard = [&s](Ref*) {
                         centre().removeObserver(s.a, "N");
                         listen(s.a, "N");  // now last in line, from the next post on
                         // Without this the second post would move a again: removed before its
                         // turn and added back too late, a would not be heard in it.
                         s.b->onHeard = nullptr;
                     };
                 },
                 {"a heard", "a returned", "b heard", "b returned", "c heard", "c returned", "--", "b heard",
                  "b returned", "c heard", "c returned", "a heard", "a returned"}},
        PostCase{"PostsAnotherNameFromInside",
                 [](Scene& s) {
                     listen(s.late, "inner");
                     s.a->onHeard = [](Ref*) { centre().post("inner"); };
                 },
                 {"a heard", "late heard", "late returned", "a returned", "b heard", "b returned", "c heard",
                  "c returned", "--", "a heard", "late heard", "late returned", "a returned", "b heard", "b returned",
                  "c heard", "c returned"}},
        PostCase{"PostsTheSameNameFromInsideOnce",
                 [](Scene& s) {
                     s.b->onHeard = [&s](Ref*) {
                         s.b->onHeard = nullptr;  // only the first time, or it would never end
                         // The inner post goes through a, b and c before b's outer call returns,
                         // and then the outer post goes on with c. So c is heard twice before
                         // "--".
                         centre().post("N");
                     };
                 },
                 {"a heard", "a returned", "b heard", "a heard", "a returned", "b heard", "b returned", "c heard",
                  "c returned", "b returned", "c heard", "c returned", "--", "a heard", "a returned", "b heard",
                  "b returned", "c heard", "c returned"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- keeping targets and objects alive ----------------------------------------------

TEST_F(NotificationCenterTest, ObserverThatDropsItsLastReferenceLivesUntilItsCallReturns) {
    auto* a = new Listener("a", journal);
    auto* b = new Listener("b", journal);
    listen(a, "N");
    listen(b, "N");
    // The centre has to hold a reference for the length of the call. Otherwise the destructor
    // would run inside release() and "a gone" would come before "a returned".
    a->onHeard = [a](Ref*) { a->release(); };  // the only reference
    centre().post("N");
    EXPECT_EQ(journal, (Journal{"a heard", "a returned", "a gone", "b heard", "b returned"}));
    EXPECT_FALSE(centre().hasObserver(a, "N"));
    b->release();
}

TEST_F(NotificationCenterTest, ObserverDestroyedByAnEarlierOneIsNotCalled) {
    auto* a = new Listener("a", journal);
    auto* b = new Listener("b", journal);
    auto* c = new Listener("c", journal);
    listen(a, "N");
    listen(b, "N");
    listen(c, "N");
    // A waiting observer, unlike the running one, is not kept alive: "b gone" appears inside a's
    // call. The post must notice the removal, skip b and still reach c.
    a->onHeard = [b](Ref*) { b->release(); };  // b removes itself in its destructor
    centre().post("N");
    EXPECT_EQ(journal, (Journal{"a heard", "b gone", "a returned", "c heard", "c returned"}));
    a->release();
    c->release();
}

TEST_F(NotificationCenterTest, PostedObjectStaysAliveForEveryObserver) {
    struct Payload : Ref {
        int value = 42;
    };
    auto* payload = new Payload;
    Listener a("a", journal), b("b", journal);
    listen(&a, "N");
    listen(&b, "N");
    // The post needs its own reference until the last observer has been called, or b would read
    // the value from a destroyed object.
    a.onHeard = [payload](Ref*) { payload->release(); };  // the poster's only reference
    int seen = 0;
    b.onHeard = [&seen](Ref* object) { seen = static_cast<Payload*>(object)->value; };
    centre().post("N", payload);
    EXPECT_EQ(seen, 42);
}

TEST_F(NotificationCenterTest, ObserversAreNotRetained) {
    auto* a = new Listener("a", journal);
    listen(a, "N");
    // Still the one reference from new, so the release below destroys the listener at once.
    EXPECT_EQ(a->retainCount(), 1u);
    a->release();  // its destructor unregisters it
    EXPECT_EQ(centre().observerCount(), 0u);
    centre().post("N");
    EXPECT_EQ(journal, (Journal{"a gone"}));
}

}  // namespace
