#include "menus/MenuScript.hpp"

#include "ads/AdsManager.hpp"
#include "audio/GameSoundManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Notices.hpp"
#include "engine/services/Vibration.hpp"

namespace ts {
namespace {

void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

bool isActive(const Ref<SceneObject>& o) { return o && o->activeSelf(); }

bool nameCharacter(unsigned cp) {
    if (cp < 0x80) {
        const char c = char(cp);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' ||
               c == '.' || c == '\'';
    }
    // Latin letters with accents (Latin-1 and Latin Extended-A/B), but not × and ÷.
    return cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7;
}

} // namespace

void MenuScript::describe(Schema<MenuScript>& s) {
    s.field("mainPanel", &MenuScript::mainPanel)
        .field("levelPanel", &MenuScript::levelPanel)
        .field("loadingScreen", &MenuScript::loadingScreen)
        .field("player", &MenuScript::player)
        .field("shopPanel", &MenuScript::shopPanel)
        .field("characterPanel", &MenuScript::characterPanel)
        .field("powerUpPanel", &MenuScript::powerUpPanel)
        .field("totalCharacter", &MenuScript::totalCharacter)
        .field("totalRings", &MenuScript::totalRings)
        .field("shopAnimator", &MenuScript::shopAnimator)
        .field("loadingBarFront", &MenuScript::loadingBarFront)
        .field("nameText", &MenuScript::nameText)
        .field("playerIndex", &MenuScript::playerIndex)
        .field("nameField", &MenuScript::nameField)
        .op("PlayButton", &MenuScript::PlayButton)
        .op("SetLevel", &MenuScript::SetLevel)
        .op("Loading", &MenuScript::Loading)
        .op("ShopOpen", &MenuScript::ShopOpen)
        .op("ShopClose", &MenuScript::ShopClose)
        .op("ShowCharacterPanel", &MenuScript::ShowCharacterPanel)
        .op("ShowPowerUpPanel", &MenuScript::ShowPowerUpPanel)
        .op("ChangeCharacter", &MenuScript::ChangeCharacter)
        .op("PrivacyPolicy", &MenuScript::PrivacyPolicy)
        .op("BackButton", &MenuScript::BackButton);
}

void MenuScript::validate(Validation& v) const {
    if (!mainPanel || !levelPanel || !loadingScreen || !shopPanel)
        v.error("mainPanel", "the panels (mainPanel, levelPanel, loadingScreen, shopPanel) must be set");
    if (totalCharacter.empty()) v.error("totalCharacter", "needs at least one character");
    if (totalRings.size() + 1 < totalCharacter.size())
        v.error("totalRings", "needs a ring for each character from 1 up (" + std::to_string(totalCharacter.size() - 1) + ")");
}

void MenuScript::onFirstFrame() {
    world().setTimeScale(1.f);
    // The menu's own music: the kept sound manager's (the main menu's, still looping) stops,
    // so that one tune plays. The timed race starts its own on that source again.
    if (SoundManager* kept = SoundManager::_SoundManager.get(); kept && kept->musicSource) kept->musicSource->stop();
    if (GameSoundManager::Instance) GameSoundManager::PlaySound(GameSoundManager::NameOfSounds::MainMenu);
    playerIndex = world().store().readInt(SavedKeys::currentPlayer, 0);
    if (playerIndex < 0 || std::size_t(playerIndex) >= totalCharacter.size()) {
        Log::warningf("saved \"", SavedKeys::currentPlayer, "\" ", playerIndex, " is not a character of this menu (0 to ",
                      int(totalCharacter.size()) - 1, "): showing 0");
        playerIndex = 0;
    }
    showCharacter(playerIndex);
    // The name given last time, as far as it is a name: the saved value stays as it is until
    // Play writes the field again.
    if (nameField) {
        if (nameField->characterLimit() == 0 || nameField->characterLimit() > kMaxNameCharacters)
            nameField->setCharacterLimit(kMaxNameCharacters);
        // What is typed keeps to the name's rules as it comes.
        nameField->setRule(&MenuScript::cleanName);
        if (world().store().has(SavedKeys::PlayerName)) nameField->setText(cleanName(world().store().readString(SavedKeys::PlayerName, "")));
    }
}

void MenuScript::onFrame() {
    if (world().input().keyDown(Key::Escape)) BackButton();
}

std::string MenuScript::cleanName(std::string_view text) {
    std::string out;
    int kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < kMaxNameCharacters;) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            if (nameCharacter(b0)) {
                out += char(b0);
                ++kept;
            }
            ++i;
            continue;
        }
        // Only two-byte sequences can hold a letter of the accepted range; any other byte is
        // dropped on its own, so a broken or longer sequence leaves nothing behind.
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            if ((b1 & 0xC0u) == 0x80u) {
                if (nameCharacter((unsigned(b0 & 0x1Fu) << 6) | unsigned(b1 & 0x3Fu))) {
                    out.append(text.substr(i, 2));
                    ++kept;
                }
                i += 2;
                continue;
            }
        }
        ++i;
    }
    return out;
}

void MenuScript::vibrate() { world().vibration().vibrate(kVibrateMs); }

void MenuScript::showCharacter(int index) {
    for (const auto& c : totalCharacter) setActive(c, false);
    for (const auto& r : totalRings) setActive(r, false);
    if (index > 0 && std::size_t(index - 1) < totalRings.size()) setActive(totalRings[std::size_t(index - 1)], true);
    if (index >= 0 && std::size_t(index) < totalCharacter.size()) setActive(totalCharacter[std::size_t(index)], true);
}

void MenuScript::PlayButton() {
    const std::string name = cleanName(nameField ? nameField->text() : nameText ? nameText->text : std::string());
    if (!world().store().writeString(SavedKeys::PlayerName, name)) world().notices().showOnce(SavedKeys::notSavedNotice);
    vibrate();
    setActive(mainPanel, false);
    setActive(levelPanel, true);
}

void MenuScript::SetLevel(int index) {
    if (loading_) return;
    SavedKeys::writeInt(world(), SavedKeys::CurrentLevel, index);
    // What the timed race reads: this level and the character shown here.
    SavedKeys::writeInt(world(), SavedKeys::SelectedLevel, index);
    SavedKeys::writeInt(world(), SavedKeys::currentSelectedPlayer, playerIndex);
    GameConstant::playerIndex = playerIndex;
    vibrate();
    Loading();
    loading_ = true;
    startSequence(followLoad());
}

Sequence MenuScript::followLoad() {
    auto load = world().scenes().loadInBackground(kTimedScene);
    if (!load) co_await waitFrame();  // the loading screen is seen for its frame either way
    while (load && !load->done && !load->failed) {
        if (loadingBarFront) loadingBarFront->setFillAmount(load->progress);
        co_await waitFrame();
    }
    if (load && !load->failed) co_return;  // the engine puts "Demo" in the menu's place
    // "Demo" is not in the build or would not load: the levels come back, not a loading
    // screen for good. The scene manager has logged why.
    loading_ = false;
    setActive(loadingScreen, false);
    setActive(levelPanel, true);
}

void MenuScript::Loading() {
    setActive(levelPanel, false);
    setActive(loadingScreen, true);
}

void MenuScript::ShopOpen() {
    vibrate();
    setActive(mainPanel, false);
    // Closing left the flag set: cleared, the panel comes in open again.
    if (shopAnimator) shopAnimator->setBool("isClose", false);
    setActive(shopPanel, true);
}

void MenuScript::ShopClose() {
    if (closing_) return;
    vibrate();
    if (shopAnimator) shopAnimator->setBool("isClose", true);
    closing_ = true;
    startSequence(ShopeCloseAfterSeconds());
}

Sequence MenuScript::ShopeCloseAfterSeconds() {
    // The second leaves the panel's animation time to play.
    co_await waitSeconds(kShopCloseSeconds);
    setActive(shopPanel, false);
    setActive(mainPanel, true);
    closing_ = false;
}

void MenuScript::ShowCharacterPanel() {
    setActive(characterPanel, true);
    setActive(powerUpPanel, false);
}

void MenuScript::ShowPowerUpPanel() {
    setActive(characterPanel, false);
    setActive(powerUpPanel, true);
}

void MenuScript::ChangeCharacter(int index) {
    if (index < 0 || std::size_t(index) >= totalCharacter.size()) {
        Log::errorf("MenuScript.ChangeCharacter: no character ", index, " (0 to ", int(totalCharacter.size()) - 1, ")");
        return;
    }
    GameConstant::playerIndex = index;
    vibrate();
    SavedKeys::writeInt(world(), SavedKeys::currentPlayer, index);
    playerIndex = index;
    showCharacter(index);
}

void MenuScript::PrivacyPolicy() {
    vibrate();
    // The privacy page of the build's publisher profile, through the one checked way out.
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->ShowPrivacyLink();
}

void MenuScript::BackButton() {
    if (loading_) return;
    if (nameField && nameField->typing()) return nameField->EndTyping();
    if (isActive(shopPanel)) return ShopClose();
    vibrate();
    if (isActive(levelPanel)) {
        setActive(levelPanel, false);
        setActive(mainPanel, true);
        return;
    }
    world().scenes().load(kMainMenuScene);
}

} // namespace ts
