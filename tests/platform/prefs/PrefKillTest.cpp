// A writer process is SIGKILLed at random moments, over and over, on one store
// file. Every file it leaves must load, and hold every frame it reported done.
#include "PrefsTestUtil.h"

#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr const char* KEY = "killtestkeyabcdefgh";

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(PREFS_KILL_WRITER, PREFS_KILL_WRITER, file.c_str(), KEY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

using Clock = std::chrono::steady_clock;

// Collects the child's output until `until`, or until its first full line when
// `firstLine` is set. False when the child ended or the time ran out first.
bool ReadFor(int fd, std::string& text, Clock::time_point until, bool firstLine) {
    char buffer[4096];
    for (;;) {
        if (firstLine && text.find('\n') != std::string::npos) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return !firstLine;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false; // the child ended on its own: the caller's checks say why
        text.append(buffer, size_t(n));
    }
}

void KillAndDrain(Child child, std::string& text) {
    kill(child.pid, SIGKILL);
    char buffer[4096];
    for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer exited with status " << status;
}

// The last frame whose line was printed in full, i.e. whose flush had returned.
int LastCompletedFrame(const std::string& text, int previous) {
    auto end = text.rfind('\n');
    if (end == std::string::npos) return previous;
    auto start = text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return std::atoi(text.substr(start, end - start).c_str());
}

TEST(PrefKillTest, EveryFileLeftBehindLoadsAndHoldsEveryFinishedFrame) {
    const int kills = std::getenv("TWINKISS_SHORT") ? 50 : 1000;
    TempFolder folder;
    const std::string file = folder.File("prefs.bin");
    const auto key = PrefFormat::DeriveKey(KEY);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    int completed = 0;

    for (int kill = 0; kill < kills; ++kill) {
        Child child = Spawn(file);
        ASSERT_GT(child.pid, 0);
        std::string text;
        if (kill % 10 == 0) {
            // Now and then while it starts up and reads the file.
            ReadFor(child.out, text, Clock::now() + std::chrono::microseconds(delayMicros(random) / 2),
                    false);
        } else {
            // Otherwise at a random moment once it writes: fsync time varies too much
            // on a shared disk to aim from the start.
            EXPECT_TRUE(ReadFor(child.out, text, Clock::now() + std::chrono::seconds(60), true))
                << "kill " << kill << ": the writer finished no frame";
            ReadFor(child.out, text, Clock::now() + std::chrono::microseconds(delayMicros(random)), false);
        }
        KillAndDrain(child, text);
        completed = LastCompletedFrame(text, completed);

        std::string bytes = ReadBytes(file);
        if (completed == 0 && bytes.empty()) continue; // killed before its first flush ever
        PrefTable table;
        std::string error;
        ASSERT_TRUE(PrefFormat::ReadFile(bytes, key, table, error)) << "kill " << kill << ": " << error;
        ASSERT_TRUE(std::holds_alternative<int>(table["frame"]));
        const int stored = std::get<int>(table["frame"]);
        ASSERT_GE(stored, completed) << "kill " << kill << " lost a finished frame";
        // The file is one whole frame: every value of that frame, none half-written.
        EXPECT_EQ(table["half"], PrefValue(stored * 0.5));
        EXPECT_EQ(table["odd"], PrefValue(stored % 2 == 1));
        for (int n = stored; n > 0 && n > stored - 50; --n)
            ASSERT_EQ(table["v" + std::to_string(n % 50)], PrefValue(n)) << "kill " << kill;
        completed = stored;
    }
    for (auto& name : folder.Names())
        EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
    RecordProperty("frames", completed);
    // The run must actually have written something, or it proved nothing.
    EXPECT_GE(completed, kills * 9 / 10);
}
} // namespace
