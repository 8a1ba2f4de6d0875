#pragma once

namespace API2Py {

// The value classes (records held by value, with read-write properties and __repr__), in their
// registration order, StrategyPnL excepted.
void registerValueClasses();

// StrategyPnL, registered after the container converters.
void registerStrategyPnLClass();

}  // namespace API2Py
