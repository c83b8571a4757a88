/*
 * Keeps handlers in subscription order and calls them from a copy of the list. Dead handlers are
 * swept out on subscribe as well as on raise, so they do not pile up in an event that is seldom
 * raised.
 */
#include "engine/core/Event.hpp"

#include <algorithm>

namespace ts {

bool Event::subscribe(const Handler& handler) {
    if (!handler.alive()) return false;
    std::erase_if(handlers_, [](const Handler& h) { return !h.alive(); });
    if (std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) return false;
    handlers_.push_back(handler);
    return true;
}

bool Event::unsubscribe(const Handler& handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
}

int Event::raise() {
    std::erase_if(handlers_, [](const Handler& h) { return !h.alive(); });
    // A handler may subscribe or unsubscribe during the loop, which would invalidate iterators
    // into handlers_ itself.
    const std::vector<Handler> snapshot = handlers_;
    int called = 0;
    for (const Handler& h : snapshot) {
        // Still subscribed and still there: a handler before it may have changed either.
        if (!h.alive() || std::find(handlers_.begin(), handlers_.end(), h) == handlers_.end()) continue;
        h.call_(*h.target_.get(), h.method_);
        ++called;
    }
    return called;
}

std::size_t Event::count() const {
    // Dead handlers stay in the list here, so the result can be smaller than its size.
    return std::size_t(std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.alive(); }));
}

} // namespace ts
