/*
 * Shares a picture by saving it in the player's pictures folder, copying the text to the clipboard
 * and showing a notice. Both share calls end in Save and differ only in the note they add to the
 * log. The folder is looked up afresh for each save, and a failed save returns before the
 * clipboard is touched.
 */
#include "platform/Log.h"
#include "platform/Lang.h"
#include "platform/Overlay.h"
#include "platform/Render.h"
#include "platform/desktop/DesktopServices.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
std::string Home() {
    // With HOME unset or empty, paths become relative to the working directory.
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs.
std::string FromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    // A file that cannot be opened yields no lines, so the result is the empty string and the
    // caller falls back.
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME=/home/user, the value "$HOME/Bilder" loses its quotes, then its first five
        // characters, and becomes /home/user/Bilder. A value that is still not absolute is passed
        // over and the search goes on.
        if (v.compare(0, 5, "$HOME") == 0) v = Home() + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return "";
}

// Only a plain file name stays: no folders, nothing hidden.
bool PlainName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name[0] == '.' || name.size() > 100) return false;
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}
} // namespace

std::string DesktopSharing::PicturesFolder() {
    std::string base;
    // The environment wins over user-dirs.dirs, and ~/Pictures comes last. A relative path in the
    // variable is ignored.
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') base = env;
    if (base.empty()) base = FromUserDirs();
    if (base.empty()) base = Home() + "/Pictures";
    return base + "/Twinkiss";
}

void DesktopSharing::Save(const SharePicture& picture, const std::string& text, const std::string& where) {
    namespace fs = std::filesystem;
    std::string name = PlainName(picture.name) ? picture.name : "Twinkiss.png";
    std::string folder = PicturesFolder();
    std::error_code ec;
    // With ec passed in, a failure is reported there instead of thrown, and a folder that already
    // exists is no error.
    fs::create_directories(folder, ec);
    std::string error;
    std::string path = folder + "/" + name;
    if (ec || !WriteFile(path, picture.bytes, &error)) {
        Log::Warning("Sharing: the picture could not be saved in " + folder + ": " +
                     (ec ? ec.message() : error));
        Overlay::ShowNotice(Fill(Tr("The picture could not be saved in {folder}"), "folder", folder));
        return;
    }
    // A refused clipboard does not undo the save; the notice just leaves the text out.
    bool copied = SDL_SetClipboardText(text.c_str()) == 0;
    if (!copied)
        Log::Warning(std::string("Sharing: the clipboard refused the share text: ") + SDL_GetError());
    Log::Info("Sharing" + where + ": picture saved as " + path);
    Overlay::ShowNotice(Fill(copied ? Tr("Picture saved to {path}; the share text is on the clipboard") : Tr("Picture saved to {path}"), "path", path));
}

void DesktopSharing::ShareSheet(const std::string&, const std::string& text, const SharePicture& picture,
                                const std::string& appFilter) {
    Save(picture, text, appFilter.empty() ? "" : " (for " + appFilter + ")");
}

void DesktopSharing::ShareInstagram(const SharePicture& picture, const std::string& text) {
    Save(picture, text, " (for Instagram)");
}
