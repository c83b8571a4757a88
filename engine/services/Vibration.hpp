// Vibration: asks the device to vibrate. Every request is recorded (tests read them); the
// platform backend, when it has one, makes the device or the camera shake.
#pragma once

#include <functional>
#include <vector>

namespace ts {

class Vibration {
public:
    void vibrate(int milliseconds);
    const std::vector<int>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    void setBackend(std::function<void(int)> backend) { backend_ = std::move(backend); }
    const std::function<void(int)>& backend() const { return backend_; }

private:
    std::vector<int> requests_;
    std::function<void(int)> backend_;
};

} // namespace ts
