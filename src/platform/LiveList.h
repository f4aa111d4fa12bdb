#pragma once
// Every live instance of a component type, in the order they were made: systems walk
// these instead of scanning the scene.
#include <vector>

template <class T> std::vector<T*>& LiveList() {
    // Never destroyed: a component that outlives static destruction still unregisters.
    static auto* live = new std::vector<T*>;
    return *live;
}
