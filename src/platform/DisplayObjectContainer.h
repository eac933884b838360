// A display object that draws other display objects: the container in which scenes place the
// few overlays that draw outside the GL renderer. Children are drawn in the order added; the
// container does not own them, and a child must leave it before the child is destroyed.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/Stage.h"

namespace platform {

class DisplayObjectContainer : public DisplayObject {
public:
    // Adding a child that is already here moves it to the top.
    void addChild(DisplayObject& child) {
        removeChild(child);
        children_.push_back(&child);
    }
    bool removeChild(DisplayObject& child) {
        auto it = std::find(children_.begin(), children_.end(), &child);
        if (it == children_.end()) return false;
        children_.erase(it);
        return true;
    }
    bool contains(const DisplayObject& child) const {
        return std::find(children_.begin(), children_.end(), &child) != children_.end();
    }
    std::size_t numChildren() const { return children_.size(); }

    void render() override {
        // A child may take itself or others out while drawing.
        std::vector<DisplayObject*> snapshot = children_;
        for (DisplayObject* child : snapshot)
            if (contains(*child)) child->render();
    }

private:
    std::vector<DisplayObject*> children_;
};

}  // namespace platform
