#pragma once

namespace API2Py {

// The API classes StrategyBase, GlobalBase, ApiBase, DataApiBase and init_param with their
// functions. Every argument is positional and required: no keyword names, no defaults.
void registerApiClasses();

}  // namespace API2Py
