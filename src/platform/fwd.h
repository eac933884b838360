// Forward declarations of the platform layer, for headers that only pass these around.
#pragma once

namespace platform {

class Application;
class Clock;
class DisplayObject;
class DisplayObjectContainer;
class KeyPoll;
class OpenGLView;
class SdlEventTranslator;
class Stage;
class Window;
struct StageEvent;
struct WindowConfig;
enum class DisplayState;

}  // namespace platform
