"""Generates the event-name tables and the registration of the typed events from the event table
(event_table.events beside this file). The record generator (generate_records.py) calls
build_outputs with the records it has read. Every event of the table that names a payload is
registered; a payload record that no records table describes fails the build, naming the event.

Outputs below the output directory (an include root):
    events/EventNameTable.cpp          the base and extended name tables and their lookups
    events/RegisteredEvents.h          ryn::RegisteredEventType<Id>: the typed event of each id
    events/RegisterAllEvents.cpp       ryn::registerAllEvents(EventFactory&)
    events/testing/EventCatalog.h      X-macro lists of the names and the registered events
"""

import os
import re

TABLE_FILE = "event_table.events"
KINDS = {
    "plain": "::ryn::Event",
    "request": "::ryn::RequestEvent",
    "response": "::ryn::ResponseEvent",
}
BASE_TABLE_LAST_ID = 99
BANNER = "// Generated from lib/records/%s by lib/records/gen_events.py. Do not edit.\n" % TABLE_FILE


class EventTableError(Exception):
    pass


class EventRow:
    def __init__(self, event_id, name, payload, kind, source):
        self.id = event_id
        self.name = name
        self.payload = payload
        self.kind = kind
        self.source = source

    @property
    def is_base(self):
        return 0 <= self.id <= BASE_TABLE_LAST_ID


def read_event_table(path):
    rows = []
    with open(path, encoding="utf-8") as stream:
        for number, raw in enumerate(stream, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            source = "%s:%d" % (os.path.basename(path), number)
            words = line.split()
            if len(words) not in (2, 4):
                raise EventTableError(source + ": a row is `id name` or `id name payload kind`")
            try:
                event_id = int(words[0])
            except ValueError:
                raise EventTableError(source + ": the id is a decimal number") from None
            payload, kind = (words[2], words[3]) if len(words) == 4 else (None, None)
            rows.append(EventRow(event_id, words[1], payload, kind, source))
    check_rows(rows)
    return rows


def check_rows(rows):
    names = set()
    previous = None
    for row in rows:
        if not -2**31 <= row.id < 2**31:
            raise EventTableError(row.source + ": the id is not a 32-bit integer")
        if previous is not None and row.id <= previous:
            raise EventTableError(row.source + ": ids must ascend without repeats")
        previous = row.id
        if not re.fullmatch(r"EN_[A-Z0-9_]+", row.name):
            raise EventTableError(row.source + ": a name is EN_ followed by capitals, digits, _")
        if row.name in names:
            raise EventTableError(row.source + ": the name %s is used twice" % row.name)
        names.add(row.name)
        if row.kind is None:
            continue
        if row.kind not in KINDS:
            raise EventTableError(row.source + ": the kind is plain, request or response")
        if not re.fullmatch(r"(algo|ryn)::[A-Z]\w*", row.payload):
            raise EventTableError(row.source + ": the payload is a record, such as algo::Quote")
        if row.kind != "plain" and row.payload in ("ryn::EVReq", "ryn::EVRsp"):
            raise EventTableError(row.source + ": EVReq and EVRsp are the request and response "
                                  "parts themselves")


def registrations(rows, records_by_name):
    """The rows that name a payload, each checked against the records it names."""
    registered = []
    for row in rows:
        if row.kind is None:
            continue
        record = records_by_name.get(row.payload)
        if record is None:
            raise EventTableError("%s: event %d %s is not registered: no records table describes "
                                  "its payload %s" % (row.source, row.id, row.name, row.payload))
        if not record.codec:
            raise EventTableError("%s: %s has no coding" % (row.source, row.payload))
        registered.append(row)
    return registered


def cpp_string(text):
    return '"%s"' % text


def typed_event(row):
    return "::ryn::EventInheritImp<::%s, %s, %d>" % (row.payload, KINDS[row.kind], row.id)


def emit_name_table(rows):
    lines = [BANNER.rstrip("\n"), '#include "event/EventNames.h"', "",
             '#include "event/EventNameLookup.h"', "", "namespace ryn {", "", "namespace {", ""]

    def array(name, entries):
        lines.append("const EventNameEntry %s[] = {" % name)
        for row in entries:
            lines.append("    {%d, %s}," % (row.id, cpp_string(row.name)))
        lines.append("};")
        lines.append("")

    base = [row for row in rows if row.is_base]
    extended = [row for row in rows if not row.is_base]
    array("kBaseById", base)
    array("kBaseByName", sorted(base, key=lambda row: row.name.encode()))
    array("kExtendedById", extended)
    array("kExtendedByName", sorted(extended, key=lambda row: row.name.encode()))
    lines += [
        "template <size_t Count>",
        "constexpr size_t countOf(const EventNameEntry (&)[Count]) {",
        "    return Count;",
        "}",
        "",
        "}  // namespace",
        "",
        "std::string baseEventIdToName(int32_t id) {",
        "    return EventNameLookup::nameOf(kBaseById, countOf(kBaseById), id);",
        "}",
        "",
        "int32_t baseEventNameToId(const std::string& name, int32_t& id) {",
        "    return EventNameLookup::idOf(kBaseByName, countOf(kBaseByName), name, id);",
        "}",
        "",
        "std::string eventIdToName(int32_t id) {",
        "    return EventNameLookup::nameOf(kExtendedById, countOf(kExtendedById), id);",
        "}",
        "",
        "int32_t eventNameToId(const std::string& name, int32_t& id) {",
        "    return EventNameLookup::idOf(kExtendedByName, countOf(kExtendedByName), name, id);",
        "}",
        "",
        "}  // namespace ryn",
    ]
    return "\n".join(lines) + "\n"


def emit_registered_events(registered, records_by_name):
    lines = ["#pragma once", BANNER.rstrip("\n"),
             "// The typed event of every registered id: RegisteredEventType<Id>::type, with its",
             "// payload record as RegisteredEventType<Id>::payload.",
             "#include <cstdint>", "", '#include "event/EventInheritImp.h"']
    headers = sorted({records_by_name[row.payload].header for row in registered})
    lines += ['#include "%s"' % header for header in headers]
    lines += ["", "namespace ryn {", "", "template <int32_t Id>", "struct RegisteredEventType;", ""]
    for row in registered:
        lines.append("// %d %s" % (row.id, row.name))
        lines.append("template <>")
        lines.append("struct RegisteredEventType<%d> {" % row.id)
        lines.append("    using payload = ::%s;" % row.payload)
        lines.append("    using type = %s;" % typed_event(row))
        lines.append("};")
        lines.append("")
    lines.append("}  // namespace ryn")
    return "\n".join(lines) + "\n"


def emit_registration(registered):
    lines = [BANNER.rstrip("\n"), '#include "event/EventFactory.h"', "",
             '#include "events/RegisteredEvents.h"', "", "namespace ryn {", ""]
    lines.append("void registerAllEvents(EventFactory& factory) {")
    for row in registered:
        lines.append("    factory.registerObject(%d, &RegisteredEventType<%d>::type::create);"
                     % (row.id, row.id))
    lines += ["}", "", "}  // namespace ryn"]
    return "\n".join(lines) + "\n"


def x_macro(name, comment, entries):
    lines = ["// " + comment, "#define %s(X) \\" % name]
    lines += ["    X(%s) \\" % entry for entry in entries]
    lines += ["    /* end */", ""]
    return lines


def emit_catalog(rows, registered):
    lines = ["#pragma once", BANNER.rstrip("\n"),
             "// X-macro lists of the event table, for table-driven tests.",
             '#include "events/RegisteredEvents.h"', ""]
    lines += x_macro("KOLVEX3_FOR_EACH_BASE_EVENT_NAME", "X(id, name): the base table.",
                     ["%d, %s" % (row.id, cpp_string(row.name)) for row in rows if row.is_base])
    lines += x_macro("KOLVEX3_FOR_EACH_EXTENDED_EVENT_NAME", "X(id, name): the extended table.",
                     ["%d, %s" % (row.id, cpp_string(row.name)) for row in rows
                      if not row.is_base])
    lines += x_macro("KOLVEX3_FOR_EACH_REGISTERED_EVENT",
                     "X(id, name, kind): the registered events (RegisteredEventType<id>).",
                     ["%d, %s, %s" % (row.id, cpp_string(row.name), cpp_string(row.kind))
                      for row in registered])
    return "\n".join(lines) + "\n"


def build_outputs(tables_dir, records_by_name):
    """The generated event files as {relative path: content}.

    records_by_name maps a qualified record name ("algo::Quote") to the record generator's record
    (its `header` path and `codec` flag are used)."""
    rows = read_event_table(os.path.join(tables_dir, TABLE_FILE))
    registered = registrations(rows, records_by_name)
    return {
        "events/EventNameTable.cpp": emit_name_table(rows),
        "events/RegisteredEvents.h": emit_registered_events(registered, records_by_name),
        "events/RegisterAllEvents.cpp": emit_registration(registered),
        "events/testing/EventCatalog.h": emit_catalog(rows, registered),
    }
