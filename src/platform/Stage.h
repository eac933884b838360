// The stage: the root of what the window shows and the dispatcher of the window's events.
//
// Listeners register for an event type by name (StageEvent.h) and are removed by the id that
// registration returned. Dispatch calls the listeners of the type in registration order; a
// listener added during a dispatch first hears the next event, one removed during a dispatch
// is not called any more, even within that dispatch.
//
// Children are drawn in the order added, above the background. The stage does not own them:
// a display object takes itself off the stage when destroyed, and the stage lets go of its
// children when it is destroyed first.
//
// Size is the window's drawable size in pixels with the origin top-left: there is no scaling
// or alignment other than that (the fixed top-left, no-scale behaviour the game asks for).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StageEvent.h"
#include "platform/fwd.h"

namespace platform {

class Stage;

enum class DisplayState {
    NORMAL,                  // a window
    FULL_SCREEN_INTERACTIVE  // borderless full screen at the desktop's size, input enabled
};

class DisplayObject {
public:
    DisplayObject() = default;
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Stage* stage() const { return stage_; }  // null while not on a stage
    // Draws this object; called by the stage with the GL context current.
    virtual void render() = 0;

    bool visible = true;  // false: the display list that holds it skips it

private:
    friend class Stage;  // the stage alone sets stage_, keeping child list and back-link in step
    Stage* stage_ = nullptr;
};

// Display objects drawn in order, bottom first; not owned. Adding one already listed moves it
// to the top. Drawing walks a snapshot, so a child may take itself or others out meanwhile.
class DisplayList {
public:
    void add(DisplayObject& child) {
        remove(child);
        items_.push_back(&child);
    }
    bool remove(DisplayObject& child);
    bool contains(const DisplayObject& child) const;
    std::size_t size() const { return items_.size(); }
    const std::vector<DisplayObject*>& items() const { return items_; }
    void renderAll();

private:
    std::vector<DisplayObject*> items_;
};

using ListenerId = std::uint64_t;  // 0 is never handed out
using Listener = std::function<void(const StageEvent&)>;

class Stage {
public:
    // A stage of this window (not owned; may be null for a stage that only dispatches events:
    // its size is then 0 and its display state is only recorded).
    explicit Stage(Window* window = nullptr);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    ListenerId addEventListener(std::string_view type, Listener listener);
    // False when no listener of that type has this id.
    bool removeEventListener(std::string_view type, ListenerId id);
    std::size_t listenerCount(std::string_view type) const;
    void dispatchEvent(const StageEvent& event);

    int stageWidth() const;
    int stageHeight() const;
    DisplayState displayState() const;
    // Every change of state is followed by at least one "resize" event, at the latest at the
    // end of the next Application::pumpEvents, even where the window system reports none
    // (a window that already had the desktop's size). Setting the current state does nothing.
    void setDisplayState(DisplayState state);

    // The pointer's latest position in stage pixels, as the last mouse event left it.
    double mouseX() const { return mouseX_; }
    double mouseY() const { return mouseY_; }
    void setMousePosition(double x, double y) { mouseX_ = x, mouseY_ = y; }

    // Opaque colour 0xRRGGBB cleared before the children draw in a frame shown; none set:
    // nothing is cleared. While the pictures are left out (leavePicturesOut) there is no
    // background to tell; the colour set stays for when they are back.
    void setBackgroundColor(std::uint32_t rgb) { background_ = rgb; }
    std::optional<std::uint32_t> backgroundColor() const {
        return picturesLeftOut_ ? std::nullopt : background_;
    }

    // Adding a child already on this stage moves it to the top; one on another stage leaves it.
    void addChild(DisplayObject& child);
    bool removeChild(DisplayObject& child);
    bool contains(const DisplayObject& child) const;
    std::size_t numChildren() const { return children_.size(); }

    // Clears the background and renders the children, bottom first, then dispatches
    // "exitFrame". Needs a live GL context. Returns whether the frame is to be shown.
    //
    // A frame nobody is to see (the last frame of a scene that has already ended, drawn just
    // before the next scene loads) is left out: as each frame starts the stage asks the query
    // given to setFrameShownQuery, and for a frame it answers false for the background is not
    // cleared, the children still render (frameShown() tells them to draw nothing into the
    // window) and the window is not swapped (Application), so that the frame shown last stays
    // up until the next one. No query set: every frame is shown.
    bool render();
    void setFrameShownQuery(std::function<bool()> query) { frameShownQuery_ = std::move(query); }
    // Frames whose pictures nobody looks at (runs that step game time): while on, every frame
    // renders as one not shown does, and is still swapped, so the driver's queue goes with it.
    void leavePicturesOut(bool on) { picturesLeftOut_ = on; }
    // False while the stage renders a frame not shown or one whose pictures are left out; true
    // at all other times.
    bool frameShown() const { return frameShown_; }

    // A desktop never loses its GL context; these stand in for the window system doing so.
    // Loss destroys the context for real (every GL object in it dies), then dispatches
    // "glcontextlost"; restore makes a new context current, then dispatches
    // "glcontextrestored". Each returns false and does nothing when it does not apply (no
    // window, already lost / not lost, or the new context could not be made).
    // No GL call may be made between the two.
    bool simulateContextLoss();
    bool simulateContextRestore();

    // Called by Application after each event pump: dispatches the "resize" owed after a
    // display-state change when the window system sent none.
    void flushPendingResize();

private:
    struct Entry {
        std::string type;
        ListenerId id;
        std::shared_ptr<const Listener> listener;
    };
    bool isRegistered(ListenerId id) const;

    Window* window_;
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
    DisplayList children_;
    std::optional<std::uint32_t> background_;
    bool picturesLeftOut_ = false;
    std::function<bool()> frameShownQuery_;
    bool frameShown_ = true;
    DisplayState recordedState_ = DisplayState::NORMAL;  // used only without a window
    bool resizeOwed_ = false;
    double mouseX_ = 0, mouseY_ = 0;
};

}  // namespace platform
