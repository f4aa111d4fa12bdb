// The harnesses never touch the real data folder.
#include "platform/Resources.h"

namespace Paths {
namespace {
std::string& Dir() {
    static std::string dir = "/nonexistent-twinkiss-fuzz";
    return dir;
}
} // namespace
void SetDataDir(const std::string& dir) { Dir() = dir; }
const std::string& DataDir() { return Dir(); }
} // namespace Paths
