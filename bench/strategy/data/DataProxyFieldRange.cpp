// The data interface's range query of daily fields from a warm local store: 20 fields x 250
// trading days x 100 symbols (one getFieldsRangeDays per symbol), against the least that SQLite
// itself needs to read the same 500000 values: per field file one prepared select of a symbol's
// date range, rebound for each symbol. The ratio of the two is printed when the binary ends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchScratchDirectory.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "support/CalendarFixture.h"
#include "support/FakeDataProxyOwner.h"
#include "util/TC_Logger.h"

namespace {

constexpr int32_t kFieldCount = 20;
constexpr std::size_t kDayCount = 250;
constexpr int32_t kSymbolCount = 100;
// 20 fields × 250 days × 100 symbols = 500000 values per pass. Both benchmarks check their read
// count against this figure. It is a double so that it multiplies the iteration count in measure
// without integer overflow.
constexpr double kValues = static_cast<double>(kFieldCount) * kDayCount * kSymbolCount;

// The warm store and the client reading it, built once for both benchmarks.
class FieldStore {
public:
    // The order matters: the calendar is loaded before trading days are asked for, and the ref
    // data, factors and user router are set before the DataProxy exists. The helper gets its
    // scratch path before the fields are required and the data needs are rebuilt, and the store is
    // filled last.
    FieldStore() : _root("bench-field-range") {
        sdkzif::globalLogger().setLogLevel("ERROR");
        calendar_fixture::loadCalendar();
        std::vector<int32_t> days;
        ryn::MarketSessionManager::getInstance()->getTradingDay("CS", calendar_fixture::kFirstDay, 20200131, days);
        // Only the first 250 trading days from kFirstDay are kept. Their first and last days bound
        // the range that both benchmarks query.
        days.resize(kDayCount);
        firstDay = days.front();
        lastDay = days.back();

        std::vector<algo::RefData> references;
        for (int32_t index = 0; index < kSymbolCount; ++index) {
            symbols.push_back(std::to_string(600000 + index) + ".CS");
            references.push_back(calendar_fixture::refData(symbols.back(), "CS", "SSE"));
        }
        ryn::RefDataManager::getInstance()->setRefData(references);

        std::vector<algo::Factor> factors;
        for (int32_t index = 0; index < kFieldCount; ++index) {
            algo::Factor factor;
            factor.name = "field" + std::to_string(index);
            factor.type = 5;
            factor.markets = {"CS"};
            factors.push_back(factor);
            fields.push_back(factor.name);
        }
        ryn::FactorManager::getInstance()->setFactors(factors);

        auto config = ryn::StaticConfigManager::getInstance();
        algo::UserRouter router = config->getUserRouter();
        // The user's factor limit is set to the 20 fields that setRequireFields asks for below.
        router.user.maxFactorCount = kFieldCount;
        config->setUserRouter(router);

        proxy = std::make_unique<ryn::DataProxy>(_owner);
        proxy->getDataHelper().init(_root.path());
        proxy->setRequireFields(fields);
        proxy->rebuildDataNeeded(true);
        fill(days);
    }

    std::string fieldFile(const std::string& field) { return proxy->getDataHelper().getDailyFieldDBFile(field); }

    std::vector<std::string> symbols;
    std::vector<std::string> fields;
    int32_t firstDay = 0;
    int32_t lastDay = 0;
    std::unique_ptr<ryn::DataProxy> proxy;

private:
    void fill(const std::vector<int32_t>& days) {
        for (const std::string& field : fields) {
            for (const int32_t day : days) {
                std::map<std::string, double> values;
                // Each value depends on the day and the symbol. For example, day 20190102 with
                // index 3 gives 102 + 3 = 105.
                for (int32_t index = 0; index < kSymbolCount; ++index) values[symbols[index]] = day % 1000 + index;
                proxy->getDataHelper().writeDailyFieldLocal(day, field, values);
            }
        }
    }

    kolvex3bench::BenchScratchDirectory _root;
    kolvex3test::FakeDataProxyOwner _owner;
};

// The store is built on the first call and shared by both benchmarks, so the fill runs once and
// before the first measure.
FieldStore& store() {
    static FieldStore built;
    return built;
}

// Slot 0 holds the client's seconds per pass and slot 1 holds the baseline's. RatioReport reads
// both.
double& seconds(bool baseline) {
    static double measured[2] = {0, 0};
    return measured[baseline ? 1 : 0];
}

template <typename Pass>
void measure(benchmark::State& state, bool baseline, Pass pass) {
    // This first pass runs before the clock starts. Every pass's sum is summed and handed to
    // DoNotOptimize so that no pass can be dropped.
    double sum = pass();  // warms the caches and the read connections
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) sum += pass();
    benchmark::DoNotOptimize(sum);
    // The timing is wall seconds per pass, which is the figure RatioReport compares.
    seconds(baseline) =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / state.iterations();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValues));
}

void BM_RangeQueryThroughTheClient(benchmark::State& state) {
    FieldStore& fixture = store();
    measure(state, false, [&] {
        double sum = 0;
        std::size_t values = 0;
        for (const std::string& symbol : fixture.symbols) {
            ryn::DateFieldValues result;
            fixture.proxy->getFieldsRangeDays(symbol, fixture.fields, fixture.firstDay, fixture.lastDay, result);
            // The result is keyed by day and then by field. The values from all days and symbols
            // are counted, and the total must equal kValues.
            for (const auto& [day, byField] : result) {
                for (const auto& [field, value] : byField) sum += value;
                values += byField.size();
            }
        }
        // A wrong count marks the run as failed, so a short read cannot pass for a fast one.
        if (values != static_cast<std::size_t>(kValues)) state.SkipWithError("wrong number of values");
        return sum;
    });
}

void BM_BarePreparedSelect(benchmark::State& state) {
    FieldStore& fixture = store();
    std::vector<sqlite3*> connections;
    std::vector<sqlite3_stmt*> statements;
    for (const std::string& field : fixture.fields) {
        sqlite3* connection = nullptr;
        // The connection and statement for each field file are opened and prepared before measure.
        // The timed passes then hold only binding, stepping and resetting.
        sqlite3_open_v2(fixture.fieldFile(field).c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection, "SELECT date, value FROM t_FACTOR WHERE symbol=? AND date>=? AND date<=?", -1,
                           &statement, nullptr);
        connections.push_back(connection);
        statements.push_back(statement);
    }
    measure(state, true, [&] {
        double sum = 0;
        std::size_t values = 0;
        for (const std::string& symbol : fixture.symbols) {
            for (sqlite3_stmt* statement : statements) {
                // With SQLITE_STATIC, SQLite keeps a pointer to the text instead of a copy. This
                // relies on fixture.symbols outliving the statement's use of that binding.
                sqlite3_bind_text(statement, 1, symbol.c_str(), static_cast<int>(symbol.size()), SQLITE_STATIC);
                sqlite3_bind_int(statement, 2, fixture.firstDay);
                sqlite3_bind_int(statement, 3, fixture.lastDay);
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    // A row whose date is not positive adds NaN, which would turn the whole sum
                    // into NaN.
                    sum += sqlite3_column_int(statement, 0) > 0 ? sqlite3_column_double(statement, 1) : NAN;
                    ++values;
                }
                // The reset lets the same prepared statement run again with the next symbol's
                // bindings.
                sqlite3_reset(statement);
            }
        }
        if (values != static_cast<std::size_t>(kValues)) state.SkipWithError("wrong number of values");
        return sum;
    });
    // Every statement is finalized before its connection is closed.
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    for (sqlite3* connection : connections) sqlite3_close(connection);
}

BENCHMARK(BM_RangeQueryThroughTheClient)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BarePreparedSelect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct RatioReport {
    // This destructor of a namespace-scope object runs at program exit, after all benchmarks. It
    // prints only when both figures were measured; for example, 40 ms and 20 ms give a ratio of
    // 2.00.
    ~RatioReport() {
        if (seconds(false) <= 0 || seconds(true) <= 0) return;
        std::printf("\nrange query %.1f ms   bare prepared select %.1f ms   ratio %.2f\n", seconds(false) * 1000,
                    seconds(true) * 1000, seconds(false) / seconds(true));
    }
} ratioReport;

}  // namespace
