// `encode FILE LEVEL [--best N]` prints a level's code; `decode CODE [--tag NAME]`
// prints a code's level as a level file entry. Neither builds the level: decode
// shows any well-formed code, and the game judges whether it can be played.
#include "LevelTools.h"

#include "levels/LevelCode.h"
#include "levels/LevelInfo.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Resources.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>

namespace leveltool {

int EncodeMain(const std::vector<std::string>& args) {
    std::string file;
    int level = 0, best = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--best" && i + 1 < args.size()) {
            // A best of -1 stands for an option not given, so an explicit `--best 0` stays 0 and
            // does not fall back to the par below.
            if (!XMLFileCtrl::ParseInteger(args[++i], best) || best < 0 || best > LevelCode::MAX_SCORE) {
                std::fprintf(stderr, "encode: --best needs a score from 0 to 1000, not \"%s\"\n", args[i].c_str());
                return 2;
            }
        } else if (file.empty()) {
            file = args[i];
        } else if (level == 0) {
            // Numbers below 1 are refused, which leaves 0 free to mean that no level has been
            // given yet, both in the test above and in the usage check after the loop.
            if (!XMLFileCtrl::ParseInteger(args[i], level) || level < 1) {
                std::fprintf(stderr, "encode: LEVEL is a level number, not \"%s\"\n", args[i].c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "encode: unexpected argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() || level == 0) {
        std::fprintf(stderr, "usage: leveltool encode FILE LEVEL [--best N]\n");
        return 2;
    }
    pugi::xml_document doc;
    if (pugi::xml_parse_result r = doc.load_file(file.c_str()); !r) {
        std::fprintf(stderr, "encode: %s: %s\n", file.c_str(), r.description());
        return 2;
    }
    const std::string tag = "level" + std::to_string(level);
    // pugixml answers a lookup on a missing node with another empty node, so a file without
    // LevelData ends in the same message as one without the level.
    pugi::xml_node node = doc.child("LevelData").child(tag.c_str());
    if (!node) {
        std::fprintf(stderr, "encode: %s has no %s\n", file.c_str(), tag.c_str());
        return 2;
    }
    LevelCode::Level coded;
    std::string error;
    if (!LevelCode::FromXml(node, coded, error)) {
        std::fprintf(stderr, "encode: %s: %s\n", tag.c_str(), error.c_str());
        return 2;
    }
    if (best < 0) {
        // A shipped level's best is its par, when the level file has a side file.
        Resources::SetLevelFile(file);
        best = std::max(0, LevelInfo::Get(level).par);
    }
    // The best is set after FromXml has filled the level and before Encode packs it, since the
    // code carries it.
    coded.authorBest = best;
    std::string code = LevelCode::Encode(coded, error);
    // An empty code is the sign of failure, with the reason in `error`. Messages go to stderr and
    // only the finished code to stdout, so the output can be piped on.
    if (code.empty()) {
        std::fprintf(stderr, "encode: %s: %s\n", tag.c_str(), error.c_str());
        return 2;
    }
    std::printf("%s\n", code.c_str());
    return 0;
}

int DecodeMain(const std::vector<std::string>& args) {
    std::string code, tag = "level";
    // Kept apart from the text itself: an empty string given as CODE still counts as given and
    // goes to Decode for its verdict, where testing `code.empty()` would print the usage line.
    bool haveCode = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--tag" && i + 1 < args.size()) {
            tag = args[++i];
            // The tag is tried out as an empty element, "<level/>" for the default name. One that
            // pugixml cannot parse ends the run here, before anything is decoded or printed.
            if (!pugi::xml_document().load_string(("<" + tag + "/>").c_str())) {
                std::fprintf(stderr, "decode: \"%s\" is not an element name\n", tag.c_str());
                return 2;
            }
        } else if (!haveCode) {
            code = args[i];
            haveCode = true;
        } else {
            std::fprintf(stderr, "decode: unexpected argument\n");
            return 2;
        }
    }
    if (!haveCode) {
        std::fprintf(stderr, "usage: leveltool decode CODE [--tag NAME]\n");
        return 2;
    }
    LevelCode::Level level;
    std::string error;
    if (!LevelCode::Decode(code, level, error)) {
        std::fprintf(stderr, "decode: %s\n", error.c_str());
        return 2;
    }
    // Written with fputs because the XML is data: a percent sign in it would be read as a format
    // by printf.
    std::fputs(LevelCode::ToXml(level, tag).c_str(), stdout);
    return 0;
}

} // namespace leveltool
