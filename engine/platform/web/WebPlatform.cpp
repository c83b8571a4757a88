#include "engine/platform/web/WebPlatform.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/runtime/World.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Vibration.hpp"

#include "engine/services/Share.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <cstring>
#include <exception>

#include <cstdlib>
#include <map>

namespace ts {
namespace {

// Set from the page: the browser's back was pressed since the last frame.
bool backPressed = false;
// The world the page's focus and visibility go to (connect() sets it).
World* focusWorld = nullptr;

// The store whose commits the page copies; null once the platform is gone.
KeyValueStore* savingStore = nullptr;

// Shares the page has not answered yet, by number; dropped with the platform.
std::map<int, Share::Done> sharesPending;
int nextShare = 1;

struct Frames {
    std::function<bool()> frame;
    std::function<void()> done;
};
Frames* running = nullptr;

void runOneFrame(void*) {
    bool more = false;
    try {
        more = running->frame();
    } catch (const std::exception& e) {
        Log::errorf("unexpected error: ", e.what());
    }
    if (more) return;
    emscripten_cancel_main_loop();
    Frames* ended = running;
    running = nullptr;
    ended->done();
    delete ended;
}

void pushKey(SDL_EventType type, SDL_Scancode scancode = SDL_SCANCODE_AC_BACK) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

// Set from the page's keyboard input since the last frame: the text it took, and Enter or
// Backspace. A name is a few characters: what goes past this between two frames is dropped.
constexpr std::size_t kMaxPageTypedBytes = 256;
std::string pageTyped;
bool pageEnter = false;
bool pageBackspace = false;

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The page's text as the window's own text events, in pieces that fit one, cut between
// characters.
void pushTyped(std::string_view text) {
    constexpr std::size_t kPiece = sizeof(SDL_TextInputEvent::text) - 1;
    while (!text.empty()) {
        std::size_t n = std::min(text.size(), kPiece);
        while (n < text.size() && n > 0 && continuation(text[n])) --n;
        if (n == 0) n = std::min(text.size(), kPiece);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data(), n);
        SDL_PushEvent(&e);
        text.remove_prefix(n);
    }
}

} // namespace

// In WebPlatform.js.
extern "C" {
void tapstride_web_install();
int tapstride_web_can_vibrate();
int tapstride_web_vibrate(int ms);
int tapstride_web_open(const char* url);
void tapstride_web_sync();
void tapstride_web_save_files(const char* database, double commit);
void tapstride_web_keep_saves();
void tapstride_web_first_frame();
void tapstride_web_text_entry(int on, float x, float y, float width, float height, float screenWidth,
                              float screenHeight);
void tapstride_web_ended(int code);
void tapstride_web_frame();
int tapstride_audio_open(int rate);
double tapstride_audio_held();
void tapstride_audio_post(const float* samples, int count);
void tapstride_web_watch_focus();
void tapstride_web_leave();
void tapstride_web_share(int id, const char* text);
char* tapstride_web_page_address();
void tapstride_web_hint(const char* name, int ghost, const char* lineGap, const char* panelGap, int newBest);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_back() { backPressed = true; }

// From the page's own events, between frames: hidden or out of focus (1), or back (0). The
// game hears it at once, since no frame runs while the page is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_in_background(int inBackground) {
    if (focusWorld) focusWorld->setInBackground(inBackground != 0);
}

// From the page: the browser has kept (or failed to keep) the store's files up to that commit.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_saves_kept(double commit, int kept) {
    if (!savingStore || !(commit >= 1 && commit <= double(savingStore->commits()))) return;
    if (kept)
        savingStore->confirmSaved(std::uint64_t(commit));
    else
        Log::errorf("save store: the browser did not keep commit ", std::uint64_t(commit), " (the next one carries it)");
}

// From the page: how share `id` went (Share::Outcome's order); an unknown id is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_shared(int id, int outcome) {
    const auto it = sharesPending.find(id);
    if (it == sharesPending.end()) return;
    const Share::Done done = std::move(it->second);
    sharesPending.erase(it);
    if (outcome < 0 || outcome > int(Share::Outcome::unavailable)) outcome = int(Share::Outcome::failed);
    done(Share::Outcome(outcome));
}

// From the page's keyboard input (UTF-8).
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_typed(const char* text) {
    if (!text) return;
    const std::string_view typed(text, strnlen(text, kMaxPageTypedBytes));
    if (pageTyped.size() + typed.size() <= kMaxPageTypedBytes) pageTyped.append(typed);
}

// 0: Enter (or the player left the input), 1: Backspace.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_entry_key(int key) {
    if (key == 0) pageEnter = true;
    if (key == 1) pageBackspace = true;
}

std::unique_ptr<WebPlatform> WebPlatform::create(SdlPlatform::Config config, std::string& why) {
    config.gles = true;     // WebGL 2 is OpenGL ES 3.0
    config.vsync = false;   // the browser's frame callback paces; never sleep in a frame
    config.waitForFrames = false;  // nor wait for a world frame: the callback runs none
    config.sound = false;   // SDL's browser audio is the deprecated script processor: ours instead
    config.followFocus = false;  // the page's own visibility and focus say it (watchFocus)
    config.findRumble = !tapstride_web_can_vibrate();  // else the page rumbles the phone
    auto sdl = SdlPlatform::create(config, why);
    if (!sdl) return nullptr;
    tapstride_web_install();
    tapstride_web_watch_focus();
    return std::unique_ptr<WebPlatform>(new WebPlatform(std::move(sdl)));
}

WebPlatform::~WebPlatform() {
    if (!world_) return;
    world_->store().setCommitted({});
    savingStore = nullptr;
    if (focusWorld == world_) focusWorld = nullptr;
    sharesPending.clear();
    if (Share* share = world_->findSystem<Share>()) share->setSharer({});
    if (AudioMixer* mixer = world_->findSystem<AudioMixer>(); mixer && mixer->backend() == &audio_) mixer->setBackend(nullptr);
}

void WebPlatform::connect(World& world) {
    world_ = &world;
    focusWorld = &world;
    sdl_->connect(world);
    if (tapstride_web_can_vibrate()) connectVibration(world.vibration());
    // Links has already refused all but http:, https: and market: links.
    world.links().setOpener([](const std::string& url) {
        const bool opened = tapstride_web_open(url.c_str()) != 0;
        if (!opened) Log::infof("link: ", url, " not opened (the browser refused a new tab)");
        return opened;
    });
    connectSaves(world.store());
    connectShare(world);
}

// The page's own address is the challenge link's; the share sheet where the browser has one,
// else the clipboard (WebPlatform.js). The answer comes by tapstride_shared, between frames.
void WebPlatform::connectShare(World& world) {
    if (char* address = tapstride_web_page_address()) {
        world.app().setPageAddress(address);
        std::free(address);
    }
    world.system<Share>().setSharer([](const std::string& text, Share::Done done) {
        const int id = nextShare++;
        sharesPending[id] = std::move(done);
        tapstride_web_share(id, text.c_str());
    });
}

// The browser may refuse (no tap yet, vibration off in its settings): then the camera shakes,
// as where nothing can rumble. The first rumble and the first refusal are logged.
void WebPlatform::connectVibration(Vibration& vibration) {
    Log::info("vibration: navigator.vibrate (the browser rumbles the device)");
    vibration.setBackend([shake = vibration.backend(), rumbled = false, refused = false](int ms) mutable {
        if (ms <= 0) return;
        if (tapstride_web_vibrate(ms)) {
            if (!rumbled) Log::infof("vibration: rumbled ", ms, " ms");
            rumbled = true;
            return;
        }
        if (!refused) Log::info("vibration: the browser refused to rumble; the camera shakes instead");
        refused = true;
        if (shake) shake(ms);
    });
}

// Each commit's files go to the browser's storage at once, in the frame that wrote them; the
// page says when the browser has kept them (tapstride_saves_kept).
void WebPlatform::connectSaves(KeyValueStore& store) {
    tapstride_web_keep_saves();
    savingStore = &store;
    store.setCommitted([&store] { tapstride_web_save_files(store.path().c_str(), double(store.commits())); });
}

bool WebPlatform::pollEvents() {
    if (backPressed) {
        backPressed = false;
        pushKey(SDL_KEYDOWN);
        pushKey(SDL_KEYUP);
    }
    passPageTyping();
    return sdl_->pollEvents();
}

// Before the window's events are taken, so the page's typing comes in this frame.
void WebPlatform::passPageTyping() {
    pushTyped(pageTyped);
    pageTyped.clear();
    for (auto [asked, scancode] : {std::pair{&pageBackspace, SDL_SCANCODE_BACKSPACE}, std::pair{&pageEnter, SDL_SCANCODE_RETURN}})
        if (*asked) {
            *asked = false;
            pushKey(SDL_KEYDOWN, scancode);
            pushKey(SDL_KEYUP, scancode);
        }
    if (!world_) return;
    // The page's input follows the field being typed into (it is told only of a change).
    const Input& input = world_->input();
    Entry now;
    if (input.textEntry()) {
        now.on = true;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        int w = 0, h = 0;
        if (window) SDL_GetWindowSize(window, &w, &h);
        now.screen = {float(w), float(h)};
        if (SceneObject* field = input.textEntryField())
            if (const UiRect* rect = field->getComponent<UiRect>()) now.rect = rect->screenRect(now.screen);
    }
    if (now == entry_) return;
    entry_ = now;
    tapstride_web_text_entry(now.on, now.rect.min.x, now.rect.min.y, now.rect.size().x, now.rect.size().y,
                             now.screen.x, now.screen.y);
}

void WebPlatform::draw(World& world) {
    sdl_->draw(world);
    tapstride_web_frame();
    if (!drewFirst_) {
        tapstride_web_first_frame();
        drewFirst_ = true;
        // As the desktop does, sound after the first frame; the page's worklet loads meanwhile.
        soundOpen_ = tapstride_audio_open(PcmBuffer::kRate) != 0;
        if (soundOpen_) {
            world.system<AudioMixer>().setBackend(&audio_);
            Log::infof("sound: the page's audio worklet, ", PcmBuffer::kRate, " Hz, 2 channels");
        } else {
            Log::info("sound: no audio worklet in this browser; the game runs without sound");
        }
    }
    // This frame's sounds are in the mixer now: render ahead of the worklet (nothing until its
    // module has loaded).
    if (soundOpen_)
        audio_.top(std::int64_t(tapstride_audio_held()), [](std::span<const float> block) {
            tapstride_audio_post(block.data(), int(block.size()));
        });
}

void WebPlatform::ended(int code) { tapstride_web_ended(code); }

void WebPlatform::leavePage() { tapstride_web_leave(); }

void WebPlatform::hint(const char* name, bool ghost, const char* lineGap, const char* panelGap, bool newBest) {
    tapstride_web_hint(name, ghost ? 1 : 0, lineGap, panelGap, newBest ? 1 : 0);
}

void WebPlatform::runFrames(std::function<bool()> frame, std::function<void()> done) {
    running = new Frames{std::move(frame), std::move(done)};
    // 0 frames a second: the browser's frame callback. Simulating the endless loop leaves
    // the caller here for good, as a native loop would.
    emscripten_set_main_loop_arg(&runOneFrame, nullptr, 0, 1);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_sync_saves() { WebPlatform::syncSaves(); }

void WebPlatform::syncSaves() { tapstride_web_sync(); }

} // namespace ts
