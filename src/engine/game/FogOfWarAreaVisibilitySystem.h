// The fog of war as an image (package tarnwick.engine.game), priority 16: every frame the
// area each observer sees is painted into the red channel of a 1024 × 1024 fog buffer
// covering ±4096 world units around the origin (`fboScaleFactor` units per pixel), and a
// camera hook draws the camera's picture through the fog shader, which darkens what no
// observer sees. No scene of the game adds it; a scene that does also registers the ray
// components and sets a render-to-texture camera's `afterRender` to this system's.
//
// An observer (FieldOfViewComponent, transform, RaySourceComponent) casts rays from its eye
// towards the ray target points it can see and a fixed fan of default points, sorted by
// direction; the hits make a fan of triangles around the eye, and consecutive hits on faces
// whose normal points along −y add a strip reaching 0.9 units into the wall. The observers
// relaying to an observer are drawn first with their own eyes; each observer is drawn at most
// once a frame (relays may run both ways), and relay entries without sight are skipped.
//
// GL state changed is restored: blending at the end of `update`, the colour mask after the
// red-channel clear, texture unit 0 active after the fog texture is bound on unit 1. A fog
// shader that is missing or does not build is traced with its file; the system then draws
// nothing.
//
// Sections: FogOfWarAreaVisibilitySystem.cpp (life, frame, composition),
// FogOfWarRayTargets.cpp (target points and their culling), FogOfWarPolygons.cpp (the pass).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/game/RayTargets.h"
#include "engine/game/SightComponents.h"
#include "engine/physics/fwd.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "geom/Mat23.h"

namespace tarnwick::engine::game {

class FogOfWarAreaVisibilitySystem : public ecs::tools::ListIteratingSystemOf<FOWNode> {
    QUENDREL_CLASS(FogOfWarAreaVisibilitySystem)
public:
    using Entity = ecs::core::Entity;
    using Vec2 = geom::Vec2;

    FogOfWarAreaVisibilitySystem(int rayCollisionGroup, int rayCollisionTargets);
    ~FogOfWarAreaVisibilitySystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void nodeAdded(FOWNode* node) override;
    void nodeRemoved(FOWNode* node) override;

    // --- The frame and the composition
    // Draws the observer's visible area (after those relaying to it) into the bound buffer.
    virtual void drawNodeFOVToFBO(FieldOfViewComponent& fov, rendering::Texture* texture, bool relayed = false);
    // The camera hook: the camera's picture through the fog shader.
    virtual void afterRender(rendering::CameraComponent& camera);
    virtual void debugDrawFBOToScreen();
    // Debug drawings on `debugCanvas`, in screen pixels through the current camera (nothing
    // without one); the system never calls them. The rays from the eye of the observer being
    // drawn to its target points, drawn ones from yellow towards red, the others gray.
    virtual void debugDrawRays(const std::vector<RayTargetPoint>& points);
    // The normal of a ray hit, one unit long from `point` + `origin`, its green growing with
    // each call; the normal is traced.
    virtual void debugDrawNormal(const Vec2& point, const physics::kit::RayResult& hit, const Vec2& origin);
    // (r << 16) | (g << 8) | b, the inputs not masked.
    virtual int rgbToHex(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

    // --- Target points
    virtual void updateTargetPoints(const std::vector<RayTargetPoint>& points, const Vec2& eyePosition,
                                    double rotation, FieldOfViewComponent& fov);
    virtual void processRayTargetPoints() {}
    virtual bool removeTargePointIfDuplicate(const Vec2& point);
    virtual bool addTargetPointIfDuplicate(const Vec2& point);
    virtual void rayTargetNodeAdded(ecs::core::Node* node);
    virtual void rayTargetNodeRemoved(ecs::core::Node*) {}  // a removed entity's points stay
    virtual void addDefaultRayTargetPoints(FieldOfViewComponent& fov, double halfAngle, int count, double offset,
                                           double radius);
    virtual void setupForFOW(FieldOfViewComponent& fov, core::TransformComponent& transform);
    // Negative when a comes first: by decreasing angle from +y, the zero vector first.
    static int compareRayTargetPoints(const RayTargetPoint& a, const RayTargetPoint& b);

    // Whether two points coincide: within 1.0 on both axes.
    static bool coincide(const Vec2& a, const Vec2& b);

    int rayCollisionGroup = 0;
    int rayCollisionTargets = 0;
    int fboSize = 1024;
    // World units per fog-buffer pixel; a scene may set a finer one before the system is
    // added (the buffer then covers ±fboSize × fboScaleFactor / 2).
    double fboScaleFactor = 8;
    int fboInitialColor = 0;
    bool draw = true;  // false: the frame does nothing and the buffer keeps its content
    float colorWithAlpha = 0;
    bool wasBlendEnabled = false;
    FOWNode* node = nullptr;  // the observer being drawn by update
    Vec2 eyePosition;         // of the observer being drawn, world units
    int normalR = 0, normalG = 0, normalB = 0;  // colour channels of debugDrawNormal

    std::vector<Vec2> allRayTargetPoints;              // every target point added, world units
    std::vector<Vec2> dedupedRayTargetPoints;          // the points rays are cast to
    std::optional<std::vector<Vec2>> dedupedRayTargetPointsArray;  // rebuilt after each added target
    double halfFovInRad = 0;
    double halfNearFovInRad = 0;

    physics::PhysicsSystem* physicsSystem = nullptr;
    rendering::CameraSystem* cameraSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> rayTargetNodes;
    std::optional<physics::kit::InteractionFilter> interactionFilter;
    physics::kit::Ray ray;

    std::unique_ptr<rendering::ShaderProgram> normalShader;
    std::unique_ptr<rendering::ShaderProgram> fowShader;
    int fogTextureUniform = -1;
    int resolutionUniform = -1;
    std::unique_ptr<rendering::TriangleBatch> triangleBatch;
    std::unique_ptr<rendering::SpriteBatch> spriteBatch;
    std::unique_ptr<rendering::FrameBuffer> fogFBO;
    std::unique_ptr<rendering::Texture> fogTexture;
    std::unique_ptr<rendering::LineCanvas> debugCanvas;  // in the system's display container
    std::vector<float> fboVertices;
    std::vector<float> fboUVs;
    Vec2 fboPosition;
    Vec2 fboScale;
    geom::Mat23 fboRenderTransform;

private:
    // One observer's fan: the state of one run of the polygon pass.
    struct Fan;
    void castTowards(Fan& fan, double angle, double length);
    void addFanVertex(Fan& fan, const Vec2& v);
    void addFaceQuad(Fan& fan, const Vec2& previousPoint, const Vec2& point, const Vec2& normal,
                     const Vec2& previousNormal);
    void drawFan(FieldOfViewComponent& fov, rendering::Texture* texture, bool relayed);
    bool refreshNeeded(const FieldOfViewComponent& fov, const Vec2& eyePosition, double worldRotation) const;
    std::unique_ptr<rendering::ShaderProgram> loadShader(const char* fragmentPath);
    void releaseResources();
    bool ready() const { return fowShader && normalShader && fogFBO; }

    std::vector<const FieldOfViewComponent*> drawnThisFrame_;  // each observer once a frame
};

}  // namespace tarnwick::engine::game
