/*
 * Puts a composed frame on the page's canvas with the 2D context. Size reads the canvas's size
 * from the page; Present hands pointers into the C heap to a script that recolours the changed
 * rectangles and draws them. When the box has the frame's own size the rectangles go straight to
 * the canvas, otherwise they go through a second canvas that is scaled into the box. The context,
 * image and second canvas are kept in Module.twinkissCanvas between frames.
 */
#include "platform/web/WebCanvas.h"

#include <emscripten.h>

EM_JS(int, twinkiss_canvas_width, (), { return Module.canvas.width; });
EM_JS(int, twinkiss_canvas_height, (), { return Module.canvas.height; });

// Rectangles are four ints each. The frame's bytes are B, G, R, A; the canvas
// takes R, G, B, A, always opaque.
EM_JS(void, twinkiss_canvas_present,
      (const uint32_t* px, int w, int h, const int* rects, int count, int bx, int by, int bw, int bh,
       int whole, int rgb),
      {
          const canvas = Module.canvas;
          let c = Module.twinkissCanvas;
          if (!c || c.w != w || c.h != h || c.canvas != canvas) {
              // A new frame size or another canvas element replaces the whole record, so the
              // second canvas is made anew too.
              const ctx = canvas.getContext("2d", {alpha : false});
              if (!ctx) return;
              c = Module.twinkissCanvas =
                  {w : w, h : h, canvas : canvas, ctx : ctx, image : new ImageData(w, h)};
              c.pixels = new Uint32Array(c.image.data.buffer);
          }
          const direct = bw == w && bh == h;
          if (!direct && !c.frame) {
              // putImageData cannot scale, drawImage can; hence this canvas of the frame's size,
              // which also keeps the parts that did not change.
              c.frame = document.createElement("canvas");
              c.frame.width = w, c.frame.height = h;
              c.frameCtx = c.frame.getContext("2d", {alpha : false});
          }
          const src = HEAPU32, dst = c.pixels, base = px >> 2;
          const target = direct ? c.ctx : c.frameCtx;
          for (let i = 0; i < count; i++) {
              const x = HEAP32[(rects >> 2) + 4 * i], y = HEAP32[(rects >> 2) + 4 * i + 1];
              const rw = HEAP32[(rects >> 2) + 4 * i + 2], rh = HEAP32[(rects >> 2) + 4 * i + 3];
              for (let row = y; row < y + rh; row++) {
                  let at = row * w + x;
                  const end = at + rw;
                  for (; at < end; at++) {
                      const v = src[base + at];
                      // Red and blue swap places and alpha is forced to full: 0x00112233 becomes
                      // 0xff332211.
                      dst[at] = 0xff000000 | (v & 0x0000ff00) | ((v & 0xff) << 16) | ((v >>> 16) & 0xff);
                  }
              }
              target.putImageData(c.image, direct ? bx : 0, direct ? by : 0, x, y, rw, rh);
          }
          if (whole) {
              // The extra high digit keeps leading zeros: 0x00ff80 turns into "100ff80", and slice
              // leaves "00ff80".
              c.ctx.fillStyle = "#" + (rgb | 0x1000000).toString(16).slice(1);
              if (direct) {
                  // Only the bars: the box has just been drawn.
                  c.ctx.fillRect(0, 0, canvas.width, by);
                  // With a canvas 700 high and a box 600 high at 50, this bar is 700 - 50 - 600 =
                  // 50 high.
                  c.ctx.fillRect(0, by + bh, canvas.width, canvas.height - by - bh);
                  c.ctx.fillRect(0, by, bx, bh);
                  c.ctx.fillRect(bx + bw, by, canvas.width - bx - bw, bh);
              } else {
                  c.ctx.fillRect(0, 0, canvas.width, canvas.height);
              }
          }
          if (!direct && count > 0) {
              c.ctx.imageSmoothingEnabled = true;
              c.ctx.drawImage(c.frame, bx, by, bw, bh);
          }
      });

void WebCanvas::Size(int& w, int& h) {
    w = twinkiss_canvas_width();
    h = twinkiss_canvas_height();
}

void WebCanvas::Present(const void* argb, int w, int h, const std::vector<Part>& parts, Part box, bool whole,
                        uint32_t rgb) {
    static_assert(sizeof(Part) == 4 * sizeof(int), "rectangles travel as four ints");
    // The script reads both pointers before it returns and keeps neither.
    twinkiss_canvas_present(static_cast<const uint32_t*>(argb), w, h,
                            reinterpret_cast<const int*>(parts.data()), int(parts.size()), box.x, box.y,
                            box.w, box.h, whole ? 1 : 0, int(rgb));
}

WebCanvas& WebCanvas::Instance() {
    static WebCanvas canvas;
    return canvas;
}
