#include "race/RaceAnimations.hpp"

#include "engine/motion/Animator.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace ts {
namespace {

constexpr float kTau = glm::two_pi<float>();

glm::quat aboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f)); }
glm::quat aboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }
glm::quat aboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)); }

// A figure: the body itself, then the limbs a model may have.
enum Figure { Self = 0, LegL, LegR, ArmL, ArmR };
const std::vector<std::string> kFigure{"", "LegL", "LegR", "ArmL", "ArmR"};

// Phase in radians of a cycle of `hz` at time t; the modulo keeps float sines precise late on.
float phase(double t, double hz) { return float(std::fmod(t * hz, 1.0)) * kTau; }

// A gait: the body bobs once per step, legs and arms swing opposite each other.
void gait(PartPose* p, double t, double strideHz, float bob, float legSwing, float armSwing) {
    const float a = phase(t, strideHz);
    p[Self].position.y = bob * std::abs(std::sin(a));
    p[LegL].rotation = aboutX(legSwing * std::sin(a));
    p[LegR].rotation = aboutX(-legSwing * std::sin(a));
    p[ArmL].rotation = aboutX(-armSwing * std::sin(a));
    p[ArmR].rotation = aboutX(armSwing * std::sin(a));
}

void idle(const Animator&, double t, PartPose* p) { p[Self].position.y = 0.02f * std::sin(phase(t, 0.5)); }
void run(const Animator&, double t, PartPose* p) { gait(p, t, 1.5, 0.08f, 35.f, 30.f); }
void walk(const Animator&, double t, PartPose* p) { gait(p, t, 0.9, 0.03f, 20.f, 15.f); }

// Leaning into the flight (forward tips down), arms spread, legs trailing.
void flight(const Animator&, double t, PartPose* p) {
    p[Self].position.y = 0.05f * std::sin(phase(t, 1.5));
    p[Self].rotation = aboutX(-25.f);
    p[ArmL].rotation = aboutZ(-70.f);
    p[ArmR].rotation = aboutZ(70.f);
    p[LegL].rotation = aboutX(-20.f);
    p[LegR].rotation = aboutX(-20.f);
}

// Half a turn per second, hopping, arms waving overhead.
void dance(const Animator&, double t, PartPose* p) {
    const float a = phase(t, 2.0);
    p[Self].position.y = 0.05f * std::abs(std::sin(a));
    p[Self].rotation = aboutY(float(std::fmod(t * 180.0, 360.0)));
    p[ArmL].rotation = aboutZ(-120.f + 30.f * std::sin(a));
    p[ArmR].rotation = aboutZ(120.f - 30.f * std::sin(a));
    p[LegL].rotation = aboutX(10.f * std::sin(a));
    p[LegR].rotation = aboutX(-10.f * std::sin(a));
}

void rest(const Animator&, double, PartPose*) {}
void slid(const Animator& a, double, PartPose* p) { p[0].position = a.slideOffset; }

// Drifts up and sways a little, for as long as it lives.
void rise(const Animator&, double t, PartPose* p) {
    p[0].position = {0.15f * std::sin(phase(t, 0.4)), float(1.5 * t), 0.f};
    p[0].rotation = aboutZ(5.f * std::sin(phase(t, 0.4)));
}

} // namespace

std::vector<AnimatorController> RaceAnimations::controllers() {
    std::vector<AnimatorController> c;
    // canRun, isFlying, isDance: dancing wins over flying, flying over running.
    c.push_back({"runner",
                 {"canRun", "isFlying", "isDance"},
                 kFigure,
                 {{"idle", idle}, {"run", run}, {"flight", flight}, {"dance", dance}},
                 [](std::uint32_t f) { return (f & 4u) ? 3 : (f & 2u) ? 2 : (f & 1u) ? 1 : 0; },
                 0.15f});
    c.push_back({"walker", {"canWalk"}, kFigure, {{"idle", idle}, {"walk", walk}},
                 [](std::uint32_t f) { return (f & 1u) ? 1 : 0; }, 0.15f});
    // The blend is the slide: the panel glides between its place and place + slideOffset.
    // A panel uses one of the flags; with both set, closing wins.
    c.push_back({"panel", {"isON", "isClose"}, {""}, {{"rest", rest}, {"on", slid}, {"closed", slid}},
                 [](std::uint32_t f) { return (f & 2u) ? 2 : (f & 1u) ? 1 : 0; }, 0.3f, true});
    c.push_back({"balloon", {}, {""}, {{"rise", rise}}, [](std::uint32_t) { return 0; }, 0.f});
    return c;
}

void registerRaceAnimations() {
    for (AnimatorController& c : RaceAnimations::controllers()) AnimatorController::add(std::move(c));
}

} // namespace ts
