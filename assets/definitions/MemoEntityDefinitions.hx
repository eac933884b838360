package definitions;

// Memos: notes lying in a level that a crew member picks up; opening one shows its picture
// over the screen (it grows in while the level stands still, and a click closes it).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.components.ItemComponent;
import vesker.components.MemoComponent;
import vesker.components.LootableComponent;
import vesker.LayerDefinitions;

// The picture is a child of the screen camera, so it stands in the middle of the 1280 x 800
// screen. Its click box is the whole picture. It takes no hover animation: the only tween is its
// grow-in, which the hover wiring would switch off (leaving the picture at no width).
var memoPicture = {components: [
    {c: TransformComponent, d: {x: 640, y: 400, scaleX: 0, scaleY: 1}},
    {c: SpriteComponent, d: {sheet: "ui_memo", name: "memo", layer: LayerDefinitions.LAYER_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {width: 320, height: 400, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "scaleX", values: [0, 1], duration: 0.4,
        easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {components: [
        {c: TransformComponent, d: {y: 170}},
        {c: PixelTextComponent, d: {text: "$memoClose", align: TextAlign.center,
            fontDefinition: {sheet: "ui_fonts", tint: 0x202020, layer: LayerDefinitions.LAYER_UI}}}
    ]}
]};
var memoBase = {components: [
    {c: TransformComponent, d: {scaleX: 0.4, scaleY: 0.4}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-incognito", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    {c: ItemComponent, d: {type: "memo", name: "memo", lootable: true, inventorySpriteName: "ui-base-icon-incognito"}},
    {c: MemoComponent, d: {screenEntity: memoPicture}}
]};
var memoSafeCode = {
    extend: memoBase, components: [{c: ItemComponent, d: {name: "memoSafeCode"}}]};
var memoGuardRota = {
    extend: memoBase, components: [{c: ItemComponent, d: {name: "memoGuardRota"}}]};
