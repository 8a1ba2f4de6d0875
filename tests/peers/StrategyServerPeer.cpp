/*
 * Plays the strategy server for tests on top of an EventPeer: scripted replies answer the setup
 * requests, and an event observer drives a replay of minute quotes once the client reports READY.
 * In back-test mode each group of quotes and its group end waits for the client's GROUP_ACK before
 * the next, day after day, until a result and an exit close the replay; live mode sends only the
 * day start and leaves quotes to pushQuote. Position, percent and cancel instructions get an order
 * update and, except cancels, a position, an account and a dynamic-run record. setResultCode and
 * setSilent rescript every reply, and waitForReplayEnd blocks on a flag set when the result goes
 * out.
 */
#include "peers/StrategyServerPeer.h"

#include <algorithm>

#include "common/DateUtil.h"
#include "event/EventFactory.h"
#include "peers/FixtureData.h"
#include "records/algo/Account.h"
#include "records/algo/BTResultTotal.h"
#include "records/algo/BackTestInfo.h"
#include "records/algo/BackTestParam.h"
#include "records/algo/ExternalStrategyExit.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/OrderCancelInstruction.h"
#include "records/algo/OrderUpdate.h"
#include "records/algo/OverallPosition.h"
#include "records/algo/PositionInstruction.h"
#include "records/algo/PositionPercentInstruction.h"
#include "records/algo/QuoteGroupEnd.h"
#include "records/algo/StrategyDataSetReq.h"
#include "records/algo/StrategyDataSetRsp.h"
#include "records/algo/StrategyDynamicRun.h"
#include "records/algo/StrategyInitInfo.h"

namespace kolvex3test {

namespace {

// Event ids matched against getEventId in onEvent and used to create the pushed events.
constexpr int32_t START_BACK_TEST_REQ = 2034, START_BACK_TEST_RSP = 2035;
constexpr int32_t INIT_INFO_REQ = 664, INIT_INFO_RSP = 665;
constexpr int32_t BACK_TEST_PARAM_REQ = 2026, BACK_TEST_PARAM_RSP = 2027;
constexpr int32_t STATIC_CONF_REQ = 650, STATIC_CONF_RSP = 651;
constexpr int32_t DATA_SET_REQ = 685, DATA_SET_RSP = 686;
constexpr int32_t BACK_TEST_START_REQ = 2004, BACK_TEST_START_RSP = 2005;
constexpr int32_t READY = 1002, HEARTBEAT = 1003, GROUP_ACK = 2055;
constexpr int32_t POSITION_TARGET = 1004, PERCENT_TARGET = 1014, CANCEL = 1013;
constexpr int32_t EXIT = 1502, QUOTE = 1504, ACCOUNT = 1505, POSITION = 1506, MARKET_DYNAMIC = 1509;
constexpr int32_t ORDER_UPDATE = 1510, GROUP_END = 1514, DYNAMIC_RUN_EX = 1518, RESULT = 2003;
constexpr int32_t MST_BEFORE_OPEN = 2;
constexpr int32_t ORD_STATUS_FILLED = 3, ORD_STATUS_CANCELED = 5;
constexpr int64_t MS_PER_MINUTE = 60 * 1000;
// The open is minute 570 of the day, 09:30; groupTime stamps group g at minute 571 + g.
constexpr int64_t OPEN_MINUTE_OF_DAY = 9 * 60 + 30;

// Text after the last dot, or empty without one; e.g. "ABC.CS" gives "CS".
std::string marketOf(const std::string& symbol) {
    const size_t dot = symbol.rfind('.');
    return dot == std::string::npos ? std::string() : symbol.substr(dot + 1);
}

// barType 2 with interval 1, used both as back-test granularity and as the bars a strategy
// requires.
algo::BarInterval minuteBars() {
    algo::BarInterval interval;
    interval.barType = 2;
    interval.interval = 1;
    return interval;
}

// Prices follow sequence: sequence 3 gives open 13, close 13.5, high 13.75, low 12.75, last volume
// 400 and total volume 400 × 4 = 1600.
algo::Quote quoteOf(const std::string& symbol, int32_t day, int64_t time, int64_t span, int32_t sequence) {
    algo::Quote quote;
    quote.symbol = symbol;
    quote.tradeDate = day;
    quote.timeExch = time;
    quote.timeSpan = span;
    quote.open = 10.0 + sequence % 7;
    quote.close = quote.open + 0.5;
    quote.high = quote.close + 0.25;
    quote.low = quote.open - 0.25;
    quote.last = quote.close;
    quote.lastVolume = 100.0 * (1 + sequence % 5);
    quote.totalVolume = quote.lastVolume * (1 + sequence);
    return quote;
}

}  // namespace

// Takes, in the fixture's order, up to `days` CS trading days on or after 20190102 and the first
// `symbols` stock symbols, clamped to how many exist; an empty day list makes READY start nothing.
StrategyServerPeer::Scenario StrategyServerPeer::Scenario::backTest(const std::string& strategyId, size_t days,
                                                                    size_t symbols) {
    Scenario scenario;
    scenario.strategyId = strategyId;
    for (int32_t day : FixtureData::standard().tradingDays("CS")) {
        if (day >= 20190102 && scenario.days.size() < days) scenario.days.push_back(day);
    }
    const std::vector<std::string> stocks = fixture::stockSymbols();
    scenario.symbols.assign(stocks.begin(), stocks.begin() + static_cast<std::ptrdiff_t>(std::min(symbols, stocks.size())));
    return scenario;
}

// A one-day back-test scenario switched to live, with quote span 0.
StrategyServerPeer::Scenario StrategyServerPeer::Scenario::live(const std::string& strategyId, size_t symbols) {
    Scenario scenario = backTest(strategyId, 1, symbols);
    scenario.mode = Mode::LIVE;
    scenario.quoteSpanSeconds = 0;
    return scenario;
}

// Scripts are installed before the observer is set.
StrategyServerPeer::StrategyServerPeer(Scenario scenario) : _scenario(std::move(scenario)) {
    installScripts();
    _events.setEventObserver([this](EventPeer::ClientId client, const ryn::EventPtr& event) { onEvent(client, event); });
}

// Midnight of the day, given as its yyyymmdd text, plus minute 571 + group; group 0 is 09:31,
// group 2 is 09:33.
int64_t StrategyServerPeer::groupTime(int32_t day, int32_t group) {
    const int64_t midnight = ryn::DateUtil::dateStrToMs(std::to_string(day));
    return midnight + (OPEN_MINUTE_OF_DAY + 1 + group) * MS_PER_MINUTE;
}

// One quote per symbol per group: 2 days, 3 symbols and 4 groups give 24.
int64_t StrategyServerPeer::quoteCount() const {
    return static_cast<int64_t>(_scenario.days.size() * _scenario.symbols.size()) * _scenario.groupsPerDay;
}

// The code is stored per reply id, then every script is rebuilt so later replies carry it.
void StrategyServerPeer::setResultCode(int32_t replyId, int32_t code) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _resultCodes[replyId] = code;
    }
    installScripts();
}

// Silence is kept per request id and applied by rebuilding every script.
void StrategyServerPeer::setSilent(int32_t requestId) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _silent.insert(requestId);
    }
    installScripts();
}

// The knobs are read under the mutex, so a rescript can't interleave with a setter on another
// thread. A silenced request gets neverReply whatever result code is set; otherwise a code stored
// for replyId is added with an empty message.
void StrategyServerPeer::reply(int32_t requestId, int32_t replyId, EventPeer::ResponseFiller filler) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_silent.count(requestId) != 0) {
        _events.script(requestId, EventPeer::Script::neverReply());
        return;
    }
    const auto code = _resultCodes.find(replyId);
    EventPeer::Script script = EventPeer::Script::reply(replyId).filling(std::move(filler));
    if (code != _resultCodes.end()) script.withResult(code->second, "");
    _events.script(requestId, script);
}

void StrategyServerPeer::installScripts() {
    // Shared by the START_BACK_TEST and BACK_TEST_PARAM replies; front() and back() need a
    // non-empty day list.
    const auto backTestParam = [this](const ryn::EventPtr&, const ryn::EventPtr& response) {
        algo::BackTestParam& param = response->getObject<algo::BackTestParam>();
        param.backTestId = _scenario.strategyId;
        param.gran = {minuteBars()};
        param.startDate = std::to_string(_scenario.days.front());
        param.endDate = std::to_string(_scenario.days.back());
        param.startTimestamp = ryn::DateUtil::dateStrToMs(param.startDate);
        param.commission = 0.0003;
        param.marketCash = {{"CS", 1000000.0}, {"CF", 1000000.0}};
    };
    reply(START_BACK_TEST_REQ, START_BACK_TEST_RSP, backTestParam);
    reply(BACK_TEST_PARAM_REQ, BACK_TEST_PARAM_RSP, backTestParam);
    // One instrument per scenario symbol, minute bars only if barsRequired, one analyzer keyed by
    // its own name, and CS and CF accounts named <strategyId>-<market>, the same ids
    // answerInstruction reports.
    reply(INIT_INFO_REQ, INIT_INFO_RSP, [this](const ryn::EventPtr&, const ryn::EventPtr& response) {
        algo::StrategyInitInfo& info = response->getObject<algo::StrategyInitInfo>();
        algo::StrategyStaticConf& conf = info.strategyInfo.staticConf;
        conf.id = _scenario.strategyId;
        for (const std::string& symbol : _scenario.symbols) {
            algo::Instrument instrument;
            instrument.symbol = symbol;
            conf.instruments.push_back(instrument);
        }
        if (_scenario.barsRequired) conf.prepareData.barsRequire = {minuteBars()};
        algo::AnalyzerParam analyzer;
        analyzer.analyzerName = _scenario.analyzerName;
        analyzer.customJson = _scenario.analyzerJson;
        info.strategyInfo.dynamicParam.analyzerParams[_scenario.analyzerName] = analyzer;
        for (const char* market : {"CS", "CF"}) {
            algo::Account account;
            account.id = _scenario.strategyId + "-" + market;
            account.market = market;
            account.cash = 1000000.0;
            info.accounts.push_back(account);
        }
        info.tradeDate = _scenario.days.front();
    });
    reply(STATIC_CONF_REQ, STATIC_CONF_RSP, nullptr);
    // Echoes the instrument set and symbols asked for and lists each market suffix once, sorted by
    // the set: A.CS, B.CF, C.CS give CF, CS.
    reply(DATA_SET_REQ, DATA_SET_RSP, [](const ryn::EventPtr& request, const ryn::EventPtr& response) {
        const algo::StrategyDataSetReq& asked = request->getObject<algo::StrategyDataSetReq>();
        algo::StrategyDataSetRsp& answer = response->getObject<algo::StrategyDataSetRsp>();
        answer.instset = asked.instset;
        answer.symbols = asked.symbols;
        std::set<std::string> markets;
        for (const std::string& symbol : asked.symbols) markets.insert(marketOf(symbol));
        answer.markets.assign(markets.begin(), markets.end());
    });
    reply(BACK_TEST_START_REQ, BACK_TEST_START_RSP, nullptr);
}

// A READY during a replay is ignored. With replayAfterHeartbeat, a READY before any heartbeat is
// parked with its client and the first heartbeat starts that client's replay; a heartbeat that
// came first lets a later READY start at once.
void StrategyServerPeer::onEvent(EventPeer::ClientId client, const ryn::EventPtr& event) {
    switch (event->getEventId()) {
        case READY:
            if (_replaying || _scenario.days.empty()) return;
            if (_scenario.replayAfterHeartbeat && !_heartbeatArrived) {
                _readyWaitsForHeartbeat = true;
                _readyClient = client;
                return;
            }
            startReplay(client);
            return;
        case HEARTBEAT:
            _heartbeatArrived = true;
            if (_readyWaitsForHeartbeat) {
                _readyWaitsForHeartbeat = false;
                startReplay(_readyClient);
            }
            return;
        case GROUP_ACK:
            // Each ack in back-test mode advances one group; acks after the replay ended send
            // nothing.
            if (_scenario.mode == Mode::BACK_TEST && _replaying) sendNextGroup(client);
            return;
        case POSITION_TARGET:
        case PERCENT_TARGET:
        case CANCEL:
            answerInstruction(client, event);
            return;
        default:
            return;
    }
}

// Resets to day 0, group 0 and sends that day's start; back-test mode sends the first group at
// once, and every later group waits for an ack.
void StrategyServerPeer::startReplay(EventPeer::ClientId client) {
    _replaying = true;
    _dayIndex = 0;
    _groupIndex = 0;
    sendDayStart(client, _scenario.days.front());
    if (_scenario.mode == Mode::BACK_TEST) sendNextGroup(client);
}

void StrategyServerPeer::sendDayStart(EventPeer::ClientId client, int32_t day) {
    const ryn::EventPtr event = ryn::createEvent(MARKET_DYNAMIC);
    algo::MarketDynamicInfo& info = event->getObject<algo::MarketDynamicInfo>();
    info.tradeDate = day;
    info.marketName = "CS";
    info.mst = MST_BEFORE_OPEN;
    // 30 minutes before group 0, i.e. 09:01 of the day.
    info.timeStamp = groupTime(day, 0) - 30 * MS_PER_MINUTE;
    _events.pushEvent(event, client);
}

// Once the day's groups are used up it moves to the next day and sends its start, or after the
// last day sends result and exit instead. Example: 2 days and 3 groups give day 0's groups 0–2,
// day 1's start and groups 0–2, and the seventh call ends the replay.
void StrategyServerPeer::sendNextGroup(EventPeer::ClientId client) {
    if (_groupIndex == _scenario.groupsPerDay) {
        _groupIndex = 0;
        if (++_dayIndex == _scenario.days.size()) {
            sendResultAndExit(client);
            return;
        }
        sendDayStart(client, _scenario.days[_dayIndex]);
    }
    const int32_t day = _scenario.days[_dayIndex];
    const int64_t time = groupTime(day, _groupIndex);
    // Sequence starts at the group index and rises per symbol, so prices differ between symbols in
    // a group and shift between groups.
    int32_t sequence = _groupIndex;
    for (const std::string& symbol : _scenario.symbols) {
        _events.pushEvent(quoteEvent(quoteOf(symbol, day, time, _scenario.quoteSpanSeconds, sequence++)), client);
    }
    const ryn::EventPtr groupEnd = ryn::createEvent(GROUP_END);
    groupEnd->getObject<algo::QuoteGroupEnd>().timeExch = time;
    _events.pushEvent(groupEnd, client);
    ++_groupIndex;
}

// _replaying is cleared first so later acks send nothing. The flag is stored under the mutex
// before notifying, so a waiter can't check it and then miss the wake.
void StrategyServerPeer::sendResultAndExit(EventPeer::ClientId client) {
    _replaying = false;
    const ryn::EventPtr result = ryn::createEvent(RESULT);
    algo::BTResultTotal& total = result->getObject<algo::BTResultTotal>();
    total.backTestId = _scenario.strategyId;
    total.annualizedReturn = 0.125;
    total.maximumDrawdown = 0.05;
    total.sharpeRatio = 1.5;
    total.dayCount = static_cast<int32_t>(_scenario.days.size());
    total.quoteCount = quoteCount();
    total.winRatio = 0.5;
    _events.pushEvent(result, client);
    const ryn::EventPtr exit = ryn::createEvent(EXIT);
    exit->getObject<algo::ExternalStrategyExit>().msg = "succ eno=0";
    _events.pushEvent(exit, client);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _replayEnded.store(true);
    }
    _ended.notify_all();
}

// True at once if the replay already ended, false on timeout.
bool StrategyServerPeer::waitForReplayEnd(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _ended.wait_for(lock, timeout, [this] { return _replayEnded.load(); });
}

// Builds the quote like the replay does but leaves replay state untouched.
void StrategyServerPeer::pushQuote(const algo::Quote& quote) { _events.pushEvent(quoteEvent(quote)); }

ryn::EventPtr StrategyServerPeer::quoteEvent(const algo::Quote& quote) {
    const ryn::EventPtr event = ryn::createEvent(QUOTE);
    event->setObject(quote);
    return event;
}

void StrategyServerPeer::pushFilledOrder(const std::string& symbol, double quantity) {
    _events.pushEvent(orderUpdateEvent(symbol, quantity, false));
}

// A filled update reports cumQty equal to the quantity, a canceled one 0.
ryn::EventPtr StrategyServerPeer::orderUpdateEvent(const std::string& symbol, double quantity, bool canceled) const {
    const ryn::EventPtr update = ryn::createEvent(ORDER_UPDATE);
    algo::OrderUpdate& order = update->getObject<algo::OrderUpdate>();
    order.order.baseOrder.symbol = symbol;
    order.order.baseOrder.qty = quantity;
    order.order.baseOrder.strategyId = _scenario.strategyId;
    order.order.ordStatus = canceled ? ORD_STATUS_CANCELED : ORD_STATUS_FILLED;
    order.order.cumQty = canceled ? 0 : quantity;
    return update;
}

// Percent targets carry no quantity here, so they answer with 0. A cancel stops after its canceled
// update; other instructions also push the position, the account <strategyId>-<market> and a
// dynamic-run record, in that order, listing a long position only when the scenario
// reportsPositions.
void StrategyServerPeer::answerInstruction(EventPeer::ClientId client, const ryn::EventPtr& event) {
    const int32_t id = event->getEventId();
    std::string symbol;
    double quantity = 0;
    if (id == POSITION_TARGET) {
        symbol = event->getObject<algo::PositionInstruction>().symbol;
        quantity = event->getObject<algo::PositionInstruction>().qty;
    } else if (id == PERCENT_TARGET) {
        symbol = event->getObject<algo::PositionPercentInstruction>().symbol;
    } else {
        symbol = event->getObject<algo::OrderCancelInstruction>().symbol;
    }
    _events.pushEvent(orderUpdateEvent(symbol, quantity, id == CANCEL), client);
    if (id == CANCEL) return;
    const ryn::EventPtr position = ryn::createEvent(POSITION);
    algo::OverallPosition& held = position->getObject<algo::OverallPosition>();
    held.symbol = symbol;
    held.longQty = quantity;
    held.accountId = _scenario.strategyId + "-" + marketOf(symbol);
    _events.pushEvent(position, client);
    const ryn::EventPtr account = ryn::createEvent(ACCOUNT);
    account->getObject<algo::Account>().id = held.accountId;
    account->getObject<algo::Account>().market = marketOf(symbol);
    _events.pushEvent(account, client);
    const ryn::EventPtr run = ryn::createEvent(DYNAMIC_RUN_EX);
    algo::StrategyDynamicRun& runState = run->getObject<algo::StrategyDynamicRun>();
    runState.id = _scenario.strategyId;
    if (_scenario.reportsPositions) {
        algo::SymbolPosition& longSide = runState.symbolPositionList[symbol].longPosition;
        longSide.positionSide = 1;
        longSide.posQty = quantity;
    }
    _events.pushEvent(run, client);
}

}  // namespace kolvex3test
