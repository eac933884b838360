// A display object that draws other display objects: the container in which scenes place the
// few overlays that draw outside the GL renderer. Children are drawn in the order added; the
// container does not own them, and a child must leave it before the child is destroyed.
#pragma once

#include "platform/Stage.h"

namespace platform {

class DisplayObjectContainer : public DisplayObject {
public:
    void addChild(DisplayObject& child) { children_.add(child); }
    bool removeChild(DisplayObject& child) { return children_.remove(child); }
    bool contains(const DisplayObject& child) const { return children_.contains(child); }
    std::size_t numChildren() const { return children_.size(); }
    void render() override { children_.renderAll(); }

private:
    DisplayList children_;
};

}  // namespace platform
