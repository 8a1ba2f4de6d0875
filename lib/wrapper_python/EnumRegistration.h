#pragma once

namespace API2Py {

// Registers the module's 15 enumerations in a fixed order and exports each one's values to the
// module: a name that several enumerations use ends up as the value of the one registered last.
void registerEnumerations();

}  // namespace API2Py
