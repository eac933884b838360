/*
 * Keeps the list of display objects and the list of listeners, draws the one and calls the other.
 * A frame runs through render: ask whether it is shown, clear the background, draw the children,
 * then dispatch the exit-frame event. Callbacks may change either list while it is being walked,
 * so both walks go over a copy and check each entry against the live list before using it. The
 * window is optional, and the parts that need it fall back to fixed or recorded values or return
 * false.
 */
#include "platform/Stage.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/Window.h"

namespace platform {

DisplayObject::~DisplayObject() {
    if (stage_) stage_->removeChild(*this);
}

bool DisplayList::remove(DisplayObject& child) {
    auto it = std::find(items_.begin(), items_.end(), &child);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

bool DisplayList::contains(const DisplayObject& child) const {
    return std::find(items_.begin(), items_.end(), &child) != items_.end();
}

void DisplayList::renderAll() {
    // A child removed during the walk fails the contains check, which compares addresses and comes
    // before the child is used; one added during the walk is first drawn next frame.
    std::vector<DisplayObject*> snapshot = items_;
    for (DisplayObject* child : snapshot)
        if (contains(*child) && child->visible) child->render();
}

Stage::Stage(Window* window) : window_(window) {}

Stage::~Stage() {
    // Clears the back-links, so that a child outliving the stage does not call removeChild on it
    // from its destructor.
    for (DisplayObject* child : children_.items()) child->stage_ = nullptr;
}

// ---- listeners -----------------------------------------------------------------------------

ListenerId Stage::addEventListener(std::string_view type, Listener listener) {
    ListenerId id = nextId_++;
    listeners_.push_back({std::string(type), id, std::make_shared<const Listener>(std::move(listener))});
    return id;
}

bool Stage::removeEventListener(std::string_view type, ListenerId id) {
    // Id and type must both match: a valid id given with another type removes nothing.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Entry& e) { return e.id == id && e.type == type; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

std::size_t Stage::listenerCount(std::string_view type) const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.type == type; }));
}

bool Stage::isRegistered(ListenerId id) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.id == id; });
}

void Stage::dispatchEvent(const StageEvent& event) {
    // Any resize settles the debt, whoever sent it. It is cleared before the listeners run, so a
    // display-state change made by one of them is owed a resize of its own.
    if (event.type == events::RESIZE) resizeOwed_ = false;
    // Listeners may add or remove listeners while we walk: walk a snapshot, and skip any
    // entry removed in the meantime. The shared pointer keeps a running listener alive even
    // if it removes itself.
    std::vector<std::pair<ListenerId, std::shared_ptr<const Listener>>> snapshot;
    for (const Entry& e : listeners_)
        if (e.type == event.type) snapshot.emplace_back(e.id, e.listener);
    for (const auto& [id, listener] : snapshot)
        if (isRegistered(id)) (*listener)(event);
}

// ---- size and display state ----------------------------------------------------------------

int Stage::stageWidth() const { return window_ ? window_->drawableWidth() : 0; }
int Stage::stageHeight() const { return window_ ? window_->drawableHeight() : 0; }

DisplayState Stage::displayState() const { return window_ ? window_->displayState() : recordedState_; }

void Stage::setDisplayState(DisplayState state) {
    if (state == displayState()) return;
    if (window_)
        window_->setDisplayState(state);
    else
        recordedState_ = state;
    resizeOwed_ = true;
}

void Stage::flushPendingResize() {
    if (resizeOwed_) dispatchEvent(StageEvent(events::RESIZE));
}

// ---- children ------------------------------------------------------------------------------

void Stage::addChild(DisplayObject& child) {
    // Leaves the other stage first, since a child has one back-link and its destructor would clean
    // up only the stage that link names.
    if (child.stage_ && child.stage_ != this) child.stage_->removeChild(child);
    children_.add(child);
    child.stage_ = this;
}

bool Stage::removeChild(DisplayObject& child) {
    if (!children_.remove(child)) return false;
    child.stage_ = nullptr;
    return true;
}

bool Stage::contains(const DisplayObject& child) const { return children_.contains(child); }

bool Stage::render() {
    // A copy: the query may replace itself.
    const std::function<bool()> query = frameShownQuery_;
    const bool shown = !query || query();
    // Puts the flag back to true however the function is left, even by an exception from a child.
    // It does so after the exit-frame dispatch, so those listeners still see this frame's value.
    struct Restore {
        bool& flag;
        ~Restore() { flag = true; }
    } restore{frameShown_};
    // Two reasons not to draw meet here, but the return value is the query's answer alone. With
    // the query true and pictures left out, children see false while the caller gets true and
    // still swaps.
    frameShown_ = shown && !picturesLeftOut_;
    if (background_ && frameShown_) {
        const std::uint32_t c = *background_;
        // Each 8-bit part is scaled to 0 to 1: 0xFF8000 gives red 1, green about 0.5 and blue 0.
        glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    children_.renderAll();
    dispatchEvent(StageEvent(events::EXIT_FRAME));
    return shown;
}

// ---- context loss --------------------------------------------------------------------------

bool Stage::simulateContextLoss() {
    if (!window_ || !window_->contextLive()) return false;
    window_->destroyContext();
    dispatchEvent(StageEvent(events::CONTEXT_LOST));
    return true;
}

bool Stage::simulateContextRestore() {
    if (!window_ || window_->contextLive()) return false;
    // No event is sent on failure, and the context still counts as lost, so the call can be made
    // again.
    if (!window_->createContext()) return false;
    dispatchEvent(StageEvent(events::CONTEXT_RESTORED));
    return true;
}

}  // namespace platform
