// Links: opens outbound links (store pages, privacy pages) in the user's browser or store.
//
// Only http:, https: and the store's market: scheme are opened; anything else (an empty link,
// "#", a file: or javascript: address) is logged and refused. The platform's opener runs no
// shell. Every request is recorded with its outcome, so tests can see what was opened.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Links {
public:
    struct Request {
        std::string url;
        bool opened;
    };
    // Returns true only when the platform's opener reports that it opened the link.
    bool open(std::string_view url);
    static bool allowed(std::string_view url);
    // `text` as the value of a query key: letters, digits and "-._~" stay, a blank becomes
    // '+', every other byte %XX. What comes from outside (an application identifier) goes into
    // a link only this way, so it can never add a key, a path or a fragment.
    static std::string queryValue(std::string_view text);

    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Headless: none, the request is recorded and counts as not opened.
    void setOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

private:
    std::vector<Request> requests_;
    std::function<bool(const std::string&)> opener_;
};

} // namespace ts
