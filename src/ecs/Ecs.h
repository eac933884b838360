// The entity-component framework's public surface: include this for the engine, entities,
// systems, node lists and signals.
#pragma once

#include "ecs/ClassMap.h"
#include "ecs/GenericListIterator.h"
#include "ecs/core/ComponentMatchingFamily.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "ecs/core/EntityList.h"
#include "ecs/core/Node.h"
#include "ecs/core/NodeList.h"
#include "ecs/core/NodePool.h"
#include "ecs/core/System.h"
#include "ecs/core/SystemList.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"

namespace ecs {

// Registers the framework's classes (Entity, Engine, System, ListIteratingSystem) and the
// component base, and installs the component base's entity hook. Safe to call again.
void registerEcsClasses();

}  // namespace ecs
