// Texts: fonts by weight and size, each text laid out once into a picture kept while
// it is drawn, placed by its alignment.
#include "platform/sdl/SdlRenderImpl.h"
#include "platform/Log.h"
#include "platform/Resources.h"

using namespace SdlFrame;

TTF_Font* RenderSystem::Impl::Font(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    if (!ttfInit) {
        ttfInit = TTF_WasInit() || TTF_Init() == 0;
        if (!*ttfInit) Log::Error(std::string("cannot start the font library: ") + TTF_GetError());
    }
    if (*ttfInit) {
        auto file = Resources::Find(bold ? "Fonts/DejaVuSans-Bold" : "Fonts/DejaVuSans", {".ttf"});
        bool synthBold = false;
        if (!file && bold) file = Resources::Find("Fonts/DejaVuSans", {".ttf"}), synthBold = true;
        if (file) font = TTF_OpenFont(file->c_str(), px);
        if (font && synthBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (!font && !fontMissingLogged) {
            Log::Error("font Fonts/DejaVuSans.ttf not found under the assets folders: texts are not drawn");
            fontMissingLogged = true;
        }
    }
    fonts[key] = font;
    return font;
}

SDL_Surface* RenderSystem::Impl::TextSurface(const std::string& text, int px, int wrap, bool bold,
                                             TextAlign align, Color colour) {
    TTF_Font* font = Font(bold, px);
    if (!font) return nullptr;
    int col = int(align) % 3;
    TTF_SetFontWrappedAlign(font, col == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : col == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // Glyphs in their colour (alpha stays a tint): untinted copies take the fast path.
    SDL_Color ink{Byte(colour.r), Byte(colour.g), Byte(colour.b), 255};
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, Uint32(wrap));
}

int RenderSystem::Impl::TextPx(int fontSize, const DrawItem& it) {
    return std::clamp(int(std::lround(float(fontSize) * it.scale)), 1, 512);
}

// Wrapped at the unscaled width: a scaling panel keeps its texts' lines.
int RenderSystem::Impl::TextWrap(const DrawItem& it) {
    return std::max(0, int(std::lround(it.dst.w / it.k.x)));
}

SDL_FRect RenderSystem::Impl::PlaceText(const DrawItem& it, TextAlign align, int w, int h) {
    int col = int(align) % 3, row = int(align) / 3;
    float sw = float(w) * it.k.x, sh = float(h) * it.k.y;
    return {it.dst.x + (it.dst.w - sw) * (col == 0   ? 0
                                          : col == 1 ? 0.5f
                                                     : 1),
            it.dst.y + (it.dst.h - sh) * (row == 0   ? 0
                                          : row == 1 ? 0.5f
                                                     : 1),
            sw, sh};
}

RenderSystem::Impl::TextCache* RenderSystem::Impl::UpdateText(const DrawItem& it, SDL_FRect& at) {
    const Text* t = it.text;
    int px = TextPx(t->fontSize, it);
    int wrap = TextWrap(it);
    uint32_t rgb = uint32_t(Byte(it.color.r)) << 16 | uint32_t(Byte(it.color.g)) << 8 | Byte(it.color.b);
    auto& cache = texts[t];
    if (cache.owner.Get() != t->gameObject || cache.text != t->GetText() || cache.px != px ||
        cache.wrap != wrap || cache.bold != t->bold || cache.align != t->alignment || cache.rgb != rgb ||
        (!cache.tex && !cache.pixels)) {
        FreeText(cache);
        cache.owner = t->gameObject;
        cache.text = t->GetText(), cache.px = px, cache.wrap = wrap, cache.bold = t->bold,
        cache.align = t->alignment;
        cache.rgb = rgb;
        if (SDL_Surface* s = TextSurface(cache.text, px, wrap, t->bold, t->alignment, it.color)) {
            cache.w = s->w, cache.h = s->h;
            // Headless frames are composed from the pixels alone: no texture copy.
            if (surface && s->format->format == SDL_PIXELFORMAT_ARGB8888)
                cache.pixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
            else
                cache.tex = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            if (cache.tex) SDL_SetTextureBlendMode(cache.tex, SDL_BLENDMODE_BLEND);
        }
    }
    cache.used = drawCount;
    if (!cache.tex && !cache.pixels) return nullptr;
    at = PlaceText(it, t->alignment, cache.w, cache.h);
    return &cache;
}

void RenderSystem::Impl::DrawText(const DrawItem& it) {
    SDL_FRect at{};
    TextCache* cache = UpdateText(it, at);
    if (!cache || !cache->tex) return;
    // Unscaled texts go on whole pixels, so their glyphs stay sharp.
    if (at.w == float(cache->w) && at.h == float(cache->h)) at.x = std::round(at.x), at.y = std::round(at.y);
    Copy(cache->tex, false, at, Color{1, 1, 1, it.color.a}, 0, SDL_FLIP_NONE);
}

void RenderSystem::Impl::PrepareText(const DrawItem& it) {
    SDL_FRect at{};
    SdlDraw::PixelsRef pixels;
    if (it.text) {
        TextCache* cache = UpdateText(it, at);
        if (cache) pixels = cache->pixels;
    } else if (developing && it.held >= 0 && size_t(it.held) < developing->texts.size()) {
        // A held frame's text: laid out as the live one was, drawn once.
        const HeldText& t = developing->texts[size_t(it.held)];
        if (SDL_Surface* s =
                TextSurface(t.text, TextPx(t.fontSize, it), TextWrap(it), t.bold, t.alignment, it.color)) {
            if (s->format->format == SDL_PIXELFORMAT_ARGB8888)
                pixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
            SDL_FreeSurface(s);
        }
        if (pixels) at = PlaceText(it, t.alignment, pixels->w, pixels->h);
    }
    if (!pixels) return;
    Prepared p;
    p.pixels = pixels;
    int w = std::max(1, int(std::lround(at.w))), h = std::max(1, int(std::lround(at.h)));
    if (w != pixels->w || h != pixels->h) p.pixels = GetVariant(pixels, w, h, 0, 0);
    if (!p.pixels) return;
    p.x = int(std::round(at.x)), p.y = int(std::round(at.y));
    p.tint = {255, 255, 255, Byte(it.color.a)};
    uint64_t gen = p.pixels->gen;
    AddPrepared(std::move(p), Kind::Text, gen);
}
