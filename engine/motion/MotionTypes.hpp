// Registration of the motion and camera component types (paths, followers, animators, cameras,
// the camera rig) with the scene loader. Idempotent; call it before loading any scene.
#pragma once

namespace ts {

void registerMotionTypes();

} // namespace ts
