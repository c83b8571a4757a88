// WebPlatform: the browser backend. The window backend's SDL2 window, WebGL 2 (as OpenGL ES
// 3.0), sound and input, run in a page:
//   1. display frames come from the browser's frame callback (runFrames), so they follow the
//      display; each runs the world frames of 1/60 s that the real time since the last calls
//      for, as a window's do, and none (nothing run, nothing drawn) while the display runs
//      ahead of the world (a 120 Hz screen: every other callback);
//   2. the canvas takes the size the page gives it, times the device pixel ratio (the shell
//      page keeps it portrait);
//   3. fingers are touches, and the browser's back (a history step) reaches the game as Escape;
//      while a text field is typed into, a hidden input of the page lies over it and has the
//      focus, so a phone's keyboard opens; what it takes reaches the game as typed text and
//      keys, the field's rule and limit deciding what stays;
//   4. vibration goes through navigator.vibrate where the browser has it and agrees (else the
//      camera shakes), links open in a new tab once Links has allowed them (a blocked popup
//      counts as not opened); a share goes to the browser's share sheet where it has one, else
//      to its clipboard, and the page's address (without its fragment) is the game's;
//   5. sound plays through an audio worklet of the page's: each frame, after the draw, the
//      game's output stage renders ahead for it (AudioAhead) and posts the blocks to it. The
//      browser holds audio back until a gesture: the audio context is made suspended with the
//      first frame and resumed on the first touch end, click or key (a touch start is not one);
//   6. the page can read the game's frame count and the length of its last frame
//      (Module.tapstrideFrames()), and what the worklet got and played (Module.tapstrideAudio());
//   7. saves: the shell page mounts the browser's persistent storage (IDBFS) on the data
//      folder and reads it back before main() runs; every commit of the store puts the
//      database and its journal into that storage in the same frame, and the store is told
//      when the browser has kept them (confirmSaved); the whole folder is synced when the page
//      is hidden. The page asks the browser to keep its storage under pressure;
//   8. a hidden page or one out of focus puts the game in the background at once (a race
//      pauses, the sound goes), and a run the player left steps the browser back past the
//      page's own history entry (leavePage).
// The world handed to connect() must outlive the platform's use of it.
#pragma once

#include "engine/media/AudioAhead.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"

#include <functional>
#include <memory>
#include <string>

namespace ts {

class KeyValueStore;
class Vibration;

class WebPlatform : public Platform {
public:
    // Null with the reason when no WebGL 2 context can be had.
    static std::unique_ptr<WebPlatform> create(SdlPlatform::Config config, std::string& why);
    ~WebPlatform() override;

    const char* name() const override { return "web"; }
    bool headless() const override { return false; }
    void connect(World& world) override;
    bool pollEvents() override;
    int framesDue() override { return sdl_->framesDue(); }
    void draw(World& world) override;
    bool screenshot(const std::string& path) override { return sdl_->screenshot(path); }

    // Runs `frame` from the browser's frame callback until it returns false, then `done` once.
    // Returns at once (the caller's stack is left behind: keep nothing there they use).
    static void runFrames(std::function<bool()> frame, std::function<void()> done);
    // Copies the data folder to the browser's storage; a request while one is under way is
    // done once more after it.
    static void syncSaves();
    // Tells the page the run is over, with its exit code.
    static void ended(int code);
    // After a run the player left: the browser goes back to what came before the page.
    static void leavePage();
    // For the test page: what the game's race hint (RaceAdvisor) says now, and the ghost's labels
    // shown, as Module.tapstrideHint.
    static void hint(const char* name, bool ghost, const char* lineGap, const char* panelGap, bool newBest);

private:
    explicit WebPlatform(std::unique_ptr<SdlPlatform> sdl) : sdl_(std::move(sdl)) {}
    void passPageTyping();
    static void connectVibration(Vibration& vibration);
    static void connectSaves(KeyValueStore& store);
    static void connectShare(World& world);

    // What the page's keyboard input was last told.
    struct Entry {
        bool on = false;
        PixelRect rect;
        glm::vec2 screen{0.f};
        bool operator==(const Entry&) const = default;
    };

    std::unique_ptr<SdlPlatform> sdl_;
    World* world_ = nullptr;
    bool drewFirst_ = false;
    AudioAhead audio_;  // the mixer's backend once the audio context is made
    bool soundOpen_ = false;
    Entry entry_;
};

} // namespace ts
