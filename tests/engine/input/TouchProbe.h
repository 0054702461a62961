#pragma once
// Recording touch handlers for the input tests. Every call is written to a
// shared journal as "<name> <phase> <touch ids>", e.g. "menu began 0" or
// "canvas moved 0,1" for a standard handler's set.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Touch.h"

namespace inputtest {

using Journal = std::vector<std::string>;

inline std::string ids(const eng::TouchSet& set) {
    std::string out;
    for (eng::Touch* t : set) out += (out.empty() ? "" : ",") + std::to_string(t->getID());
    return out;
}

// Entries of `journal` that start with `prefix` (a handler name or "name phase").
inline Journal only(const Journal& journal, const std::string& prefix) {
    Journal out;
    for (const auto& line : journal)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// A plain delegate (a Ref, not a node) for testing the dispatcher alone.
class Probe : public eng::Ref, public eng::TouchDelegate {
public:
    Probe(std::string name, Journal& journal, bool claims = true)
        : name(std::move(name)), journal(journal), claims(claims) {}

    bool onTouchBegan(eng::Touch* t) override {
        log("began", std::to_string(t->getID()));
        if (onBegan) onBegan(t);
        return claims;
    }
    void onTouchMoved(eng::Touch* t) override {
        log("moved", std::to_string(t->getID()));
        if (onOther) onOther(t);
    }
    void onTouchEnded(eng::Touch* t) override {
        log("ended", std::to_string(t->getID()));
        if (onOther) onOther(t);
    }
    void onTouchCancelled(eng::Touch* t) override { log("cancelled", std::to_string(t->getID())); }
    void onTouchesBegan(const eng::TouchSet& s) override {
        log("began", ids(s));
        if (onSet) onSet(s);
    }
    void onTouchesMoved(const eng::TouchSet& s) override {
        log("moved", ids(s));
        if (onSet) onSet(s);
    }
    void onTouchesEnded(const eng::TouchSet& s) override { log("ended", ids(s)); }
    void onTouchesCancelled(const eng::TouchSet& s) override { log("cancelled", ids(s)); }

    void log(const char* phase, const std::string& what) { journal.push_back(name + " " + phase + " " + what); }

    std::string name;
    Journal& journal;
    bool claims;
    std::function<void(eng::Touch*)> onBegan;  // runs inside onTouchBegan
    std::function<void(eng::Touch*)> onOther;  // runs inside moved and ended
    std::function<void(const eng::TouchSet&)> onSet;
};

// A layer that records its touches the same way. Targeted layers claim when
// `claims` is set and, like a game's modal layer, only while they and their
// ancestors are visible.
class ProbeLayer : public eng::Layer {
public:
    static ProbeLayer* create(const std::string& name, Journal& journal) {
        auto* layer = new ProbeLayer(name, journal);
        layer->init();
        layer->autorelease();
        return layer;
    }
    ProbeLayer(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}

    bool onTouchBegan(eng::Touch* t) override {
        journal.push_back(name + " began " + std::to_string(t->getID()));
        return claims && isVisibleInTree();
    }
    void onTouchMoved(eng::Touch* t) override { journal.push_back(name + " moved " + std::to_string(t->getID())); }
    void onTouchEnded(eng::Touch* t) override { journal.push_back(name + " ended " + std::to_string(t->getID())); }
    void onTouchCancelled(eng::Touch* t) override {
        journal.push_back(name + " cancelled " + std::to_string(t->getID()));
    }
    void onTouchesBegan(const eng::TouchSet& s) override { journal.push_back(name + " began " + ids(s)); }
    void onTouchesMoved(const eng::TouchSet& s) override { journal.push_back(name + " moved " + ids(s)); }
    void onTouchesEnded(const eng::TouchSet& s) override { journal.push_back(name + " ended " + ids(s)); }
    void onTouchesCancelled(const eng::TouchSet& s) override { journal.push_back(name + " cancelled " + ids(s)); }
    void keyBackClicked() override { journal.push_back(name + " back"); }
    void keyMenuClicked() override { journal.push_back(name + " menu"); }
    void didAccelerate(const eng::Acceleration& a) override {
        char x[32];
        std::snprintf(x, sizeof x, "%g", a.x);
        journal.push_back(name + " accel " + x);
        lastSample = a;
    }

    std::string name;
    Journal& journal;
    bool claims = true;
    eng::Acceleration lastSample;
};

}  // namespace inputtest
