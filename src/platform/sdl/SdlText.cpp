// Texts: fonts by weight and size, each text laid out once into a picture kept while
// it is drawn, placed by its alignment.
#include "platform/sdl/SdlRenderImpl.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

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

TTF_Font* RenderSystem::Impl::CjkFont(int face, int px) {
    auto key = std::make_pair(face, px);
    if (auto it = cjkFonts.find(key); it != cjkFonts.end()) return it->second;
    // Cut at build time to the characters of the catalogs (assets/CMakeLists.txt).
    auto file = Resources::Find(face == 0 ? "Fonts/NotoSansCJKjp-Regular" : "Fonts/NotoSansCJKsc-Regular", {".otf"});
    TTF_Font* font = file ? TTF_OpenFont(file->c_str(), px) : nullptr;
    return cjkFonts[key] = font;
}

namespace {
// The code points of a UTF-8 text; a broken sequence reads as U+FFFD.
std::vector<Uint32> CodePoints(const std::string& text) {
    std::vector<Uint32> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > text.size()) {
            out.push_back(0xFFFD), ++i;
            continue;
        }
        Uint32 cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// The first glyph the font lacks (a line break and other controls are no glyphs), or 0.
Uint32 Missing(TTF_Font* font, const std::vector<Uint32>& cps) {
    for (Uint32 cp : cps)
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, cp)) return cp;
    return 0;
}

// Once a text per process, whichever renderer drew it.
bool FirstTimeLacking(const std::string& text) {
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    return said.insert(text).second;
}

std::string CodeName(Uint32 cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}
} // namespace

TTF_Font* RenderSystem::Impl::FontFor(const std::string& text, bool bold, int px) {
    TTF_Font* latin = Font(bold, px);
    if (!latin) return nullptr;
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return latin;
    std::vector<Uint32> cps = CodePoints(text);
    Uint32 missing = Missing(latin, cps);
    if (!missing) return latin;
    // Japanese glyphs for Japanese, Chinese ones otherwise (a language's own name among them).
    int first = Lang::Current() == "ja" ? 0 : 1;
    for (int face : {first, 1 - first})
        if (TTF_Font* cjk = CjkFont(face, px)) {
            Uint32 lacking = Missing(cjk, cps);
            if (!lacking) {
                if (bold) TTF_SetFontStyle(cjk, TTF_STYLE_BOLD); // the cut keeps one weight
                else TTF_SetFontStyle(cjk, TTF_STYLE_NORMAL);
                return cjk;
            }
        }
    if (FirstTimeLacking(text))
        Log::Warning("glyph " + CodeName(missing) + " is in none of the game's fonts, in the text \"" + text + "\"");
    return latin;
}

SDL_Surface* RenderSystem::Impl::RenderText(TTF_Font* font, const std::string& text, int wrap, TextAlign align,
                                            Color colour) {
    int col = int(align) % 3;
    TTF_SetFontWrappedAlign(font, col == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : col == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // Glyphs in their colour (alpha stays a tint): untinted copies take the fast path.
    SDL_Color ink{Byte(colour.r), Byte(colour.g), Byte(colour.b), 255};
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, Uint32(wrap));
}

SDL_Surface* RenderSystem::Impl::TextSurface(const std::string& text, int px, int wrap, int height, bool bold,
                                             TextAlign align, Color colour) {
    // A text too long for its box (a longer language) gets smaller, down to 60 % of its
    // size, until it fits: on one line in a box of one line, else with each word on a line
    // and the lines within the height. At the smallest size it wraps; a word wider than
    // the box even then gets smaller still (to a third) rather than broken.
    const int smallest = std::max(1, px * 3 / 5), tiniest = std::max(1, px / 3);
    bool paragraph = false;
    int w = 0, h = 0;
    auto wordsFit = [&](TTF_Font* font) {
        // A text without spaces (Japanese, Chinese) may break anywhere.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find_first_of(" \n", start);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(start, end - start);
            bool wide = std::any_of(word.begin(), word.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
            if (!word.empty() && !wide && TTF_SizeUTF8(font, word.c_str(), &w, &h) == 0 && w > wrap) return false;
            start = end + 1;
        }
        return true;
    };
    for (int size = px;; size = std::max(size > smallest ? smallest : tiniest, size * 9 / 10)) {
        TTF_Font* font = FontFor(text, bold, size);
        if (!font) return nullptr;
        if (wrap <= 0) return RenderText(font, text, wrap, align, colour);
        if (size <= smallest) {
            if (size > tiniest && !wordsFit(font)) continue;
            return RenderText(font, text, wrap, align, colour);
        }
        if (size == px && TTF_SizeUTF8(font, "Ag", &w, &h) == 0) paragraph = height >= 2 * h;
        bool fits = paragraph ? wordsFit(font)
                              : text.find('\n') != std::string::npos ||
                                    (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w <= wrap);
        if (!fits) continue;
        SDL_Surface* s = RenderText(font, text, wrap, align, colour);
        // A line's box is a little taller than its letters: a tenth over the height still fits.
        if (!s || height <= 0 || s->h <= height + height / 10) return s;
        SDL_FreeSurface(s);
    }
}

int RenderSystem::Impl::TextPx(int fontSize, const DrawItem& it) {
    return std::clamp(int(std::lround(float(fontSize) * it.scale)), 1, 512);
}

// Wrapped at the unscaled width: a scaling panel keeps its texts' lines.
int RenderSystem::Impl::TextWrap(const DrawItem& it) {
    return std::max(0, int(std::lround(it.dst.w / it.k.x)));
}

int RenderSystem::Impl::TextHeight(const DrawItem& it) {
    return std::max(0, int(std::lround(it.dst.h / std::max(it.k.y, 1e-3f))));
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
        if (SDL_Surface* s = TextSurface(cache.text, px, wrap, TextHeight(it), t->bold, t->alignment, it.color)) {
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
                TextSurface(t.text, TextPx(t.fontSize, it), TextWrap(it), TextHeight(it), t.bold, t.alignment,
                            it.color)) {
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
