// Event: a list of handlers with no arguments and no result, raised by one side and heard by
// components that come and go (a static event of a long-lived component, for instance).
//
// A handler names a component and one of its member functions. Subscribers subscribe while
// they are enabled and unsubscribe when disabled; a handler whose component is gone (or marked
// for destruction) is never called, even if it never unsubscribed, and is dropped at the next raise. Subscribing the same
// handler again does nothing, so one subscriber is never called twice for one raise.
// raise() calls the handlers in the order they subscribed, over the list as it stood when the
// raise began: a handler subscribed during the raise hears the next one; a component destroyed
// or a handler unsubscribed during the raise is not called after that. Used on the thread of
// the world its subscribers belong to.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ts {

class Event {
public:
    class Handler {
    public:
        Handler() = default;
        template <class C> static Handler of(C& target, void (C::*method)()) {
            static_assert(std::is_base_of_v<Component, C>, "a handler belongs to a component");
            static_assert(sizeof(method) <= sizeof(Bytes), "member function pointers fit the handler");
            Handler h;
            h.target_ = static_cast<Component*>(&target);
            std::memcpy(h.method_.data(), &method, sizeof(method));
            h.call_ = [](Component& c, const Bytes& bytes) {
                void (C::*m)() = nullptr;
                std::memcpy(&m, bytes.data(), sizeof(m));
                (static_cast<C&>(c).*m)();
            };
            return h;
        }
        // The component is still there and not marked for destruction (and the handler is
        // not empty).
        bool alive() const {
            const Component* c = target_.get();
            return call_ && c && !c->markedForDestroy();
        }
        // Same component, same member function.
        friend bool operator==(const Handler& a, const Handler& b) {
            return a.target_.raw() == b.target_.raw() && a.call_ == b.call_ && a.method_ == b.method_;
        }

    private:
        friend class Event;
        using Bytes = std::array<unsigned char, 2 * sizeof(void*)>;
        Ref<Component> target_;
        Bytes method_{};
        void (*call_)(Component&, const Bytes&) = nullptr;
    };

    // False when it was already subscribed (nothing changes) or the handler is empty.
    bool subscribe(const Handler& handler);
    // False when it was not subscribed.
    bool unsubscribe(const Handler& handler);
    // Calls every live handler once; returns how many were called.
    int raise();
    // Live handlers.
    std::size_t count() const;
    void clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};

} // namespace ts
