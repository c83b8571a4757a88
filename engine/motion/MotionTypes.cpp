/*
 * Pairs each motion and camera component class with the text name it is registered under; a
 * further type needs its own line in registerMotionTypes.
 */
#include "engine/motion/MotionTypes.hpp"

#include "engine/media/Camera.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"

namespace ts {

void registerMotionTypes() {
    registerComponent<WaypointPath>("WaypointPath");
    registerComponent<PathFollower>("PathFollower");
    registerComponent<Animator>("Animator");
    registerComponent<Camera>("Camera");
    registerComponent<CameraRig>("CameraRig");
}

} // namespace ts
