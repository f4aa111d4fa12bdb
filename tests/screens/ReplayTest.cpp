// The replay of a won round: the same line on the same start wins again, the
// result panel comes back as it was, and nothing is counted or stored.
#include "GameFixture.h"

#include "platform/scripted/ScriptedServices.h"

#include <webp/demux.h>

#include <regex>

namespace {
// Plays the real game by text scripts: a fixed line wins level 1, and replays are then started
// from the result panel or its share button. SetUp launches with the terms accepted, and a test
// that needs a won round calls WinLevel1 before anything else, because a replay works from the
// round just won. The checks compare panels, score and stored prefs after the replay with those
// the win left behind. The sharing test also decodes the picture that the scripted sharing service
// received.
class ReplayFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
    }
    // Level 1 won by a V under the couple that scores 972 (the stored solution is
    // whatever line is best and may change).
    void WinLevel1() {
        // The text check on 972 makes the helper fail here, and not later in a replay, if the line
        // gives another score. Coins are set to a known 40 after the win, so a replay that paid
        // out coins would show up as a different number.
        Script(R"(
            click PlayButton
            wait 1.1
            draw -1.39,0.54 -1.30,0.50 -1.21,0.46 -1.11,0.41 -1.02,0.37 -0.93,0.33 -0.84,0.29 -0.74,0.24 -0.65,0.20 -0.56,0.16 -0.46,0.11 -0.37,0.07 -0.28,0.03 -0.19,-0.01 -0.09,-0.06 0.00,-0.10 0.09,-0.06 0.19,-0.01 0.28,0.03 0.37,0.07 0.46,0.11 0.56,0.16 0.65,0.20 0.74,0.24 0.84,0.29 0.93,0.33 1.02,0.37 1.11,0.41 1.21,0.46 1.30,0.50
            click StartButton
            wait 6
            expect text ScoreGotText "Your Score:972"
            set pref coinsNum 40
            wait 1
        )");
    }
};
} // namespace

// playCount is 1 before the replay and still 1 after it, so the second run is not counted as a
// try. The same holds for progress: levelMax 2 comes from the real win, and LevelNowPlay stays on
// 1 although the level was won again.
TEST_F(ReplayFixture, TheWonRoundPlaysAgainAndThePanelComesBackWithTheSameScoreAndNothingStored) {
    WinLevel1();
    Script(R"(
        expect state playCount 1
        expect active ReplayButton true
        click ReplayButton
        expect active ScorePanel false
        expect active ReplayPanel true
        wait 1
        expect state IsStarting true
        expect text ScoreNowText "972"
        wait 6
        expect log "Replay: level 1 won again"
        expect active ScorePanel true
        expect active ReplayPanel false
        expect text ScoreGotText "Your Score:972"
        expect pref levelMax 2
        expect pref scoreMax1 972
        expect pref coinsNum 40
        expect state playCount 1
        expect state LevelNowPlay 1
    )");
}

TEST_F(ReplayFixture, ATapOrTheBackActionEndsItAndBringsThePanelBack) {
    WinLevel1();
    // Both ways of stopping run on the same won round, so the second pass also shows that a
    // stopped replay can be started again. The wait of 6 seconds is as long as a full replay gets
    // in the test above: a round left running would finish within it and disturb the panel.
    for (const char* end : {"click ReplayClose", "back"}) {
        Script(std::string(R"(
            click ReplayButton
            wait 1.5
            expect state IsStarting true
        )") + end + R"(
            expect state IsStarting false
            expect active ScorePanel true
            expect active ReplayPanel false
            expect text ScoreGotText "Your Score:972"
            wait 6
            expect active ScorePanel true
            expect pref levelMax 2
        )");
    }
}

// Five calls bring up the skip offer without playing five rounds. The replay is then called by
// name, past its hidden button, so the log line proves that the method itself refuses when there
// is no won round.
TEST_F(ReplayFixture, AWinByTheSkipVideoHasNoRoundToReplay) {
    Script(R"(
        click PlayButton
        wait 1.1
        service ads rewarded available
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        click AdSkipButton
        click RewardSkipPanelWatch
        service ads reward
        frames 1
        expect active ScorePanel true
        expect active ReplayButton false
        call Replay ReplayWonRound
        expect active ScorePanel true
        expect log "Replay: there is no won round to play again now"
    )");
}

// One second in, the sheet count is still 0: the sheet opens when the replay has ended, since the
// picture is made from it.
TEST_F(ReplayFixture, ShareAfterAWinSendsTheReplayAsAMovingPictureOfAtMostFourSecondsAndTwoMegabytes) {
    WinLevel1();
    Script(R"(
        click ScoreShareButton
        expect active ScorePanel false
        wait 1
        expect text ReplayCaption "Level 1: 972 points"
        expect service sharing sheet 0
        wait 6
        expect active ScorePanel true
        expect service sharing sheet 1 "Let's play together!"
        expect pref levelMax 2
    )");
    auto* sharing = dynamic_cast<ScriptedSharing*>(Services::FindScripted("sharing"));
    // The cast gives null when the service is not the scripted one, and the assertion ends the
    // test before the pointer is used.
    ASSERT_NE(sharing, nullptr);
    const SharePicture& shared = sharing->lastPicture;
    EXPECT_EQ(shared.type, "image/webp");
    EXPECT_TRUE(std::regex_match(shared.name, std::regex("[0-9]{18}\\.webp"))) << shared.name;
    // 2u << 20 is 2 * 1048576 = 2097152 bytes.
    EXPECT_LE(shared.bytes.size(), 2u << 20);

    // WebPData only points at the bytes and copies nothing, so the shared picture must stay
    // unchanged until the decoder is deleted.
    WebPData data{shared.bytes.data(), shared.bytes.size()};
    WebPAnimDecoderOptions options;
    ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    ASSERT_NE(decoder, nullptr) << "not an animated WebP";
    WebPAnimInfo info;
    ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
    EXPECT_EQ(info.canvas_width, 480u);
    EXPECT_EQ(info.canvas_height, 270u);
    EXPECT_EQ(info.loop_count, 0u) << "a shared picture loops";
    // The replay of level 1 lasts its line and its roll to the verdict, about two and a
    // half seconds, taken at 12.5 frames a second; frames alike are one frame that
    // lasts their beats.
    EXPECT_GE(info.frame_count, 20u);
    int end = 0, frames = 0;
    uint8_t* pixels = nullptr;
    // The decoder reports when a frame ends, in milliseconds from the beginning, so its length is
    // that time less the end of the frame before. At 12.5 frames a second a beat is 80 ms: a
    // picture that stands still for three beats is one frame of 240 ms, which still divides by 80.
    for (int start = 0; WebPAnimDecoderGetNext(decoder, &pixels, &end); start = end) {
        ++frames;
        EXPECT_GT(end - start, 0);
        EXPECT_EQ((end - start) % 80, 0) << "frame " << frames << " lasts " << end - start << " ms";
    }
    EXPECT_EQ(frames, int(info.frame_count));
    // After the loop, end holds the end time of the last frame, which is the length of the whole
    // picture.
    EXPECT_GE(end, 2000);
    EXPECT_LE(end, 4000);
    WebPAnimDecoderDelete(decoder);

    // Stopped by a tap, the replay shares nothing.
    Script(R"(
        click ScoreShareButton
        wait 0.5
        click ReplayClose
        wait 1
        expect service sharing sheet 1
        expect log "the replay was stopped; nothing is shared"
    )");
}
