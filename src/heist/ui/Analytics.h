// The analytics wrapper: static operations only. The least of it: page views are kept in
// order in `pageViews` and sent nowhere yet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesker::ui {

class Analytics {
public:
    // Reports the page view "/" followed by the name.
    static void loadMap(std::string_view name);

    static std::vector<std::string> pageViews;
};

}  // namespace vesker::ui
