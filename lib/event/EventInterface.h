#pragma once
// The event model in one include: the event and its header, typed events and their body, the
// factory with event creation and names, and the request-id generator.
#include "event/Event.h"
#include "event/EventBody.h"
#include "event/EventFactory.h"
#include "event/EventInheritImp.h"
#include "event/EventNames.h"
#include "event/IdGen.h"
