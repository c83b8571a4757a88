// Static events: order, one call per subscriber, and changes made while the event is raised.
#include "engine/core/Event.hpp"
#include "engine/runtime/World.hpp"

#include <gtest/gtest.h>
#include <string>

using namespace ts;

namespace {

// Checks whom an event calls, in what order and how often, by having listeners append their
// letters to one shared string. A listener with a victim removes it from inside its own handler,
// either by unsubscribing it or by destroying its object, so the set of subscribers changes while
// the event is being raised.
struct Listener : Component {
    std::string* heard = nullptr;
    char name = '?';
    Event* event = nullptr;
    Listener* victim = nullptr;  // unsubscribed or destroyed by this one's handler
    bool destroyVictim = false;
    void Heard() {
        *heard += name;
        if (!victim) return;
        if (destroyVictim)
            world().destroy(victim->object());
        else
            event->unsubscribe(Event::Handler::of(*victim, &Listener::Heard));
    }
};

} // namespace

TEST(Event, HandlersAreCalledOnceEachInTheOrderTheySubscribed) {
    World world;
    Event event;
    std::string heard;
    Listener* l[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = &world.createObject("L" + std::to_string(i)).addComponent<Listener>();
        l[i]->heard = &heard;
        l[i]->name = char('a' + i);
    }
    // Subscribing as c, a, b, unlike the order of creation, shows that subscription order decides:
    // the raise gives "cab", not "abc".
    for (int i : {2, 0, 1}) EXPECT_TRUE(event.subscribe(Event::Handler::of(*l[i], &Listener::Heard)));
    EXPECT_FALSE(event.subscribe(Event::Handler::of(*l[0], &Listener::Heard)));  // twice pays once
    EXPECT_EQ(event.raise(), 3);
    EXPECT_EQ(heard, "cab");
    EXPECT_TRUE(event.unsubscribe(Event::Handler::of(*l[0], &Listener::Heard)));
    EXPECT_FALSE(event.unsubscribe(Event::Handler::of(*l[0], &Listener::Heard)));
    heard.clear();
    event.raise();
    EXPECT_EQ(heard, "cb");
}

TEST(Event, AHandlerTakenOutDuringTheRaiseIsNotCalledAfterIt) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "unsubscribed");
        World world;
        Event event;
        std::string heard;
        auto& a = world.createObject("A").addComponent<Listener>();
        auto& b = world.createObject("B").addComponent<Listener>();
        a.heard = b.heard = &heard;
        a.name = 'a', b.name = 'b';
        a.event = &event;
        a.victim = &b;
        a.destroyVictim = destroy;
        event.subscribe(Event::Handler::of(a, &Listener::Heard));
        event.subscribe(Event::Handler::of(b, &Listener::Heard));
        event.raise();
        // Otherwise the second raise would make a act on b again, and in the destroyed case b is
        // freed by the frame below.
        a.victim = nullptr;
        world.runFrame();  // a destroyed one is freed here
        event.raise();
        EXPECT_EQ(heard, "aa");  // b never, though it came second in the first raise
        // Only a is left in both cases: a destroyed listener drops out of the count without an
        // unsubscribe call of its own.
        EXPECT_EQ(event.count(), 1u);
    }
}
