#include "menus/SelectionStoreHandler.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "menus/MainMenuScriptHandler.hpp"

#include <cstdio>

namespace ts {
namespace {

void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

} // namespace

void SelectionStoreHandler::describe(Schema<SelectionStoreHandler>& s) {
    s.field("objectSelected", &SelectionStoreHandler::objectSelected)
        .field("currentSelected", &SelectionStoreHandler::currentSelected)
        .field("cameraLookingAtPlayer", &SelectionStoreHandler::cameraLookingAtPlayer)
        .field("leftButton", &SelectionStoreHandler::leftButton)
        .field("rightButton", &SelectionStoreHandler::rightButton)
        .field("selectPlayer", &SelectionStoreHandler::selectPlayer)
        .field("buyPlayer", &SelectionStoreHandler::buyPlayer)
        .field("costOfPlayer", &SelectionStoreHandler::costOfPlayer)
        .field("notEnoughCoins", &SelectionStoreHandler::notEnoughCoins)
        .field("costOfPlayerText", &SelectionStoreHandler::costOfPlayerText)
        .op("leftRightState", &SelectionStoreHandler::leftRightState)
        .op("buyProduct", &SelectionStoreHandler::buyProduct)
        .op("OkButton", &SelectionStoreHandler::OkButton)
        .op("WatchVideo", &SelectionStoreHandler::WatchVideo)
        .op("selectedPlayer", &SelectionStoreHandler::selectedPlayer)
        .op("recordPlayer", &SelectionStoreHandler::recordPlayer);
}

void SelectionStoreHandler::validate(Validation& v) const {
    if (objectSelected.empty()) v.error("objectSelected", "needs at least one character");
    // The index is later used to subscript objectSelected, so it must lie from 0 to size - 1; with
    // an empty list no index passes.
    if (currentSelected < 0 || std::size_t(currentSelected) >= objectSelected.size())
        v.error("currentSelected", "must be the index of one of objectSelected");
}

// Only a saved 1 counts as owned; a key never written reads as 0, which is locked.
bool SelectionStoreHandler::owned(int index) const {
    return world().store().readInt(SavedKeys::unlockedPlayer(index), 0) == 1;
}

bool SelectionStoreHandler::notEnoughCoinsShown() const { return notEnoughCoins && notEnoughCoins->activeSelf(); }

void SelectionStoreHandler::onFirstFrame() {
    if (world().store().readInt(SavedKeys::unlockedPlayer(0), 0) == 0) SavedKeys::writeInt(world(), SavedKeys::unlockedPlayer(0).c_str(), 1);
    // The store opens at the runner the races take, so "Choose level" keeps it: the saved one
    // when it is in the row and owned (the timed menu may save one not bought here), else 0.
    const int saved = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
    const int shown = saved >= 0 && std::size_t(saved) < objectSelected.size() && owned(saved) ? saved : 0;
    if (shown != currentSelected && !objectSelected.empty()) {
        setActive(objectSelected[std::size_t(currentSelected)], false);
        currentSelected = shown;
        setActive(objectSelected[std::size_t(currentSelected)], true);
    }
    delayedLeftRightState();
}

int SelectionStoreHandler::raceRunner() const { return owned(currentSelected) ? currentSelected : 0; }

void SelectionStoreHandler::delayedLeftRightState() {
    const int n = int(objectSelected.size());
    if (currentSelected < n - 1) {
        setActive(leftButton, true);
        setActive(rightButton, true);
    }
    if (currentSelected == 0) setActive(leftButton, false);
    if (currentSelected == n - 1) setActive(rightButton, false);
    checkUnlockedState();
}

void SelectionStoreHandler::checkUnlockedState() {
    if (owned(currentSelected)) {
        setActive(costOfPlayer, false);
        setActive(buyPlayer, false);
        setActive(selectPlayer, true);
        return;
    }
    setActive(costOfPlayer, true);
    setActive(buyPlayer, true);
    setActive(selectPlayer, false);
    if (costOfPlayerText)
        if (StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get())
            costOfPlayerText->text = std::to_string(wallet->returnCostOfProduct(currentSelected));
    showAffordable();
}

void SelectionStoreHandler::showAffordable() {
    if (!buyPlayer) return;
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get();
    const bool dim = wallet && !owned(currentSelected) && !wallet->buyCurrentProduct(currentSelected);
    if (dim == dimmed_) return;
    dimmed_ = dim;
    if (!dim) {
        for (auto& [image, own] : buyImages_)
            if (image) image->color = own;
        for (auto& [label, own] : buyTexts_)
            if (label) label->color = own;
        buyImages_.clear();
        buyTexts_.clear();
        return;
    }
    // The colours they have when not dimmed are their own: kept as they dim, given back after.
    auto dimmedFrom = [](const Color& c) {
        return Color{c.r * kCannotAfford.r, c.g * kCannotAfford.g, c.b * kCannotAfford.b, c.a * kCannotAfford.a};
    };
    std::vector<Image*> images;
    buyPlayer->getComponentsInChildren<Image>(images, true);
    for (Image* image : images) {
        buyImages_.emplace_back(image, image->color);
        image->color = dimmedFrom(image->color);
    }
    std::vector<TextLabel*> texts;
    buyPlayer->getComponentsInChildren<TextLabel>(texts, true);
    for (TextLabel* label : texts) {
        buyTexts_.emplace_back(label, label->color);
        label->color = dimmedFrom(label->color);
    }
}

// True steps forward, false back, with no wrap-around: at index 0 a step back gives -1 and is
// ignored.
void SelectionStoreHandler::leftRightState(bool temp) {
    const int next = currentSelected + (temp ? 1 : -1);
    if (loading_ || next < 0 || next >= int(objectSelected.size())) return;
    setActive(objectSelected[std::size_t(currentSelected)], false);
    currentSelected = next;
    delayedLeftRightState();
    setActive(objectSelected[std::size_t(currentSelected)], true);
}

void SelectionStoreHandler::buyProduct() {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get();
    MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get();
    if (loading_ || !wallet || owned(currentSelected)) return;
    // The charge and the runner land together: a store that cannot save them, or another run
    // that spent the coins first, leaves both as they were.
    const bool paid = wallet->buyCurrentProduct(currentSelected) && wallet->inOneTransaction([&] {
        if (!wallet->debitCoins(wallet->returnCostOfProduct(currentSelected))) return false;
        // A write that fails takes the charge back with it (a store that cannot save at all
        // keeps both for this run).
        SavedKeys::writeInt(world(), SavedKeys::unlockedPlayer(currentSelected).c_str(), 1);
        return true;
    });
    if (!paid) {
        // The panel shows over the store, which stays as it is (the runner, its price) for
        // when the panel closes.
        if (!wallet->buyCurrentProduct(currentSelected)) setActive(notEnoughCoins, true);
        if (menu) menu->updateCoins();
        return;
    }
    temp = wallet->getTotalEarnedCoins();
    setActive(costOfPlayer, false);
    setActive(buyPlayer, false);
    setActive(selectPlayer, true);
    if (menu) menu->updateCoins();
}

void SelectionStoreHandler::OkButton() {
    setActive(notEnoughCoins, false);
    if (MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get()) setActive(menu->selectionScene, true);
}

void SelectionStoreHandler::WatchVideo() {
    if (!notEnoughCoinsShown()) return;
    OkButton();
    if (MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get()) menu->ShowRewardedVideo();
}

// Stores the choice without starting the race; a locked character leaves the earlier choice in
// place.
void SelectionStoreHandler::recordPlayer() {
    if (loading_ || !owned(currentSelected)) return;
    SavedKeys::writeInt(world(), SavedKeys::currentSelectedPlayer, currentSelected);
    GameConstant::playerIndex = currentSelected;
}

void SelectionStoreHandler::selectedPlayer() {
    if (loading_ || !owned(currentSelected)) return;
    recordPlayer();
    // The level is the main menu's, checked against the lock: another menu may have saved one.
    if (MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get())
        menu->saveRaceChoice(world().store().readInt(SavedKeys::SelectedLevel, 0));
    startSequence(LoadScene());
}

Sequence SelectionStoreHandler::LoadScene() {
    MainMenuScriptHandler* menu = MainMenuScriptHandler::mmsh.get();
    if (menu) {
        setActive(menu->loadingImage, true);
        setActive(menu->selectionScene, false);
    }
    // Stays set after a successful load; only the failure branch clears it.
    loading_ = true;
    auto load = world().scenes().loadInBackground(2);
    while (load && !load->done) {
        // Failure is tested apart from done, so a failed load cannot keep the loop waiting.
        if (load->failed) break;
        char line[32];
        std::snprintf(line, sizeof line, "%g", double(load->progress) * 100.0);
        Log::info(line);
        // The loading screen's bar shows how far the race has come.
        if ((menu = MainMenuScriptHandler::mmsh.get()) && menu->LoadingBar) menu->LoadingBar->setFillAmount(load->progress);
        co_await waitFrame();
    }
    if (!load || load->failed) {
        // The race could not be loaded: the view comes back rather than a loading screen for good.
        loading_ = false;
        // Looked up again because frames may have passed since the sequence began, and the menu
        // may be gone.
        if ((menu = MainMenuScriptHandler::mmsh.get())) {
            setActive(menu->loadingImage, false);
            setActive(menu->selectionScene, true);
        }
    }
}

} // namespace ts
