/*
 * Keeps named pictures under one mutex and has those with a maker made by whoever gets there
 * first: pixels(), or a thread started by makeInBackground() or makeSoon(). An Entry's making is
 * the shared handle through which they meet, so the threads work without touching the map. letGo()
 * puts a fresh handle in place of uploaded pixels, which starts the cycle again.
 */
#include "engine/media/ui/PictureLibrary.hpp"

#include "engine/media/PixelImage.hpp"

namespace ts {

PictureLibrary& PictureLibrary::global() {
    static PictureLibrary library;
    return library;
}

PictureLibrary::~PictureLibrary() { stopBackground(); }

void PictureLibrary::add(Picture picture) {
    std::lock_guard lock(mutex_);
    std::string key = picture.name;
    Entry entry;
    if (!picture.pixels && picture.make) entry.making = std::make_shared<MadeOnce<PixelImage>>(picture.make);
    entry.given = picture.pixels != nullptr;
    // Counting up before use makes the first serial 1, which leaves 0 free for serial() to mean no
    // picture.
    entry.serial = ++added_;
    entry.picture = std::move(picture);
    // An existing name is assigned in place and nothing here erases entries, so pointers from
    // find() survive a replacement.
    pictures_.insert_or_assign(std::move(key), std::move(entry));
}

const Picture* PictureLibrary::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second.picture;
}

std::shared_ptr<const PixelImage> PictureLibrary::pixels(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(name);
    if (it == pictures_.end()) return nullptr;
    return takeMade(it->second.picture.pixels, it->second.making);
}

void PictureLibrary::makeInBackground() {
    std::lock_guard lock(mutex_);
    // The future stays valid after its thread ends, so later calls start nothing; pictures added
    // since then are left to pixels() or makeSoon().
    if (background_.valid()) return;
    // The thread holds the pictures' makers, not the library, so a replacement or a stop
    // costs it nothing but the picture in hand.
    std::vector<std::shared_ptr<MadeOnce<PixelImage>>> todo;
    for (const auto& [name, e] : pictures_)
        if (e.making && !e.making->begun() && !e.uploaded) todo.push_back(e.making);
    background_ = makeInTurn(std::move(todo), stop_);
}

void PictureLibrary::makeSoon(const std::vector<std::string>& names) {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<MadeOnce<PixelImage>>> todo;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (auto e = pictures_.find(*it); e != pictures_.end() && e->second.making && !e->second.making->begun())
            todo.push_back(e->second.making);
    if (todo.empty()) return;
    dropFinished(soon_);
    // Its own stop: stopping the background for good leaves these to finish.
    if (auto thread = makeInTurn(std::move(todo), std::make_shared<std::atomic<bool>>(false)); thread.valid())
        soon_.push_back(std::move(thread));
}

void PictureLibrary::stopBackground() {
    // The flag goes up before the wait, so that the thread ends after its picture in hand and not
    // after its whole list.
    stop_->store(true);
    if (background_.valid()) background_.wait();
    for (auto& f : soon_) f.wait();
    soon_.clear();
}

void PictureLibrary::letGo(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(name);
    if (it == pictures_.end()) return;
    Entry& e = it->second;
    // Only once taken from its maker: one still being made is the background's to finish.
    if (e.given || !e.picture.make || e.making || !e.picture.pixels) return;
    e.picture.pixels.reset();
    e.making = std::make_shared<MadeOnce<PixelImage>>(e.picture.make);
    // makeInBackground() skips entries with this mark; makeSoon() does not look at it and can make
    // the picture again.
    e.uploaded = true;
}

std::uint64_t PictureLibrary::serial(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(name);
    return it == pictures_.end() ? 0 : it->second.serial;
}

std::vector<std::string> PictureLibrary::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(pictures_.size());
    for (const auto& [name, e] : pictures_) out.push_back(name);
    return out;
}

} // namespace ts
