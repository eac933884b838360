// Forward declarations of the classes of engine/spriter/scml, for headers that only name them.
#pragma once

namespace tarnwick::engine::spriter {
class AbstractLibrary;
class ScmlObject;
class XmlElement;
struct SpriterFile;
}  // namespace tarnwick::engine::spriter
