/*
 * Records page views in memory: loadMap("bank") appends "/bank" to the list.
 */
#include "heist/ui/Analytics.h"

namespace vesker::ui {

std::vector<std::string> Analytics::pageViews;

void Analytics::loadMap(std::string_view name) { pageViews.push_back("/" + std::string(name)); }

}  // namespace vesker::ui
