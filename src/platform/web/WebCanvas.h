#pragma once
// The page's canvas on the browser's software path: the composed frame is
// copied by the page into the canvas's drawing buffer, which holds the device's
// pixels, changed parts only.
#include "platform/Render.h"

class WebCanvas : public FrameOutput {
  public:
    void Size(int& w, int& h) override;
    void Present(const void* argb, int w, int h, const std::vector<Part>& parts, Part box, bool whole,
                 uint32_t rgb) override;
    static WebCanvas& Instance();
};
