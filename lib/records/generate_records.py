#!/usr/bin/env python3
"""Generates the record classes from the description tables (*.records) beside this script.

Each table describes one family of records. A record block starts with a `record` line and lists
one field per line:

    # comment
    record Quote static json=stream
      1   symbol      string
      23  bids        list<QtyPrice>
      29  timeSpan    int64

Record options (after the name):
    static          the record has the static `className` ("algo.Quote")
    json=object     `writeToJson`
    json=string     `writeToJson` and `writeToJsonString`
    json=stream     both, and the stream insertion operator
    ns=ryn          the record lives in namespace ryn (class-name text "ev::Name"); default algo
    nocodec         the record has no `readFrom` / `writeTo` (in-memory records)
    jsonread        `readFromJson`: resetDefault, then each field from the member of its key

Field line: tag (or `-` for a field without a tag), name, type, then flags:
    default=V       the default value (numbers, true/false, or a text in double quotes)
    required        decoding fails when the field is absent; the encoder always writes it
    always          written even at its default
    enum            an enumeration field: decoded through a temporary holding the default and
                    left alone by resetDefault
    noreset         a scalar that resetDefault leaves alone
    mask            the JSON form shows "***" instead of the value
    nojson          left out of the JSON form
    key=K           the JSON key when it differs from the field name

Types: bool int8 int16 int32 int64 uint32 float double string bytes, list<T>, map<K,V> and the
name of another record (nested record, always written).

Outputs below the output directory (an include root):
    records/<ns>/<Name>.h and .cpp   one class per record
    records/AllRecords.h             every record header
    records/testing/FillEveryField.h test helper filling every field with a non-default value
    records/testing/FillEveryFieldDefinitions.h  its definitions, for one test-support source
    records/testing/RecordCatalog.h  X-macro lists of the records, for table-driven tests
and the event files that gen_events.py makes from event_table.events (see there).

`--list` prints the files that a run writes (the .cpp files first line by line, then the rest),
without writing anything. Files whose content did not change are not rewritten, so that a change
of the script rebuilds only what it really changes.
"""

import argparse
import glob
import os
import re
import sys

import gen_events  # the event tables (event_table.events), generated alongside

SCALARS = {
    "bool": "bool",
    "int8": "int8_t",
    "int16": "int16_t",
    "int32": "int32_t",
    "int64": "int64_t",
    "uint32": "uint32_t",
    "float": "float",
    "double": "double",
}
JSON_KINDS = ("object", "string", "stream")
NAMESPACES = {"algo": "algo", "ryn": "ev"}


class TableError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Types
# ---------------------------------------------------------------------------------------------


class FieldType:
    """A field type: kind is scalar, string, bytes, list, map or record."""

    def __init__(self, kind, word=None, element=None, key=None, value=None, record=None):
        self.kind = kind
        self.word = word
        self.element = element
        self.key = key
        self.value = value
        self.record = record  # qualified name "algo::Quote" once resolved, else the bare name

    def walk(self):
        yield self
        for inner in (self.element, self.key, self.value):
            if inner is not None:
                yield from inner.walk()


def split_type_arguments(text):
    depth = 0
    parts, current = [], ""
    for char in text:
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    parts.append(current)
    return [part.strip() for part in parts]


def parse_type(text):
    text = text.strip()
    if text in SCALARS:
        return FieldType("scalar", word=text)
    if text == "string":
        return FieldType("string")
    if text == "bytes":
        return FieldType("bytes")
    match = re.fullmatch(r"(list|map)<(.*)>", text)
    if match:
        arguments = split_type_arguments(match.group(2))
        if match.group(1) == "list":
            if len(arguments) != 1:
                raise TableError("list takes one type: " + text)
            return FieldType("list", element=parse_type(arguments[0]))
        if len(arguments) != 2:
            raise TableError("map takes two types: " + text)
        key = parse_type(arguments[0])
        if key.kind not in ("scalar", "string"):
            raise TableError("map keys are numbers or strings: " + text)
        return FieldType("map", key=key, value=parse_type(arguments[1]))
    if re.fullmatch(r"(\w+::)?[A-Z]\w*", text):
        return FieldType("record", record=text)
    raise TableError("unknown type: " + text)


def cpp_type(field_type):
    kind = field_type.kind
    if kind == "scalar":
        return SCALARS[field_type.word]
    if kind == "string":
        return "std::string"
    if kind == "bytes":
        return "std::vector<char>"
    if kind == "list":
        return "std::vector<%s>" % cpp_type(field_type.element)
    if kind == "map":
        return "std::map<%s, %s>" % (cpp_type(field_type.key), cpp_type(field_type.value))
    return "::" + field_type.record


# ---------------------------------------------------------------------------------------------
# Tables
# ---------------------------------------------------------------------------------------------


class Field:
    def __init__(self, tag, name, field_type, flags, source):
        self.tag = tag
        self.name = name
        self.type = field_type
        self.required = "required" in flags
        self.always = "always" in flags or self.required or field_type.kind == "record"
        self.enum = "enum" in flags
        self.noreset = "noreset" in flags
        self.mask = "mask" in flags
        self.nojson = "nojson" in flags
        self.json_key = flags.get("key", name)
        self.default = flags.get("default")
        self.source = source
        if self.enum and not (field_type.kind == "scalar" and field_type.word == "int32"):
            raise TableError("%s: only int32 fields are enumerations" % source)
        if self.default is not None and field_type.kind not in ("scalar", "string"):
            raise TableError("%s: only scalars and strings take a default" % source)

    @property
    def is_scalar(self):
        return self.type.kind == "scalar"

    @property
    def word(self):
        return self.type.word if self.is_scalar else None

    @property
    def resettable(self):
        """Set back to its default by resetDefault (scalars and strings, not enumerations)."""
        return self.type.kind in ("scalar", "string") and not self.enum and not self.noreset

    def default_literal(self):
        kind = self.type.kind
        if kind == "string":
            if self.default is None:
                return None
            if not (self.default.startswith('"') and self.default.endswith('"')):
                raise TableError("%s: a text default is written in double quotes" % self.source)
            return self.default
        if kind != "scalar":
            return None
        word = self.word
        value = self.default
        if word == "bool":
            if value not in (None, "true", "false"):
                raise TableError("%s: bool default is true or false" % self.source)
            return value or "false"
        if word in ("float", "double"):
            number = float(value) if value is not None else 0.0
            text = repr(number)
            return text + ("f" if word == "float" else "")
        number = int(value) if value is not None else 0
        if word == "uint32":
            return "%du" % number
        return "%d" % number


class Record:
    def __init__(self, name, options, table, line):
        self.name = name
        self.table = table
        self.namespace = options.pop("ns", "algo")
        if self.namespace not in NAMESPACES:
            raise TableError("%s:%d: unknown namespace %s" % (table, line, self.namespace))
        self.static_name = options.pop("static", None) is not None
        self.codec = options.pop("nocodec", None) is None
        self.json_read = options.pop("jsonread", None) is not None
        self.json = options.pop("json", None)
        if self.json is not None and self.json not in JSON_KINDS:
            raise TableError("%s:%d: json=%s" % (table, line, self.json))
        if options:
            raise TableError("%s:%d: unknown record options %s" % (table, line, sorted(options)))
        self.fields = []

    @property
    def qualified(self):
        return "%s::%s" % (self.namespace, self.name)

    @property
    def class_name_text(self):
        return "%s::%s" % (NAMESPACES[self.namespace], self.name)

    @property
    def header(self):
        return "records/%s/%s.h" % (self.namespace, self.name)

    @property
    def source(self):
        return "records/%s/%s.cpp" % (self.namespace, self.name)

    def nested_records(self):
        names = []
        for field in self.fields:
            for part in field.type.walk():
                if part.kind == "record" and part.record not in names:
                    names.append(part.record)
        return names


def parse_flags(words, source):
    flags = {}
    for word in words:
        if "=" in word:
            key, value = word.split("=", 1)
            flags[key] = value
        elif word in ("required", "always", "enum", "noreset", "mask", "nojson"):
            flags[word] = True
        else:
            raise TableError("%s: unknown flag %s" % (source, word))
    return flags


def tokenize(line):
    """Splits a table line into words; a text in double quotes stays one word."""
    return re.findall(r'\S*"[^"]*"\S*|\S+', line)


def read_table(path):
    records = []
    current = None
    with open(path, encoding="utf-8") as stream:
        for number, raw in enumerate(stream, 1):
            line = strip_comment_outside_quotes(raw).rstrip()
            if not line.strip():
                continue
            source = "%s:%d" % (os.path.basename(path), number)
            words = tokenize(line)
            if words[0] == "record":
                if len(words) < 2:
                    raise TableError(source + ": record without a name")
                options = {}
                for word in words[2:]:
                    key, _, value = word.partition("=")
                    options[key] = value if value else True
                current = Record(words[1], options, os.path.basename(path), number)
                records.append(current)
                continue
            if current is None:
                raise TableError(source + ": field outside a record")
            if len(words) < 3:
                raise TableError(source + ": a field needs a tag, a name and a type")
            tag = None if words[0] == "-" else int(words[0])
            if tag is not None and not 0 <= tag <= 255:
                raise TableError(source + ": tags run from 0 to 255")
            field = Field(tag, words[1], parse_type(words[2]), parse_flags(words[3:], source),
                          source)
            current.fields.append(field)
    return records


def strip_comment_outside_quotes(line):
    inside = False
    for index, char in enumerate(line):
        if char == '"':
            inside = not inside
        elif char == "#" and not inside:
            return line[:index]
    return line


def resolve(records):
    by_name = {}
    for record in records:
        if record.qualified in by_name:
            raise TableError("record %s is described twice" % record.qualified)
        by_name[record.qualified] = record
    for record in records:
        tags = [field.tag for field in record.fields if field.tag is not None]
        if record.codec:
            if len(tags) != len(record.fields):
                raise TableError("%s: every coded field needs a tag" % record.qualified)
            if tags != sorted(tags) or len(set(tags)) != len(tags):
                raise TableError("%s: tags must ascend without repeats" % record.qualified)
        for field in record.fields:
            for part in field.type.walk():
                if part.kind != "record":
                    continue
                name = part.record if "::" in part.record else "%s::%s" % (
                    record.namespace, part.record)
                if name not in by_name:
                    raise TableError("%s: unknown record %s" % (field.source, part.record))
                part.record = name
                nested = by_name[name]
                if record.codec and not nested.codec:
                    raise TableError("%s: %s has no coding" % (field.source, name))
                if record.json and field_in_json(field) and not nested.json:
                    raise TableError("%s: %s has no JSON form" % (field.source, name))
    return by_name


def field_in_json(field):
    return not field.nojson


def dependency_order(records, by_name):
    ordered, seen = [], set()

    def visit(record, path):
        if record.qualified in seen:
            return
        if record.qualified in path:
            raise TableError("records nest in a cycle: " + " -> ".join(path))
        for nested in record.nested_records():
            visit(by_name[nested], path + [record.qualified])
        seen.add(record.qualified)
        ordered.append(record)

    for record in sorted(records, key=lambda r: r.qualified):
        visit(record, [])
    return ordered


# ---------------------------------------------------------------------------------------------
# C++ emission helpers
# ---------------------------------------------------------------------------------------------


class Code:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def line(self, text=""):
        self.lines.append(("    " * self.depth + text) if text else "")

    def open(self, text):
        self.line(text + " {")
        self.depth += 1

    def close(self, text="}"):
        self.depth -= 1
        self.line(text)

    def text(self):
        return "\n".join(self.lines) + "\n"


def member_declaration(field):
    literal = field.default_literal()
    initializer = (" = " + literal) if literal is not None else ""
    if field.type.kind == "string" and literal is not None:
        initializer = "{%s}" % literal
    return "%s %s%s;" % (cpp_type(field.type), field.name, initializer)


def not_default_condition(field):
    """The C++ condition under which an optional field is written."""
    kind = field.type.kind
    if kind == "string":
        literal = field.default_literal()
        return ("%s != %s" % (field.name, literal)) if literal else "!%s.empty()" % field.name
    if kind in ("bytes", "list", "map"):
        return "!%s.empty()" % field.name
    if field.word in ("float", "double"):
        return "!ryn::RecordCoding::isNear(%s, %s)" % (field.name, field.default_literal())
    if field.word == "bool":
        return ("!%s" if field.default_literal() == "true" else "%s") % field.name
    return "%s != %s" % (field.name, field.default_literal())


def write_statement(field):
    word = field.word
    tag = field.tag
    if word == "bool":
        return "writer.write(static_cast<char>(%s ? 1 : 0), %d);" % (field.name, tag)
    if word == "int8":
        return "writer.write(static_cast<char>(%s), %d);" % (field.name, tag)
    if word == "uint32":
        return "writer.write(static_cast<int64_t>(%s), %d);" % (field.name, tag)
    return "writer.write(%s, %d);" % (field.name, tag)


def read_statements(field):
    word = field.word
    name = field.name
    if field.enum:
        return read_through(field, "int32_t", field.default_literal(), "%s")
    if word == "bool":
        return read_through(field, "char", "%s ? 1 : 0" % name, "%s != 0")
    if word == "int8":
        return read_through(field, "char", "static_cast<char>(%s)" % name, "static_cast<int8_t>(%s)")
    if word == "int16":
        return read_through(field, "int32_t", name, "static_cast<int16_t>(%s)")
    if word == "uint32":
        # Carried as a 64-bit integer; the low 32 bits are kept.
        return read_through(field, "int64_t", name, "static_cast<uint32_t>(%s)")
    return ["reader.read(%s, %d, %s);" % (name, field.tag, required_literal(field))]


def read_through(field, local_type, initial, stored):
    """Reads a field whose C++ type the stream does not carry: into a local of a type it does
    carry (starting from `initial`, kept when the field is absent), then stores the local through
    the `stored` conversion pattern."""
    local = field.name + "Value"
    return ["%s %s = %s;" % (local_type, local, initial),
            "reader.read(%s, %d, %s);" % (local, field.tag, required_literal(field)),
            "%s = %s;" % (field.name, stored % local)]


def required_literal(field):
    return "true" if field.required else "false"


def reset_statement(field):
    if field.type.kind == "string":
        literal = field.default_literal()
        return ("%s = %s;" % (field.name, literal)) if literal else "%s.clear();" % field.name
    return "%s = %s;" % (field.name, field.default_literal())


class Names:
    """Fresh local variable names for the nested container code of the fill helpers."""

    def __init__(self):
        self.count = 0

    def fresh(self, stem):
        self.count += 1
        return "%s%d" % (stem, self.count)


def json_value(field):
    """The C++ expression of a field's JSON value (the framework's makers take every type that
    occurs in JSON forms, containers and nested records included)."""
    if field.mask:
        return 'sdkzif::toJsonValue("***")'
    kind = field.type.kind
    if kind == "bytes":
        return "sdkzif::toJsonValue(std::string(%s.begin(), %s.end()))" % (field.name, field.name)
    if kind == "scalar" and field.word in ("int8", "int16"):
        return "sdkzif::toJsonValue(static_cast<int32_t>(%s))" % field.name
    if kind == "scalar" and field.word == "uint32":
        return "sdkzif::toJsonValue(static_cast<int64_t>(%s))" % field.name
    if kind == "scalar" and field.word == "float":
        return "sdkzif::toJsonValue(static_cast<double>(%s))" % field.name
    return "sdkzif::toJsonValue(%s)" % field.name


# Test fill values ------------------------------------------------------------------------------


def fill_statements(code, field_type, target, seed, names, default_literal=None):
    """Emits statements that give `target` a non-default value derived from `seed`."""
    kind = field_type.kind
    seed = "(%s)" % seed
    if kind == "scalar":
        word = field_type.word
        default = default_literal or {"bool": "false", "float": "0.0f"}.get(word, "0")
        if word == "bool":
            code.line("%s = !%s;" % (target, default))
        elif word == "int8":
            code.line("%s = static_cast<int8_t>(ryn::test::otherThan<int32_t>(%s, 7 + %s %% 90));"
                      % (target, default, seed))
        elif word == "int16":
            code.line("%s = static_cast<int16_t>(ryn::test::otherThan<int32_t>(%s, 300 + %s));"
                      % (target, default, seed))
        elif word == "int32":
            code.line("%s = ryn::test::otherThan<int32_t>(%s, 70000 + %s);"
                      % (target, default, seed))
        elif word == "int64":
            code.line("%s = ryn::test::otherThan<int64_t>(%s, INT64_C(5000000000) + %s);"
                      % (target, default, seed))
        elif word == "uint32":
            code.line("%s = ryn::test::otherThan<uint32_t>(%s, 3000000000u + "
                      "static_cast<uint32_t>(%s));" % (target, default, seed))
        elif word == "float":
            code.line("%s = ryn::test::otherThan<float>(%s, 2.5f + static_cast<float>(%s));"
                      % (target, default, seed))
        else:
            code.line("%s = ryn::test::otherThan<double>(%s, 1024.25 + %s);"
                      % (target, default, seed))
    elif kind == "string":
        code.line("%s = ryn::test::textFor(\"%s\", %s);"
                  % (target, target.split(".")[-1].split("[")[0], seed))
    elif kind == "bytes":
        code.line("%s = ryn::test::bytesFor(%s);" % (target, seed))
    elif kind == "record":
        code.line("fillEveryField(%s, %s + 1);" % (target, seed))
    elif kind == "list":
        code.line("%s.clear();" % target)
        index = names.fresh("index")
        element = names.fresh("element")
        code.open("for (int32_t %s = 0; %s < 2; ++%s)" % (index, index, index))
        code.line("%s %s{};" % (cpp_type(field_type.element), element))
        fill_statements(code, field_type.element, element, "%s * 3 + %s" % (seed, index), names)
        code.line("%s.push_back(%s);" % (target, element))
        code.close()
    else:
        code.line("%s.clear();" % target)
        index = names.fresh("index")
        key = names.fresh("key")
        value = names.fresh("value")
        code.open("for (int32_t %s = 0; %s < 2; ++%s)" % (index, index, index))
        code.line("%s %s{};" % (cpp_type(field_type.key), key))
        fill_statements(code, field_type.key, key, "%s * 5 + %s" % (seed, index), names)
        code.line("%s %s{};" % (cpp_type(field_type.value), value))
        fill_statements(code, field_type.value, value, "%s * 7 + %s" % (seed, index), names)
        code.line("%s[%s] = %s;" % (target, key, value))
        code.close()


# ---------------------------------------------------------------------------------------------
# Files
# ---------------------------------------------------------------------------------------------

BANNER = "// Generated from lib/records/%s by lib/records/generate_records.py. Do not edit.\n"


def generated_header():
    """The start of a header made from all the tables: its guard and the note that it is made."""
    code = Code()
    code.lines.append("#pragma once")
    code.lines.append("// Generated by lib/records/generate_records.py. Do not edit.")
    return code


def standard_includes(record):
    includes = {"<cstdint>", "<string>"}
    for field in record.fields:
        for part in field.type.walk():
            if part.kind in ("list", "bytes"):
                includes.add("<vector>")
            if part.kind == "map":
                includes.add("<map>")
    if record.json == "stream":
        includes.add("<ostream>")
    return sorted(includes)


def emit_header(record, by_name):
    code = Code()
    code.lines.append("#pragma once")
    code.lines.append(BANNER.rstrip("\n") % record.table)
    for include in standard_includes(record):
        code.line("#include %s" % include)
    code.line()
    if record.codec:
        code.line('#include "codec/TteSizeBound.h"')
    code.line('#include "codec/TteStructBase.h"')
    if record.json or record.json_read:
        code.line('#include "util/JsonValue.h"')
    for nested in record.nested_records():
        code.line('#include "%s"' % by_name[nested].header)
    code.line()
    if record.codec:
        code.line("namespace sdkzif {")
        code.line("class TteReader;")
        code.line("class TteWriter;")
        code.line("}  // namespace sdkzif")
        code.line()
    code.line("namespace %s {" % record.namespace)
    code.line()
    code.open("class %s : public sdkzif::TteStructBase" % record.name)
    code.depth -= 1
    code.line("public:")
    code.depth += 1
    for field in record.fields:
        code.line(member_declaration(field))
    code.line()
    # Defined (as defaults) in the source file, so that every user of the record does not
    # compile the copies of its nested containers again.
    code.line("%s();" % record.name)
    code.line("%s(const %s& other);" % (record.name, record.name))
    code.line("%s(%s&& other) noexcept;" % (record.name, record.name))
    code.line("%s& operator=(const %s& other);" % (record.name, record.name))
    code.line("%s& operator=(%s&& other) noexcept;" % (record.name, record.name))
    code.line("~%s() override;" % record.name)
    code.line()
    code.line("// \"%s\"" % record.class_name_text)
    code.line("std::string getClassName() const override;")
    if record.static_name:
        code.line("// \"%s\"" % record.class_name_text.replace("::", "."))
        code.line("static std::string className();")
    code.line()
    code.line("// Scalars and texts back to their defaults; containers, nested records and")
    code.line("// enumeration fields are left as they are.")
    code.line("void resetDefault();")
    if record.codec:
        code.line("void readFrom(sdkzif::TteReader& reader);")
        code.line("void writeTo(sdkzif::TteWriter& writer) const;")
        emit_size_bound(code, record)
    if record.json:
        code.line()
        code.line("sdkzif::JsonValuePtr writeToJson() const;")
        if record.json in ("string", "stream"):
            code.line("std::string writeToJsonString() const;")
    if record.json_read:
        code.line()
        code.line("// Resets as resetDefault does, then reads each field from the member of its key;")
        code.line("// a value that is not an object raises TC_Json_Exception.")
        code.line("void readFromJson(const sdkzif::JsonValuePtr& value);")
    code.line()
    code.line("// Field-by-field equality; the precision byte is not compared.")
    code.line("bool operator==(const %s& other) const;" % record.name)
    code.line("bool operator!=(const %s& other) const { return !(*this == other); }" % record.name)
    code.close("};")
    if record.json == "stream":
        code.line()
        code.line("std::ostream& operator<<(std::ostream& stream, const %s& record);" % record.name)
    code.line()
    code.line("}  // namespace %s" % record.namespace)
    return code.text()


def emit_source(record):
    code = Code()
    code.lines.append(BANNER.rstrip("\n") % record.table)
    code.line('#include "%s"' % record.header)
    code.line()
    if record.json == "stream":
        code.line("#include <ostream>")
    if record.codec:
        code.line('#include "codec/TteReader.h"')
        code.line('#include "codec/TteWriter.h"')
        code.line('#include "records/RecordCoding.h"')
    if record.json_read:
        code.line('#include "records/JsonFieldReader.h"')
    if record.json:
        code.line('#include "util/JsonValueObj.h"')
        code.line('#include "util/ToJsonValue.h"')
        if record.json in ("string", "stream"):
            code.line('#include "util/TC_Json.h"')
    code.line()
    code.line("namespace %s {" % record.namespace)
    code.line()
    name = record.name
    code.line("%s::%s() = default;" % (name, name))
    code.line("%s::%s(const %s& other) = default;" % (name, name, name))
    code.line("%s::%s(%s&& other) noexcept = default;" % (name, name, name))
    code.line("%s& %s::operator=(const %s& other) = default;" % (name, name, name))
    code.line("%s& %s::operator=(%s&& other) noexcept = default;" % (name, name, name))
    code.line("%s::~%s() = default;" % (name, name))
    code.line()
    code.open("std::string %s::getClassName() const" % name)
    code.line('return "%s";' % record.class_name_text)
    code.close()
    if record.static_name:
        code.line()
        code.open("std::string %s::className()" % name)
        code.line('return "%s";' % record.class_name_text.replace("::", "."))
        code.close()
    code.line()
    resettable = [field for field in record.fields if field.resettable]
    code.open("void %s::resetDefault()" % name)
    for field in resettable:
        code.line(reset_statement(field))
    code.close()
    if record.codec:
        emit_read_from(code, record, resettable)
        emit_write_to(code, record)
    if record.json:
        emit_json(code, record)
    if record.json_read:
        emit_json_read(code, record)
    code.line()
    code.open("bool %s::operator==(const %s& other) const" % (name, name))
    if record.fields:
        comparisons = ["%s == other.%s" % (field.name, field.name) for field in record.fields]
        code.line("return " + ("\n" + "    " * code.depth + "       && ").join(comparisons) + ";")
    else:
        code.line("(void)other;")
        code.line("return true;")
    code.close()
    code.line()
    code.line("}  // namespace %s" % record.namespace)
    return code.text()


def emit_read_from(code, record, resettable):
    code.line()
    code.open("void %s::readFrom(sdkzif::TteReader& reader)" % record.name)
    if resettable:
        code.line("resetDefault();")
    code.line("reader.beginRecord();")
    for field in record.fields:
        for statement in read_statements(field):
            code.line(statement)
    code.line("reader.endRecord(precision);")
    code.close()


def emit_write_to(code, record):
    code.line()
    code.open("void %s::writeTo(sdkzif::TteWriter& writer) const" % record.name)
    code.line("// A record not nested in another sizes the buffer once for all it holds.")
    code.line("if (!writer.insideRecord()) writer.ensureRoom(encodedSizeBound());")
    code.line("writer.beginRecord(precision);")
    for field in record.fields:
        if field.always:
            code.line(write_statement(field))
        else:
            code.line("if (%s) %s" % (not_default_condition(field), write_statement(field)))
    code.line("writer.endRecord();")
    code.close()


def emit_size_bound(code, record):
    """The upper bound of the bytes the record's fields take (inline: a list of records sums it
    element by element)."""
    code.line("// The most bytes writeTo can write (the writer's buffer is sized once from it).")
    if not record.fields:
        code.line("uint64_t encodedSizeBound() const { return 0; }")
        return
    code.open("uint64_t encodedSizeBound() const")
    bounds = ["sdkzif::TteSizeBound::of(%s)" % field.name for field in record.fields]
    code.line("return " + ("\n" + "    " * code.depth + "       + ").join(bounds) + ";")
    code.close()


def emit_json(code, record):
    name = record.name
    code.line()
    code.open("sdkzif::JsonValuePtr %s::writeToJson() const" % name)
    code.line("sdkzif::JsonValueObjPtr object = new sdkzif::JsonValueObj();")
    for field in record.fields:
        if not field.nojson:
            code.line('object->value["%s"] = %s;' % (field.json_key, json_value(field)))
    code.line("return sdkzif::JsonValuePtr(object);")
    code.close()
    if record.json in ("string", "stream"):
        code.line()
        code.open("std::string %s::writeToJsonString() const" % name)
        code.line("return sdkzif::TC_Json::serialize(writeToJson());")
        code.close()
    if record.json == "stream":
        code.line()
        code.open("std::ostream& operator<<(std::ostream& stream, const %s& record)" % name)
        code.line("return stream << record.writeToJsonString();")
        code.close()


def emit_json_read(code, record):
    code.line()
    code.open("void %s::readFromJson(const sdkzif::JsonValuePtr& value)" % record.name)
    code.line("resetDefault();")
    code.line("const sdkzif::JsonValueObj& object = sdkzif::JsonFieldReader::objectOf(value);")
    for field in record.fields:
        code.line('sdkzif::JsonFieldReader::read(%s, sdkzif::JsonFieldReader::member(object, "%s"), '
                  'false);' % (field.name, field.json_key))
    code.close()


def emit_all_records(ordered):
    code = generated_header()
    code.line("// Every generated record.")
    for record in ordered:
        code.line('#include "%s"' % record.header)
    return code.text()


def emit_fill_declarations(ordered):
    code = generated_header()
    code.line("// Test helper: fillEveryField gives every field of a record a value other than its")
    code.line("// default, derived from a seed, so that a round trip through the encoding shows")
    code.line("// each field. Lists get two elements and maps two entries. The definitions")
    code.line("// (FillEveryFieldDefinitions.h) are compiled once, into the test support library.")
    code.line("#include <cstdint>")
    code.line()
    code.line('#include "records/AllRecords.h"')
    code.line()
    for namespace in NAMESPACES:
        members = [record for record in ordered if record.namespace == namespace]
        if not members:
            continue
        code.line("namespace %s {" % namespace)
        code.line()
        for record in members:
            code.line("void fillEveryField(%s& record, int32_t seed);" % record.name)
        code.line()
        code.line("}  // namespace %s" % namespace)
        code.line()
    return code.text()


def emit_fill_definitions(ordered):
    code = generated_header()
    code.line("// The definitions of the fillEveryField test helpers; included by one source file of")
    code.line("// the test support library only.")
    code.line("#include <cstdint>")
    code.line()
    code.line('#include "records/testing/FillEveryField.h"')
    code.line('#include "support/RecordFillValues.h"')
    code.line()
    for record in ordered:
        code.line("namespace %s {" % record.namespace)
        code.open("void fillEveryField(%s& record, int32_t seed)" % record.name)
        if not record.fields:
            code.line("(void)record;")
            code.line("(void)seed;")
        names = Names()
        for field in record.fields:
            fill_statements(code, field.type, "record." + field.name,
                            "seed + %d" % (field.tag if field.tag is not None else 0),
                            names, field.default_literal() if field.is_scalar else None)
        code.close()
        code.line("}  // namespace %s" % record.namespace)
        code.line()
    return code.text()


def emit_catalog(ordered):
    code = generated_header()
    code.line("// X-macro lists of the generated records: X(qualified type, class-name text).")
    code.line('#include "records/AllRecords.h"')
    code.line()
    lists = {
        "KOLVEX3_FOR_EACH_RECORD": ordered,
        "KOLVEX3_FOR_EACH_CODED_RECORD": [record for record in ordered if record.codec],
        "KOLVEX3_FOR_EACH_CODED_RECORD_WITH_FIELDS":
            [record for record in ordered if record.codec and record.fields],
        "KOLVEX3_FOR_EACH_JSON_RECORD": [record for record in ordered if record.json],
        "KOLVEX3_FOR_EACH_STATIC_NAMED_RECORD": [r for r in ordered if r.static_name],
    }
    for macro, members in lists.items():
        code.line("#define %s(X) \\" % macro)
        for record in members:
            code.line('    X(%s, "%s") \\' % (record.qualified, record.class_name_text))
        code.line("    /* end */")
        code.line()
    return code.text()


# ---------------------------------------------------------------------------------------------
# Driver
# ---------------------------------------------------------------------------------------------


def build_outputs(tables_dir):
    records = []
    for path in sorted(glob.glob(os.path.join(tables_dir, "*.records"))):
        records.extend(read_table(path))
    by_name = resolve(records)
    ordered = dependency_order(records, by_name)
    outputs = {}
    for record in ordered:
        outputs[record.source] = emit_source(record)
        outputs[record.header] = emit_header(record, by_name)
    outputs["records/AllRecords.h"] = emit_all_records(ordered)
    outputs["records/testing/FillEveryField.h"] = emit_fill_declarations(ordered)
    outputs["records/testing/FillEveryFieldDefinitions.h"] = emit_fill_definitions(ordered)
    outputs["records/testing/RecordCatalog.h"] = emit_catalog(ordered)
    outputs.update(gen_events.build_outputs(tables_dir, by_name))
    return outputs


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as stream:
            if stream.read() == content:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as stream:
        stream.write(content)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", required=True, help="folder of the *.records tables")
    parser.add_argument("--output", required=True, help="include root of the generated files")
    parser.add_argument("--list", action="store_true", help="print the output files and stop")
    parser.add_argument("--stamp", help="file touched after a successful run")
    arguments = parser.parse_args()
    try:
        outputs = build_outputs(arguments.tables)
    except (TableError, gen_events.EventTableError) as error:
        print("record tables: %s" % error, file=sys.stderr)
        return 1
    paths = sorted(outputs, key=lambda path: (not path.endswith(".cpp"), path))
    if arguments.list:
        for path in paths:
            print(os.path.join(arguments.output, path))
        return 0
    for path in paths:
        write_if_changed(os.path.join(arguments.output, path), outputs[path])
    if arguments.stamp:
        with open(arguments.stamp, "w", encoding="utf-8") as stream:
            stream.write("%d files\n" % len(paths))
    return 0


if __name__ == "__main__":
    sys.exit(main())
