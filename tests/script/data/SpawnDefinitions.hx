package definitions;

var Marker = {
	name : "marker",
	tag : "markers",
	components : [
		{ c : TransformComponent, d : { x : 2.5, y : -1, zIndex : 3 } }
	]
};

var Crate = {
	extend : Marker,
	name : "crate",
	components : [
		{ c : TransformComponent, d : { zIndex : Math.round(4.5) } }
	],
	children : [ Marker ]
};

var Bare = {
	name : "bare"
};
