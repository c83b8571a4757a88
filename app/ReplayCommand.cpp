/*
 * Carries out the replay subcommand and turns each outcome into an exit code. run() chooses
 * between two paths: play() decodes a recorded run, steps it through a RunReplay with or without a
 * window and tells whether it ended as recorded, while exportBest() takes a saved best run out of
 * the store and writes it to a file. The files written by the second are encoded RunRecords, the
 * form the first decodes.
 */
#include "app/ReplayCommand.hpp"

#include "app/Options.hpp"
#include "app/RunReplay.hpp"
#include "core/BestRuns.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/TextFile.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/DataDirectory.hpp"
#include "engine/services/KeyValueStore.hpp"
#if defined(TAPSTRIDE_HAS_WINDOW) && !defined(TAPSTRIDE_WEB)
#include "engine/platform/sdl/SdlPlatform.hpp"
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace ts {
namespace {

#if defined(TAPSTRIDE_HAS_WINDOW) && !defined(TAPSTRIDE_WEB)
// The panels show 2 to 2.5 s after the result: the window keeps the world going this long after.
constexpr int kFramesAfterResult = 180;
#endif

// The file's bytes, at most a run's worth: read as the game reads any file from outside (a
// regular file only, checked on the open descriptor, so a pipe or a device cannot hang the run).
bool readRun(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    std::string text;
    if (!TextFile::read(path, RunRecord::kMaxBytes, text, why)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

std::string resultText(bool won, std::uint32_t resultFrame, std::uint32_t raceFrames) {
    return std::string(won ? "won" : "lost") + " after " + std::to_string(resultFrame) + " frames (" + std::to_string(raceFrames) +
           " from the start to the result)";
}

} // namespace

// An export wins when a file is given as well.
int ReplayCommand::run(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.replayExport > 0) return exportBest(options, out, err);
    if (options.replayFile.empty()) {
        err << "tapstride replay: give a FILE to replay, or --export LEVEL\n";
        return 2;
    }
    return play(options, out, err);
}

// Returns 0 when the run ends as recorded or is stopped before its result, 1 when it parts from
// the record or no window opens, and 2 when the file cannot be read, decoded or made into a
// replay.
int ReplayCommand::play(const Options& options, std::ostream& out, std::ostream& err) {
    Log::setEcho(options.printLog ? Log::Echo::All : Log::Echo::Problems);
    std::vector<std::uint8_t> bytes;
    std::string why;
    RunRecord record;
    if (!readRun(options.replayFile, bytes, why) || !RunRecord::decode(bytes, record, why)) {
        // The reason may come from reading the file, and may then begin with its path, or from
        // decoding; the path is put in front unless it is there already.
        err << "tapstride replay: " << (why.starts_with(options.replayFile) ? "" : options.replayFile + ": ") << why << "\n";
        return 2;
    }
    RunReplay::Settings settings;
    settings.contentDir = options.contentDir;
    std::unique_ptr<RunReplay> replay = RunReplay::make(record, why, settings);
    if (!replay) {
        err << "tapstride replay: " << options.replayFile << ": " << why << "\n";
        return 2;
    }
    if (options.headless) {
        while (replay->step()) {
        }
    } else {
#if defined(TAPSTRIDE_HAS_WINDOW) && !defined(TAPSTRIDE_WEB)
        SdlPlatform::Config config;
        if (!options.window.empty()) parseWindowSize(options.window, config.width, config.height);
        config.feedInput = false;  // the record plays
        config.fixedStep = true;
        config.followFocus = false;  // the record says when the race paused
        auto window = SdlPlatform::create(config, why);
        if (!window) {
            err << "tapstride replay: no window could be opened: " << why << "\n";
            return 1;
        }
        World& world = replay->world();
        Platform& drawn = *window;
        window->connect(world);
        world.setDraw([&drawn, &world] { drawn.draw(world); });
        // One frame of the record per frame shown, then the end panel for a while.
        int after = 0;
        // Closing the window ends the loop at any point. Once step() returns false the world runs
        // on by itself for 180 frames, 3 s at 60 a second, so the panel has time to show. A replay
        // that parted without reaching a result has no panel to wait for and leaves at once.
        while (window->pollEvents() && after < kFramesAfterResult) {
            if (!replay->step()) {
                if (replay->parted() && !replay->hasResult()) break;
                world.runFrame(Clock::kHeadlessFrame);
                ++after;
            }
        }
        // The draw callback holds a reference to the window, and the world, owned by the replay,
        // outlives it. Clear the callback before the window goes, or the world would keep one that
        // points at a destroyed object.
        world.setDraw({});
        window.reset();
#else
        // (The page's frames are the browser's to call: a loop here would hold it.)
        out << "tapstride replay: this build plays replays headless only\n";
        while (replay->step()) {
        }
#endif
    }
    // A window closed early can end here; that is no failure, hence 0.
    if (!replay->finished()) {
        out << "replay: stopped at frame " << replay->frame() << " before the result\n";
        return 0;
    }
    if (!replay->parted()) {
        const RunReplay::Result r = replay->result();
        out << "replay: " << resultText(r.won, r.resultFrame, r.raceFrames) << ", as recorded\n";
        return 0;
    }
    // A replay can part before it reaches a result, so hasResult() is asked before the replayed
    // result is read.
    err << "replay: the replay parts from the run at frame " << replay->divergedAt() << ": " << replay->divergence() << " (recorded: "
        << resultText(record.won, record.resultFrame, record.raceFrames) << "; replayed: "
        << (replay->hasResult() ? resultText(replay->result().won, replay->result().resultFrame, replay->result().raceFrames)
                                : "no result by then")
        << ")\n";
    return 1;
}

int ReplayCommand::exportBest(const Options& options, std::ostream& out, std::ostream& err) {
    // Any mode other than "timed" counts as the race.
    const RunRecord::Mode mode = options.replayMode == "timed" ? RunRecord::Mode::timed : RunRecord::Mode::race;
    World world;  // for the app id
    if (!options.appId.empty()) {
        if (!DataDirectory::isValidAppId(options.appId)) {
            err << "tapstride: --app-id \"" << options.appId << "\" is not a valid application identifier\n";
            return 2;
        }
        world.app().setId(options.appId);
    }
    const std::string dir = DataDirectory::resolve(world.app().id(), options.dataDir);
    const std::string file = dir + "/" + kStoreFileName;
    // With an error code passed in, a path that cannot be examined reads as no regular file
    // instead of throwing.
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_regular_file(file, ec)) {
        err << "tapstride replay: no saved store in " << (dir.empty() ? std::string("the data folder") : dir) << "\n";
        return 1;
    }
    const KeyValueStore store(file);
    RunRecord best;
    // Levels count from 1 on the command line and from 0 in the store: --export 3 reads level 2,
    // yet messages and the default name keep the 3, as in level-3.run or timed-level-3.run.
    const int level = options.replayExport - 1;
    const char* what = mode == RunRecord::Mode::timed ? "timed level " : "level ";
    if (!BestRuns::read(store, mode, level, best)) {
        err << "tapstride replay: no best run of " << what << options.replayExport << " is saved in " << dir << "\n";
        return 1;
    }
    const std::string path = !options.replayOut.empty()
                                 ? options.replayOut
                                 : std::string(mode == RunRecord::Mode::timed ? "timed-" : "") + "level-" + std::to_string(options.replayExport) + ".run";
    const std::vector<std::uint8_t> bytes = best.encode();
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a small write may sit in the stream's buffer; a full
    // disk could otherwise show up after success was reported.
    if (!o || !o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !o.flush()) {
        err << "tapstride replay: " << path << " cannot be written\n";
        return 1;
    }
    out << "replay: wrote the best run of " << what << options.replayExport << " to " << path << " (" << bytes.size() << " bytes, "
        << (best.raceFrames) << " frames from the start to the result)\n";
    return 0;
}

} // namespace ts
