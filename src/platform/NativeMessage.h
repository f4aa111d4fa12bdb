#pragma once
// A message shown over the game with a title, a text and one button to close it.
#include "platform/Services.h"

#include <string>

class NativeMessageService : public ServiceBase {
  public:
    virtual void Show(const std::string& title, const std::string& text) = 0;
};

namespace Services {
NativeMessageService& NativeMessage();
}
