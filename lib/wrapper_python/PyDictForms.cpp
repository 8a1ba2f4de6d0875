/*
 * Turns bars and quotes into Python dicts with fixed string keys. The keys are interned once in a
 * function-local static and shared by every dict; DictBuilder presizes each dict and stores values
 * one by one, raising the pending Python error if a store fails. Bar values pass through
 * RepeatedValues, indexed by BarSlot: appendBarDicts uses one instance for a whole series, while a
 * single bar gets a fresh one. Quotes build every value directly and hold their price levels as
 * lists of two-key dicts.
 */
#include "wrapper_python/PyDictForms.h"

#include "common/DateUtil.h"
#include "wrapper_python/PyValues.h"
#include "wrapper_python/RepeatedValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// The dict keys, made once as interned Python texts (the interpreter keeps them alive).
struct DictKeys {
    // There are 32 keys, each a new reference that is never released, so every pointer stays valid
    // for the life of the process.
    PyObject* symbol; PyObject* tradeDate; PyObject* timeStop; PyObject* timeSpan;
    PyObject* high; PyObject* low; PyObject* open; PyObject* close; PyObject* volume;
    PyObject* turnover; PyObject* totalVolume; PyObject* totalTurnover; PyObject* preClose;
    PyObject* position; PyObject* settle; PyObject* preSettle; PyObject* isSuspended;
    PyObject* timeStr; PyObject* bid; PyObject* ask; PyObject* bidVol; PyObject* askVol;
    PyObject* last; PyObject* lastVolume; PyObject* lastTurnover; PyObject* timeExch;
    PyObject* ceil; PyObject* floor; PyObject* bids; PyObject* asks; PyObject* quantity;
    PyObject* price;
};

PyObject* internedKey(const char* name) {
    PyObject* key = PyUnicode_InternFromString(name);
    if (key == nullptr) {
        // A failure throws error_already_set; thrown from the static initializer, it leaves the
        // static unset, so the next call tries again.
        bp::throw_error_already_set();
    }
    return key;
}

const DictKeys& dictKeys() {
    // Made under the interpreter lock, which every caller holds.
    static const DictKeys keys{
        internedKey("symbol"), internedKey("tradeDate"), internedKey("timeStop"),
        internedKey("timeSpan"), internedKey("high"), internedKey("low"), internedKey("open"),
        internedKey("close"), internedKey("volume"), internedKey("turnover"),
        internedKey("totalVolume"), internedKey("totalTurnover"), internedKey("preClose"),
        internedKey("position"), internedKey("settle"), internedKey("preSettle"),
        internedKey("isSuspended"), internedKey("timeStr"), internedKey("bid"), internedKey("ask"),
        internedKey("bidVol"), internedKey("askVol"), internedKey("last"), internedKey("lastVolume"),
        internedKey("lastTurnover"), internedKey("timeExch"), internedKey("ceil"),
        internedKey("floor"), internedKey("bids"), internedKey("asks"), internedKey("quantity"),
        internedKey("price")};
    return keys;
}

// A new dict filled key by key; a failing store releases the partial dict. It is made with room
// for its keys, so that filling it never grows its table.
class DictBuilder {
public:
    // keyCount sizes the new dict's table for that many entries up front.
    explicit DictBuilder(Py_ssize_t keyCount) : dict_(ownedObject(_PyDict_NewPresized(keyCount))) {}

    // PyDict_SetItem takes its own references to key and value. Returning *this lets the calls
    // chain; an exception in the middle of a chain destroys the temporary builder, which releases
    // the partial dict.
    DictBuilder& set(PyObject* key, const bp::object& value) {
        if (PyDict_SetItem(dict_.ptr(), key, value.ptr()) != 0) {
            bp::throw_error_already_set();
        }
        return *this;
    }
    DictBuilder& number(PyObject* key, double value) { return set(key, floatObject(value)); }
    DictBuilder& integer(PyObject* key, int64_t value) { return set(key, intObject(value)); }

    // Returns a new reference to the same dict, so it outlives the temporary builder at the end of
    // the chain.
    bp::object result() const { return dict_; }

private:
    bp::object dict_;
};

// 18 entries: the 15 slotted values plus timeStop, isSuspended and timeStr. The 24 quote keys are
// those set in quoteToDict.
constexpr Py_ssize_t BAR_KEY_COUNT = 18;
constexpr Py_ssize_t QUOTE_KEY_COUNT = 24;

// The slots of a bar's values that repeat from one bar of a series to the next.
enum BarSlot : size_t {
    // BAR_SLOT_COUNT evaluates to 15. timeStop, isSuspended and timeStr have no slot and are built
    // anew for every bar.
    BAR_SYMBOL, BAR_TRADE_DATE, BAR_TIME_SPAN, BAR_HIGH, BAR_LOW, BAR_OPEN, BAR_CLOSE, BAR_VOLUME,
    BAR_TURNOVER, BAR_TOTAL_VOLUME, BAR_TOTAL_TURNOVER, BAR_PRE_CLOSE, BAR_POSITION, BAR_SETTLE,
    BAR_PRE_SETTLE, BAR_SLOT_COUNT
};

// The fields that a RynBar and a KBar share, under the same names.
template <typename Bar>
bp::object barDict(const Bar& bar, bool isSuspended, RepeatedValues& values) {
    // One body serves both bar types; isSuspended arrives already as a bool, because RynBar's
    // field is used directly while KBar's is compared with 0.
    const DictKeys& keys = dictKeys();
    return DictBuilder(BAR_KEY_COUNT)
        .set(keys.symbol, values.text(BAR_SYMBOL, bar.symbol))
        .set(keys.tradeDate, values.integer(BAR_TRADE_DATE, bar.tradeDate))
        .integer(keys.timeStop, bar.timeStop)
        .set(keys.timeSpan, values.integer(BAR_TIME_SPAN, bar.timeSpan))
        .set(keys.high, values.number(BAR_HIGH, bar.high))
        .set(keys.low, values.number(BAR_LOW, bar.low))
        .set(keys.open, values.number(BAR_OPEN, bar.open))
        .set(keys.close, values.number(BAR_CLOSE, bar.close))
        .set(keys.volume, values.number(BAR_VOLUME, bar.volume))
        .set(keys.turnover, values.number(BAR_TURNOVER, bar.turnover))
        .set(keys.totalVolume, values.number(BAR_TOTAL_VOLUME, bar.totalVolume))
        .set(keys.totalTurnover, values.number(BAR_TOTAL_TURNOVER, bar.totalTurnover))
        .set(keys.preClose, values.number(BAR_PRE_CLOSE, bar.preClose))
        .set(keys.position, values.number(BAR_POSITION, bar.position))
        .set(keys.settle, values.number(BAR_SETTLE, bar.settle))
        .set(keys.preSettle, values.number(BAR_PRE_SETTLE, bar.preSettle))
        .set(keys.isSuspended, boolObject(isSuspended))
        .set(keys.timeStr, textObject(ryn::DateUtil::msToStamp(bar.timeStop)))
        .result();
}

// Each level becomes a dict with quantity and price; an empty vector gives an empty list.
bp::list levelDicts(const std::vector<algo::QtyPrice>& levels) {
    const DictKeys& keys = dictKeys();
    bp::list list;
    for (const algo::QtyPrice& level : levels) {
        list.append(DictBuilder(2).number(keys.quantity, level.quantity).number(keys.price, level.price).result());
    }
    return list;
}

}  // namespace

bp::object barToDict(const ryn::RynBar& bar) {
    // A single bar shares no values with other bars, so it gets its own RepeatedValues.
    RepeatedValues values(BAR_SLOT_COUNT);
    return barDict(bar, bar.isSuspended, values);
}

bp::object barToDict(const algo::KBar& bar) {
    RepeatedValues values(BAR_SLOT_COUNT);
    return barDict(bar, bar.isSuspended != 0, values);
}

void appendBarDicts(bp::list& list, const std::vector<algo::KBar>& bars) {
    RepeatedValues values(BAR_SLOT_COUNT);
    // Every bar of the series goes through the same RepeatedValues instance.
    for (const algo::KBar& bar : bars) {
        bp::object dict = barDict(bar, bar.isSuspended != 0, values);
        // PyList_Append takes its own reference. On failure the dicts already appended stay in the
        // caller's list, and the error is thrown.
        if (PyList_Append(list.ptr(), dict.ptr()) != 0) {
            bp::throw_error_already_set();
        }
    }
}

bp::list barsToDictList(const std::vector<algo::KBar>& bars) {
    bp::list list;
    appendBarDicts(list, bars);
    return list;
}

// No RepeatedValues here: every quote value is made anew for each call.
bp::object quoteToDict(const algo::Quote& quote) {
    const DictKeys& keys = dictKeys();
    return DictBuilder(QUOTE_KEY_COUNT)
        .set(keys.symbol, textObject(quote.symbol))
        .number(keys.bid, quote.bid)
        .number(keys.ask, quote.ask)
        .number(keys.bidVol, quote.bidVol)
        .number(keys.askVol, quote.askVol)
        .number(keys.last, quote.last)
        .number(keys.lastVolume, quote.lastVolume)
        .number(keys.lastTurnover, quote.lastTurnover)
        .number(keys.totalVolume, quote.totalVolume)
        .number(keys.totalTurnover, quote.totalTurnover)
        .number(keys.high, quote.high)
        .number(keys.low, quote.low)
        .number(keys.open, quote.open)
        .number(keys.close, quote.close)
        .set(keys.timeStr, textObject(ryn::DateUtil::msToStamp(quote.timeStamp)))
        .integer(keys.tradeDate, quote.tradeDate)
        .integer(keys.timeExch, quote.timeExch)
        .number(keys.ceil, quote.ceil)
        .number(keys.floor, quote.floor)
        .number(keys.position, quote.position)
        .set(keys.bids, levelDicts(quote.bids))
        .set(keys.asks, levelDicts(quote.asks))
        .number(keys.preClose, quote.preClose)
        .number(keys.preSettle, quote.preSettle)
        .result();
}

}  // namespace API2Py
