#pragma once
// The names of the event ids. The event model's own ids (0 to 99) have the base table, always
// available; the ids of the trading and strategy services (100 to 9999) have the extended
// table, which initEventNamesAndErrorMessages installs into the event factory. Both tables are
// generated from lib/records/event_table.events.
#include <cstdint>
#include <string>

namespace ryn {

// The base name of an id, or "".
std::string baseEventIdToName(int32_t id);
// 0 with the id stored when the name is a base name; -1, id untouched, otherwise.
int32_t baseEventNameToId(const std::string& name, int32_t& id);

// The extended-table name of an id, or "".
std::string eventIdToName(int32_t id);
// 0 with the id stored when the name is in the extended table; -1, id untouched, otherwise.
int32_t eventNameToId(const std::string& name, int32_t& id);

// Installs the extended table's converters into the event factory (once per process, so that
// threads already looking names up never see them replaced) and builds the error-message table.
void initEventNamesAndErrorMessages();

}  // namespace ryn
