package definitions;

// Memos: notes lying in a level that a crew member picks up; opening one shows its picture
// over the screen (it grows in while the level stands still, and a click closes it).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import vesker.components.ItemComponent;
import vesker.components.MemoComponent;
import vesker.components.LootableComponent;
import vesker.LayerDefinitions;

var memoPicture = {extend: uiButton, components: [
    {c: TransformComponent, d: {scaleX: 0, scaleY: 1}},
    {c: SpriteComponent, d: {sheet: "ui_memo", name: "memo", layer: LayerDefinitions.LAYER_UI}},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "scaleX", values: [0, 1], duration: 0.4,
        easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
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
