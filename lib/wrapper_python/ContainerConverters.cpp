/*
 * Registers to-Python converters so the module's native vectors and string-keyed maps of vectors
 * come out as new Python lists and dicts. Each conversion builds a fresh list element by element:
 * texts and int32 go through the module's value helpers, records go through their registered
 * classes, and map values go through the same list builder.
 */
#include "wrapper_python/ContainerConverters.h"

#include <boost/python.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/RynBar.h"
#include "records/RynPositionRank.h"
#include "records/RynQtyPrice.h"
#include "records/RynQuote.h"
#include "records/RynSymbolPosition.h"
#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// A record element becomes a new object of its value class holding a copy.
template <typename Record>
bp::object elementObject(const Record& record) {
    // The record's Python class must already be registered when the first conversion runs;
    // otherwise Boost.Python raises.
    return bp::object(record);
}

// Plain overloads win over the template, so texts and int32 are never converted as records.
bp::object elementObject(const std::string& text) { return textObject(text); }
bp::object elementObject(int32_t value) { return intObject(value); }

template <typename Element>
bp::list listOf(const std::vector<Element>& elements) {
    bp::list list;
    for (const Element& element : elements) {
        list.append(elementObject(element));
    }
    return list;
}

// Keys in the map's own iteration order, each mapped to a new list.
template <typename Map>
bp::dict dictOfLists(const Map& map) {
    bp::dict dict;
    for (const auto& entry : map) {
        dict[textObject(entry.first)] = listOf(entry.second);
    }
    return dict;
}

template <typename Element>
struct VectorToList {
    static PyObject* convert(const std::vector<Element>& elements) {
        // convert must hand back a new reference; the temporary list drops its own reference at
        // return, so the incref keeps the object alive.
        return bp::incref(listOf(elements).ptr());
    }
};

template <typename Map>
struct MapToDict {
    static PyObject* convert(const Map& map) { return bp::incref(dictOfLists(map).ptr()); }
};

template <typename Element>
void registerVector() {
    bp::to_python_converter<std::vector<Element>, VectorToList<Element>>();
}

template <typename Map>
void registerMap() {
    bp::to_python_converter<Map, MapToDict<Map>>();
}

}  // namespace

void registerContainerConverters() {
    registerMap<std::unordered_map<std::string, std::vector<ryn::RynBar>>>();
    registerMap<std::unordered_map<std::string, std::vector<ryn::RynQuote>>>();
    // std::map iteration makes this dict's keys sorted, while the two unordered maps give hash
    // order.
    registerMap<std::map<std::string, std::vector<std::string>>>();
    registerVector<int32_t>();
    registerVector<std::string>();
    registerVector<ryn::RynSymbolPosition>();
    registerVector<ryn::RynQuote>();
    registerVector<ryn::RynPositionRank>();
    registerVector<ryn::RynQtyPrice>();
    registerVector<ryn::RynBar>();
}

}  // namespace API2Py
