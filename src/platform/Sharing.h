#pragma once
// Sharing a picture with a short text: the system share sheet (optionally limited
// to apps whose package name contains a filter) and Instagram. Nothing is
// reported back; a share that cannot be made is a warning line.
#include "platform/Services.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture to share: its file's bytes and name ("20260101120000" + 4 digits + ".png"),
// a still PNG unless `type` says otherwise (the moving replay is "image/webp").
struct SharePicture {
    std::vector<uint8_t> bytes;
    std::string name;
    int width = 0, height = 0;
    std::string type = "image/png";
};

class ShareService : public ServiceBase {
  public:
    virtual void ShareSheet(const std::string& title, const std::string& text, const SharePicture& picture,
                            const std::string& appFilter) = 0;
    virtual void ShareInstagram(const SharePicture& picture, const std::string& text) = 0;
};

namespace Services {
ShareService& Sharing();
}
