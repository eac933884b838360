package definitions;

// The points guards walk between. A map places them with a "group" (the round) and a "name"
// (their order in it); a post is where a stationary guard stands, an arrival point where the
// police come in (replacements only at those named "spawnWhenCopDies").
import tarnwick.engine.navigation.HotspotComponent;

var patrolPoint = {extend: hotspot, components: [
    {c: HotspotComponent, d: {category: "patrol", group: "guardPatrol", patrolTime: 2}}
]};
var guardPost = {extend: hotspot, components: [
    {c: HotspotComponent, d: {category: "post", name: "guardPost", patrolTime: 10}}
]};
var policeArrivalPoint = {extend: hotspot, components: [
    {c: HotspotComponent, d: {category: "policeArrival", group: "police"}}
]};
var policeReinforcementPoint = {extend: policeArrivalPoint, components: [
    {c: HotspotComponent, d: {name: "spawnWhenCopDies"}}
]};
var fleePoint = {extend: hotspot, components: [
    {c: HotspotComponent, d: {category: "flee", group: "exits"}}
]};
