// ActiveSwitch: shows or hides its own object from a bound call (Show, Hide). Its operations
// work while the object is inactive, which is what they are for.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class ActiveSwitch : public Component {
public:
    static void describe(Schema<ActiveSwitch>& s);
    void Show();
    void Hide();
};

} // namespace ts
