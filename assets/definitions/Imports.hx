package definitions;

// The classes and enumerations every definition file may name by their short names.
// An import of a name the registry does not know is traced and binds nothing.
import tarnwick.engine.Component;
import tarnwick.engine.Game;
import tarnwick.engine.Scene;
import ecs.core.Entity;
import ecs.core.Engine;
import ecs.core.System;
import ecs.tools.ListIteratingSystem;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.GarbageComponent;
import tarnwick.engine.core.TransformSystem;
import tarnwick.engine.core.GarbageCollectorSystem;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.TweenerSystem;
import tarnwick.engine.core.EasingFunctions;
