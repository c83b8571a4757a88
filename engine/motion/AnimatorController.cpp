#include "engine/motion/AnimatorController.hpp"

#include <algorithm>
#include <deque>

namespace ts {
namespace {

// Controllers are never freed: an animator keeps a pointer to its own. A replaced one stays
// behind the newer of its name.
std::deque<AnimatorController>& controllers() {
    static std::deque<AnimatorController> all;
    return all;
}

} // namespace

int AnimatorController::flagIndex(std::string_view flag) const {
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == flag) return int(i);
    return -1;
}

void AnimatorController::add(AnimatorController controller) { controllers().push_back(std::move(controller)); }

const AnimatorController* AnimatorController::find(std::string_view name) {
    const auto& all = controllers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::vector<std::string> AnimatorController::names() {
    std::vector<std::string> out;
    for (const auto& c : controllers())
        if (std::find(out.begin(), out.end(), c.name) == out.end()) out.push_back(c.name);
    return out;
}

} // namespace ts
