#pragma once
// The app's own comings and goings, as a service so that scripts can send them
// (the window sends them itself).
#include "platform/Services.h"

class AppEventsService : public ServiceBase {};

namespace Services {
AppEventsService& AppEvents();
}
