/*
 * Weighs a component's own switch against its object's state and delivers the lifecycle hooks when
 * the outcome changes. setEnabled leads into syncRunning, which compares the wanted state with the
 * delivered one in running_ and acts only on a difference. Timed sequences are handed to the tree
 * with this component as owner, so they can be stopped together.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"

namespace ts {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

SceneTree& Component::tree() const { return object_->tree(); }

std::string_view Component::typeName() const { return type_ ? typeName_ : std::string_view("Component"); }

bool Component::activeAndEnabled() const {
    return enabled_ && !destroying_ && object_ && object_->live_ && object_->activeInHierarchy_;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    syncRunning();
}

void Component::syncRunning() {
    const bool should = activeAndEnabled();
    // A component that has no object yet leaves here, neither wanted nor running, before object_
    // is used.
    if (should == running_) return;
    if (should) {
        if (!created_) {
            // Set before the hook runs, so a nested call from inside onCreate cannot deliver it a
            // second time.
            created_ = true;
            onCreate();
            if (!activeAndEnabled() || running_) return;  // onCreate switched it off, or a nested call ran
        }
        running_ = true;
        // Switching off and on again before the first frame must not queue the component twice.
        if (!firstFrameDone_ && !pendingFirstFrame_) {
            pendingFirstFrame_ = true;
            tree().firstFrameQueue_.push_back(this);
        }
        onEnable();
    } else {
        running_ = false;
        // The object went inactive (or away): its sequences end with it. A disabled component
        // on an active object keeps its sequences running.
        if (!object_->activeInHierarchy_ || destroying_ || !object_->live_) stopAllSequences();
        onDisable();
    }
}

SequenceId Component::startSequence(Sequence sequence) {
    if (!activeAndEnabled()) {
        Log::warningf("a timed sequence of ", typeName(), " on ", object_ ? object_->path() : std::string("?"),
                      " was not started: the component is not active");
        return {};
    }
    return tree().sequences().start(std::move(sequence), this);
}

void Component::stopSequence(SequenceId id) {
    if (object_) tree().sequences().stop(id);
}

void Component::stopAllSequences() {
    if (object_) tree().sequences().stopAll(this);
}

bool Component::sequenceRunning(SequenceId id) const { return object_ && tree().sequences().running(id); }

} // namespace ts
