#pragma once
// One process-wide object of T, made by T's constructor on the first call of
// instance() (the language makes that first construction happen exactly
// once, also when two threads race for it) and destroyed when the process
// exits. instance() never answers null.

template <class T>
class VXSingleton {
public:
    static T* instance() {
        static T object;
        return &object;
    }

    VXSingleton() = delete;
};
