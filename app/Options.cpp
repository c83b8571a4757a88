/*
 * Turns the command line into the fields of an Options object and checks the form of the values on
 * the way. CLI11 writes each option it meets straight into the caller's Options while it parses;
 * the helpers above the main function check sizes and seeds, and take the data folder out of the
 * words after `save`. Once the parse has succeeded, the subcommand that was named is recorded as
 * flags, and the combinations CLI11 was not told about are refused. Checks here look at form and
 * range alone, or at whether a path exists; a level or character number is not compared with the
 * content.
 */
#include "app/Options.hpp"

#include "ads/AdSettings.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

namespace ts {

// Splits at the first 'x' and reads a whole number on each side: "540x960" has its 'x' at index 3,
// so characters 0 to 2 give 540 and 4 to 6 give 960. A capital X is not a separator. On false,
// width may already hold the new value, so callers must use the pair only on true.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](const char* from, const char* to, int& out) {
        auto [end, ec] = std::from_chars(from, to, out);
        // The number must fill its whole side, so "540x960x2" fails where the second number stops
        // at the next 'x', and "x960" fails because its left side is empty. The range also turns
        // away zero and negative numbers, which from_chars reads without error.
        return ec == std::errc() && end == to && out >= 1 && out <= 16384;
    };
    return number(text.data(), text.data() + x, width) && number(text.data() + x + 1, text.data() + text.size(), height);
}

namespace {

// A seed is written in decimal digits alone: a sign, or a number past 2^64 - 1, is refused
// rather than wrapped or cut to the largest seed.
std::string checkSeed(const std::string& text) {
    // Follows CLI11's rule for checks: an empty string accepts the value, any other string is the
    // error message.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Reaching the end matters as much as the error code: for "12a" from_chars succeeds with 12
    // but stops at the 'a'.
    if (!text.empty() && text[0] != '+' && text[0] != '-' && ec == std::errc() && stop == end) return {};
    return "expected a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
}

// `save` takes the data folder after its action too (`save list --data-dir D`): the words up
// to a `--` are searched, and the folder taken out of them. False with the message when it is
// given without a folder, or twice.
bool takeSaveDataDir(std::vector<std::string>& words, std::string& dataDir, std::string& why) {
    // A folder already read before `save` counts as the first one, so `--data-dir A save list
    // --data-dir B` is refused as given twice.
    bool given = !dataDir.empty();
    // The index moves only past words that stay. After an erase the next word has slid into the
    // same place, and stepping on would skip it. Words from `--` onward are left alone, so a
    // stored value may itself read --data-dir.
    for (std::size_t i = 0; i < words.size() && words[i] != "--";) {
        std::string folder;
        if (words[i] == "--data-dir") {
            if (i + 1 == words.size() || words[i + 1] == "--") {
                why = "--data-dir needs a folder";
                return false;
            }
            // Whatever word follows is the folder, even one that looks like an action. From
            // {"list", "--data-dir", "D"} both words at index 1 and 2 go, leaving {"list"}.
            folder = words[i + 1];
            words.erase(words.begin() + std::ptrdiff_t(i), words.begin() + std::ptrdiff_t(i) + 2);
        } else if (words[i].starts_with("--data-dir=")) {
            // 11 is the length of "--data-dir=". Nothing after the equals sign gives an empty
            // folder, which is refused below.
            folder = words[i].substr(11);
            words.erase(words.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
            continue;
        }
        if (given) {
            why = "--data-dir is given twice";
            return false;
        }
        if (folder.empty()) {
            why = "--data-dir needs a folder";
            return false;
        }
        dataDir = folder;
        given = true;
    }
    return true;
}

} // namespace

// Returns -1 when the caller should go on with the filled Options; 0 or 2 is the exit code to end
// with, and the text for the user has then already been written to `out` or `err`. Options that
// are not on the command line keep the values `o` came in with.
int parseCommandLine(int argc, char** argv, Options& o, std::ostream& out, std::ostream& err) {
    CLI::App app{"Tapstride: hold to run, let go to stop, and beat the other racer to the line."};
    app.set_version_flag("--version", "tapstride 0.1");
    app.add_flag("--headless", o.headless, "Run without a window or sound (tests, tools)");
    app.add_option("--data-dir", o.dataDir, "Folder for the saved store and the log (default: the user's data folder)");
    // seedGiven tells a typed seed from the default, even when both are the same number.
    app.add_option("--seed", o.seed, "Seed of the random numbers (same seed and script: the same run)")
        ->check(checkSeed)
        ->each([&](const std::string&) { o.seedGiven = true; });
    app.add_option("--app-id", o.appId, "Application identifier (default: the build's)");
    app.add_option("--start-scene", o.startScene, "Scene to start in: an index, a name or a .json file (default: 0)");
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::Range(1L, 1'000'000'000L));
    app.add_flag("--fixed-step", o.fixedStep,
                 "A window runs one game frame (1/60 s) per frame it shows, without waiting for real time (every frame is drawn)");
    app.add_option("--script", o.script, "Input script for the run (touch, keys, clicks by frame)")->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame (with --frames) and exit");
    app.add_flag("--print-log", o.printLog, "Print every log line on standard error");
    app.add_option("--content", o.contentDir, "Content folder (default: the build's)")->check(CLI::ExistingDirectory);
    app.add_option("--level", o.level,
                   "Race this level, counted from 1 as in the game and in sim --level (saved as the selected level; in Demo, a timed level)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--character", o.character, "Race with this character, its index from 0 (saved as the selected one)")
        ->check(CLI::Range(0, 1000));
    app.add_option("--drive", o.drive,
                   "Let the race driver play the race: careful, careless or idle; the run starts in the race and ends with the result "
                   "(with --seed: sim's race of that seed)")
        ->check(CLI::IsMember({"careful", "careless", "idle"}));
    app.add_flag("--hints", o.hints,
                 "After each frame, say what the careful race driver would do now (start, hold or wait) without touching the "
                 "input: to the test page in the browser, to the log here");
    app.add_flag("--debug-rays", o.debugRays, "Draw the AI racer's scan rays as green lines");
    // The parse here is a trial: its settings are dropped and `o.ads` keeps the text, so whoever
    // uses it has to parse it again. A fault's reason becomes the command line's error message.
    app.add_option("--ads", o.ads, "Settings of the simulated ads, such as no-fill or fill=0.7,delay=1.5 (see the README)")
        ->check([](const std::string& s) {
            AdSettings settings;
            std::string why;
            return AdSettings::parse(s, settings, why) ? std::string() : why;
        });
    // Checked against the content once it is known (Game::run), its length first.
    app.add_option("--ghost", o.ghost, "Race against a friend's run: the code of a challenge link (what follows #ghost=)");
    // Only the text is kept here too; w and h serve the check alone.
    app.add_option("--window", o.window, "Window size WxH (default 540x960)")->check([](const std::string& s) {
        int w = 0, h = 0;
        return parseWindowSize(s, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, such as 540x960");
    });

    auto* save = app.add_subcommand("save", "Show or change the saved store of a data folder");
    save->footer("  [--data-dir D] list | get KEY | set KEY VALUE [--type int|float|string] | clear   (--data-dir before or after save)");
    // Leaves the words after `save` unparsed, to be collected with remaining() below. That is why
    // a --data-dir among them needs takeSaveDataDir.
    save->prefix_command();

    auto* sim = app.add_subcommand("sim", "Play races headless with scripted strategies and print a balance table");
    // Kept apart from the game's own level: `--level 3` before `sim` fills o.level, after it
    // o.simLevel. The seed, by contrast, goes to the same field in both places.
    sim->add_option("--level", o.simLevel, "Only this level (1-based; default: every level)")->check(CLI::Range(1, 1000));
    sim->add_option("--runs", o.simRuns,
                    "Seeds per level, each tapping the start at its own moment (careful, idle and full hold race the first 3)")
        ->check(CLI::Range(1, 1000));
    sim->add_option("--seed", o.seed, "Seed of the first race (the next races take the next seeds; default 1)")
        ->check(checkSeed)
        ->each([&](const std::string&) { o.seedGiven = true; });
    sim->add_flag("--csv", o.simCsv, "Print CSV instead of a table");
    sim->add_option("--jobs", o.simJobs, "Races side by side, each on a thread of its own (default: one per hardware thread; 1: one after another)")
        ->check(CLI::Range(1, 1024));
    sim->add_flag("--processes", o.simProcesses, "Race side by side in worker processes of this executable instead of threads");
    // The parent starts its workers with this; not for people.
    sim->add_flag("--worker", o.simWorker)->group("");

    auto* validate = app.add_subcommand("validate", "Check scene and template files and exit");
    validate->add_option("files", o.validateFiles, "Files under the content folder (default: every registered scene)");

    auto* replay = app.add_subcommand("replay", "Play a recorded run again and check its result, or export a level's best run");
    replay->add_option("file", o.replayFile, "A recorded run (the binary form)");
    // This flag and the data folder, content, window and log options below write the same fields
    // as the game's options of those names, so they work before or after `replay`.
    replay->add_flag("--headless", o.headless, "Without a window: print the result");
    replay->add_option("--export", o.replayExport, "Write the saved best run of this level (from 1) instead")->check(CLI::Range(1, 1000));
    replay->add_option("--mode", o.replayMode, "The mode of the best run: race or timed (default: race)")
        ->check(CLI::IsMember({"race", "timed"}));
    replay->add_option("--out", o.replayOut, "Where --export writes (default: level-N.run or timed-level-N.run)");
    replay->add_option("--data-dir", o.dataDir, "Folder of the saved store (as the game's --data-dir)");
    replay->add_option("--content", o.contentDir, "Content folder (default: the build's)")->check(CLI::ExistingDirectory);
    replay->add_option("--window", o.window, "Window size WxH (default 540x960)")->check([](const std::string& s) {
        int w = 0, h = 0;
        return parseWindowSize(s, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, such as 540x960");
    });
    replay->add_flag("--print-log", o.printLog, "Print every log line on standard error");

    auto* schema = app.add_subcommand("schema", "Print every component type's fields and operations, as the scene files write them");
    // JSON is the one form; the flag says so at the call, so another form can come beside it.
    bool json = false;
    // Being required, the flag makes a bare `schema` a parse error with exit code 2. Its value is
    // not read afterwards.
    schema->add_flag("--json", json, "As JSON (the content tools read it)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version exit 0; every fault of the arguments exits 2.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }
    // These flags are how the caller learns which command was named; with no subcommand they are
    // all false.
    o.save = save->parsed();
    if (o.save) {
        // Must come after the parse, which fills remaining(). The folder is then moved from these
        // words into o.dataDir, so saveArgs holds just the action and its arguments.
        o.saveArgs = save->remaining();
        std::string why;
        if (!takeSaveDataDir(o.saveArgs, o.dataDir, why)) {
            err << "tapstride save: " << why << "\n";
            return 2;
        }
    }
    o.validate = validate->parsed();
    o.schema = schema->parsed();
    o.sim = sim->parsed();
    o.replay = replay->parsed();
    // The range check on --export starts at 1, so a level that was given is above 0. Either source
    // alone passes.
    if (o.replay && !o.replayFile.empty() && o.replayExport > 0) {
        err << "tapstride replay: give a FILE or --export LEVEL, not both\n";
        return 2;
    }
    return -1;
}

} // namespace ts
