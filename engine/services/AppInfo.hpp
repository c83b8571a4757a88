// AppInfo: facts about this build. The application identifier is a build setting
// (TAPSTRIDE_APP_ID) that --app-id overrides. The page address is where the game is played in a
// browser: a challenge link is that address with "#ghost=" and the run's code.
#pragma once

#include <string>

namespace ts {

class AppInfo {
public:
    static constexpr const char* kBuildAppId = TAPSTRIDE_APP_ID;
    // The published page, for the desktop's challenge links; empty while none is published,
    // and the desktop then shares the code alone. The browser sets its own address instead.
    static constexpr const char* kBuildPageAddress = "";

    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    // An http or https address without a fragment, or empty (no page known).
    const std::string& pageAddress() const { return pageAddress_; }
    void setPageAddress(std::string address) { pageAddress_ = std::move(address); }

private:
    std::string id_ = kBuildAppId;
    std::string pageAddress_ = kBuildPageAddress;
};

} // namespace ts
