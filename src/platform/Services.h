#pragma once
// The services the game calls on the device (ads, purchases, sharing, ...).
//
// Each kind is one interface header here (`Ads.h`) deriving from ServiceBase, a
// desktop implementation in desktop/ that a player uses in the window, a scripted
// one in scripted/ that tests and headless runs drive, and one registration line
// in app/ServiceList.cpp. The app installs one set before the scene loads: headless
// runs get the scripted set, the window the desktop one.
//
// Notices from a service (an ad was loaded, a video rewarded) never reach the game
// inside the call that caused them nor on another thread: they are queued and
// delivered on the main thread between frames, before the next frame's input.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ServiceBase {
  public:
    virtual ~ServiceBase() = default;
    // Once a frame, between frames, with the frame's game time (desktop timers).
    virtual void Tick(double dt) { (void)dt; }
    // Game seconds until Tick has something to do (a load that ends); large when nothing.
    virtual double NextTickIn() const { return 1e9; }
};

namespace Services {
enum class Mode { Desktop, Scripted };

// Builds every registered service for `mode`, dropping the previous set and any
// notice it had queued. `settings` are the "--service NAME.KEY=VALUE" values.
void Install(Mode mode, std::map<std::string, std::string> settings = {});
bool Installed();
Mode InstalledMode();
// A setting given on the command line, or `fallback`.
std::string Setting(const std::string& key, const std::string& fallback);
double SettingNumber(const std::string& key, double fallback);

// Queues work for the main thread; safe from any thread.
void Post(std::function<void()> notice);
// Engine, between frames: ticks the services, then runs the queued notices
// (notices queued while they run wait for the next frame).
void BetweenFrames(double dt);
// Game seconds until a service's timer ends or a queued notice waits (0); large when none.
double NextTickIn();

// Internal: one per registration line.
class Entry {
  public:
    explicit Entry(const char* name);
    virtual ~Entry() = default;
    virtual std::unique_ptr<ServiceBase> Make(Mode mode) const = 0;
    ServiceBase& Get();
    const char* name;
    std::unique_ptr<ServiceBase> instance;
};

template <class Interface, class Desktop, class Scripted> class Registration : public Entry {
  public:
    using Entry::Entry;
    std::unique_ptr<ServiceBase> Make(Mode mode) const override {
        if (mode == Mode::Desktop) return std::make_unique<Desktop>();
        return std::make_unique<Scripted>();
    }
    Interface& Service() { return static_cast<Interface&>(Get()); }
};
} // namespace Services

// `Services::Accessor()` returns the installed `Interface` (the scripted one when
// nothing was installed, as in unit tests that run without the app).
#define TWINKISS_SERVICE(Interface, Accessor, Desktop, Scripted)                                             \
    namespace {                                                                                              \
    Services::Registration<Interface, Desktop, Scripted> Accessor##Registration{#Accessor};                  \
    }                                                                                                        \
    Interface& Services::Accessor() { return Accessor##Registration.Service(); }

// A scripted service: counts the game's calls by operation and keeps the last
// argument of each, and takes commands from the automation driver
// ("service NAME WORDS...", "expect service NAME OPERATION COUNT [TEXT]").
class ScriptedService {
  public:
    explicit ScriptedService(std::string name) : name(std::move(name)) {}
    virtual ~ScriptedService() = default;
    const std::string& Name() const { return name; }
    // Runs a driver command (the words after the service name); the reason when
    // the command is not understood, empty when it ran.
    virtual std::string Command(const std::vector<std::string>& words) = 0;
    virtual std::string Usage() const = 0;

    int Calls(const std::string& operation) const;
    // The argument of the last call of `operation` ("" when it had none or never ran).
    std::string LastArgument(const std::string& operation) const;

  protected:
    void Record(const std::string& operation, std::string argument = "");

  private:
    std::string name;
    struct Count {
        int calls = 0;
        std::string last;
    };
    std::map<std::string, Count> counts;
};

namespace Services {
// The installed scripted service of that name, or none (desktop set, unknown name).
ScriptedService* FindScripted(const std::string& name);
std::vector<std::string> ScriptedNames();
} // namespace Services

// Ends a subscription when it goes (a controller holds one per event it listens to).
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end(std::move(end)) {}
    Subscription(Subscription&& o) noexcept : end(std::move(o.end)) { o.end = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            end = std::move(o.end);
            o.end = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }
    void Reset() {
        if (end) end();
        end = nullptr;
    }
    explicit operator bool() const { return bool(end); }

  private:
    std::function<void()> end;
};

// An event of a service. Post queues it for every handler subscribed when it is
// delivered (between frames, main thread); a handler that is gone by then gets nothing.
template <class... Args> class ServiceEvent {
  public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        int id = state->next++;
        state->handlers[id] = std::move(handler);
        std::weak_ptr<State> weak = state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->handlers.erase(id);
        });
    }
    void Post(Args... args) {
        std::weak_ptr<State> weak = state;
        Services::Post([weak, args...] {
            auto s = weak.lock();
            if (!s) return;
            std::vector<int> ids;
            for (auto& [id, h] : s->handlers)
                ids.push_back(id);
            for (int id : ids) {
                auto it = s->handlers.find(id); // a handler may end another's subscription
                if (it == s->handlers.end()) continue;
                Handler h = it->second;
                h(args...);
            }
        });
    }
    size_t Subscribers() const { return state->handlers.size(); }

  private:
    struct State {
        int next = 1;
        std::map<int, Handler> handlers;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};
