/*
 * Defines the counter engine's entities; the counter key and value are plain structs.
 */
#include "platform/entities/DuveCounters.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(CounterEngineStatus);
QEL_DEFINE(CounterEnginePollStatus);
QEL_DEFINE(AclCounterMemory);

}  // namespace Hardware::Duve
