// AppInfo: facts about this build. The application identifier is a build setting
// (TAPSTRIDE_APP_ID) that --app-id overrides.
#pragma once

#include <string>

namespace ts {

class AppInfo {
public:
    static constexpr const char* kBuildAppId = TAPSTRIDE_APP_ID;

    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }

private:
    std::string id_ = kBuildAppId;
};

} // namespace ts
