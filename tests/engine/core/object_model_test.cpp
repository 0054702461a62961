/*
 * Checks object lifetime: the autorelease pool, reference counts across threads, failed
 * initialisation, RefPtr, and a callback that tears down its own branch of the tree. Most tests
 * count living or destroyed objects in static members, and call stepFrame to let the frame's pool
 * drop its references. The static counts carry over between tests, so each test sets its count to
 * zero before making objects.
 */
#include <atomic>
#include <thread>

#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

// The count is a plain int, so objects must be made and destroyed on one thread; the workers below
// only retain and release.
struct Tracked : Ref {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init() { return true; }
};

class ObjectModelTest : public testsupport::EngineTest {};

TEST_F(ObjectModelTest, PoolFreesUnownedObjectAtEndOfFrame) {
    Tracked::alive = 0;
    Tracked* kept = createAutoreleased<Tracked>();
    // The count is now 2, one for the pool and one for the test. The drain takes one, which leaves
    // the 1 expected below.
    kept->retain();
    createAutoreleased<Tracked>();
    EXPECT_EQ(Tracked::alive, 2);
    director->stepFrame();
    EXPECT_EQ(Tracked::alive, 1) << "the unowned object goes with the frame's pool";
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
    EXPECT_EQ(Tracked::alive, 0);
}

// The pool belongs to the frame loop; a worker that autoreleases would race
// with the drain. Debug builds stop at once.
TEST_F(ObjectModelTest, AutoreleaseOffTheFrameLoopIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is an assertion";
#else
    // This style runs the dying statement in a freshly started process, which suits a statement
    // that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            AutoreleasePool::instance();  // the frame loop owns the pool
            std::thread worker([] { createAutoreleased<Tracked>(); });
            worker.join();
        },
        "autorelease off the frame loop");
#endif
}

// Arguments are passed on to init, and a false result gives the caller null instead of a
// half-built object: 0 > 0 fails, 1 > 0 succeeds.
TEST_F(ObjectModelTest, FailedInitAnswersNull) {
    struct Failing : Ref {
        bool init(int x) { return x > 0; }
    };
    EXPECT_EQ(createAutoreleased<Failing>(0), nullptr);
    EXPECT_NE(createAutoreleased<Failing>(1), nullptr);
}

TEST_F(ObjectModelTest, ConcurrentRetainReleaseKeepsCount) {
    Tracked::alive = 0;
    auto* object = new Tracked();
    std::atomic<bool> go{false};
    auto worker = [&] {
        // Both workers spin here until the flag is set, so that the three loops overlap instead of
        // running one after another.
        while (!go) {
        }
        for (int i = 0; i < 100000; ++i) {
            // The reference from new is held throughout, so no release reaches zero. A lost update
            // in any of the 300000 pairs would show as a final count other than 1.
            object->retain();
            object->release();
        }
    };
    std::thread a(worker), b(worker);
    go = true;
    for (int i = 0; i < 100000; ++i) {
        object->retain();
        object->release();
    }
    a.join();
    b.join();
    EXPECT_EQ(object->retainCount(), 1u);
    object->release();
    EXPECT_EQ(Tracked::alive, 0);
}

// A timer callback that removes its own node's parent, dropping the last
// outside reference, must finish with the node still alive.
struct SelfRemover : Node {
    // Static, because the results are read after the node itself is gone.
    static inline bool finished = false;
    static inline int destroyed = 0;
    ~SelfRemover() override { ++destroyed; }
    void fire(float) {
        Node* parent = getParent();
        parent->removeFromParent();  // the scene held the parent's only reference
        setTag(42);                  // this node is still valid here
        finished = true;
    }
};

TEST_F(ObjectModelTest, CallbackMayRemoveItsOwnAncestor) {
    Scene* scene = runEmptyScene();
    Node* parent = Node::create();
    auto* child = new SelfRemover();
    child->autorelease();
    parent->addChild(child);
    scene->addChild(parent);
    SelfRemover::destroyed = 0;
    // With a delay of 0 the callback fires in the next frame.
    child->scheduleOnce(ENG_SCHEDULE(SelfRemover::fire), 0);
    director->stepFrame();
    EXPECT_TRUE(SelfRemover::finished);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The second frame gives any reference still held from the first time to go; the node must
    // then have been destroyed exactly once.
    director->stepFrame();
    EXPECT_EQ(SelfRemover::destroyed, 1);
}

TEST_F(ObjectModelTest, RefPtrHoldsAndReleases) {
    Tracked::alive = 0;
    {
        RefPtr<Tracked> p(createAutoreleased<Tracked>());
        director->stepFrame();
        EXPECT_EQ(Tracked::alive, 1);
        // The copy takes its own reference, so resetting p leaves the object alive until q goes
        // out of scope.
        RefPtr<Tracked> q = p;
        p.reset();
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
