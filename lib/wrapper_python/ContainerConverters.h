#pragma once

namespace API2Py {

// Registers the conversions of the module's native containers (vectors of texts, int32 and
// records; hash maps of bars and quotes by symbol; the ordered map of code lists) to new Python
// lists and dicts. Nothing converts the other way.
void registerContainerConverters();

}  // namespace API2Py
