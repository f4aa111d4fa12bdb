#pragma once
// An event the rules raise and the screens listen to ("signals up, calls down"):
// a listener is tied to an object of the scene and is dropped once that object
// is gone, or holds the number Connect gave it until it disconnects.
#include "platform/Scene.h"

#include <functional>
#include <utility>
#include <vector>

template <class... Args> class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    // Heard while `owner` lives.
    int Connect(GameObject* owner, Handler handler) { return Add(ObjectRef(owner), true, std::move(handler)); }
    // Heard until Disconnect.
    int Connect(Handler handler) { return Add(ObjectRef(), false, std::move(handler)); }
    void Disconnect(int id) {
        std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
    }

    void Emit(Args... args) {
        // A listener may connect or disconnect others while it runs: the list is copied.
        std::vector<Listener> now = listeners;
        for (auto& l : now)
            if (!l.owned || l.owner.Get()) l.handler(args...);
        std::erase_if(listeners, [](const Listener& l) { return l.owned && !l.owner.Get(); });
    }

  private:
    struct Listener {
        int id;
        ObjectRef owner;
        bool owned;
        Handler handler;
    };
    int Add(ObjectRef owner, bool owned, Handler handler) {
        listeners.push_back({nextId, owner, owned, std::move(handler)});
        return nextId++;
    }
    std::vector<Listener> listeners;
    int nextId = 1;
};
