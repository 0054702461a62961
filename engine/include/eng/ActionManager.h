#pragma once
// Runs actions on nodes. The manager retains every running action and its
// target.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Start values are captured here; the first step comes in the next tick.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);  // the first running action with that tag
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Step every running action by dt.
    void update(float dt);

    // The director stamps every frame before input dispatch. Anything added
    // while the stamp is N is first stepped in the update of frame N + 1.
    void setFrameStamp(uint64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
