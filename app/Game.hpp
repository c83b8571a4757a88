// Game: one run of the game, from the command line's options to the exit code.
//
// Start-up, in order: the log, the data folder and the saved store, the component types, the
// scene registry, the platform backend, the start scene; then the loop until the user quits,
// --frames is reached or the script says quit. The window draws its first frame before it
// opens the sound device or makes what later scenes show.
#pragma once

#include "app/Options.hpp"

#include <iosfwd>

namespace ts {

class World;

class Game {
public:
    // Registers every component type the scenes may name (engine, game, examples), and the
    // generated pictures and sounds they name (once per process; each is made when the window
    // first draws or plays it).
    static void registerTypes();
    // Only the component types, without the pictures and sounds (tools that register those by
    // name alone).
    static void registerComponentTypes();
    // The scene registry of the shipped content.
    static bool registerScenes(World& world, std::ostream& err);

    int run(const Options& options, std::ostream& out, std::ostream& err);
    int validate(const Options& options, std::ostream& out, std::ostream& err);
    // The component types' schema as JSON (SchemaJson) on `out`: no world, window, content or
    // data folder is touched.
    static int schema(std::ostream& out);

private:
    struct RunLoop;
};

// main() in a function, for tests: parses, then runs the command it names.
int runMain(int argc, char** argv);

} // namespace ts
