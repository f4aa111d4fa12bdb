#pragma once
// Starts the ad service once per launch, before the first frame.
#include "core/Singleton.h"

#include <string>

class MyAppStart : public Singleton<MyAppStart> {
  public:
    TWINKISS_SINGLETON_NAME(MyAppStart)

    // From the build setting; "--service ads.app-key=KEY" overrides it.
    std::string appKey;
    static constexpr const char* USER_ID = "uniqueUserId";

    void Awake() override;
    void Start() override;
    // Eight hexadecimal digits.
    static bool ValidAppKey(const std::string& key);
};
