// AdNetwork: the three ad back-ends of one world as one network (the ad SDK, the video ad
// service and the native-banner plugin), as AdServices holds it. A phone build's network wraps
// the vendors' own; the game's desktop and headless builds run a simulated one.
#pragma once

namespace ts {

class AdSdk;
class NativeBannerPlugin;
class OverlaySource;
class VideoAdService;

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual AdSdk& sdk() = 0;
    virtual VideoAdService& video() = 0;
    virtual NativeBannerPlugin& native() = 0;
    // What the window shows of the network's ads over the interface; null where the ads draw
    // themselves (a phone's vendors) or show nothing.
    virtual OverlaySource* overlay() { return nullptr; }
    // Step 8 of every frame: hands out the results and events that fell due.
    virtual void update() {}
    // Whether the ads of every later request may use the player's data to pick them (the
    // player agreed to it). Until told, a network asks for ads that do not (non-personalised).
    virtual void setPersonalised(bool personalised) = 0;
    virtual bool personalised() const = 0;
};

} // namespace ts
