#include "app/App.h"

#include <cstdio>

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (ParseCommandLine(argc, argv, options, error) != 0) {
        std::fprintf(stderr, "twinkiss: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options.showHelp || options.showVersion) {
        std::fputs(options.showHelp ? Help() : Version(), stdout);
        return 0;
    }
    App app(options);
    if (!app.Start()) return 1;
    return app.Run();
}
