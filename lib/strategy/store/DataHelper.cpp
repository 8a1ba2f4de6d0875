// The field store object: paths, read connections, value texts, the base data file and the
// exchange rates. Daily reads and deletes, season reads and all writes have files of their own.
#include "strategy/store/DataHelper.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "codec/TteException.h"
#include "common/ENO.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/FieldFileName.h"
#include "strategy/store/Fnv1a64.h"
#include "strategy/store/ObjToBin.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/platform/PathJoin.h"

namespace ryn {

DataHelper::DataHelper(FieldDefinitionLookup fieldDefinitions) : fieldDefinitions_(std::move(fieldDefinitions)) {}

DataHelper::~DataHelper() = default;

bool DataHelper::init(const std::string& root) {
    rootDir_ = root;
    baseDataFile_ = sdkzif::joinPath(root, "BASE");
    seasonFile_ = sdkzif::joinPath(root, "SEASON");
    dailyDir_ = sdkzif::joinPath(root, "daily");
    return sdkzif::TC_FileUtil::makeDirs(dailyDir_);
}

std::string DataHelper::getDailyFieldDBFile(const std::string& field) const {
    if (!FieldFileName::isPlain(field)) return std::string();
    return sdkzif::joinPath(dailyDir_, field);
}

int DataHelper::checkedDailyFile(const std::string& field, std::string& path) const {
    path = getDailyFieldDBFile(field);
    if (path.empty()) {
        KLOG_ERROR("invalid field name!field=" << field);
        return ENO_PARAM_UNVALID;
    }
    return ENO_SUCC;
}

sqlite3* DataHelper::getDailyFieldDBHandle(const std::string& path, bool mustExist) {
    if (mustExist && !sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask)) return nullptr;
    const auto cached = readConnections_.find(path);
    if (cached != readConnections_.end()) return cached->second.get();

    SqliteConnection connection;
    const int rc = SqliteHandle::open(path, connection);
    if (rc != SQLITE_OK) {
        KLOG_ERROR("open database error!tradeDate=" << path << "|rc=" << rc);
        return nullptr;
    }
    SqliteHandle::applyStoreSettings(connection.get());
    sqlite3* handle = connection.get();
    readConnections_.emplace(path, std::move(connection));
    return handle;
}

void DataHelper::closeCachedConnection(const std::string& path) { readConnections_.erase(path); }

uint64_t DataHelper::dateSymbolKey(const std::string& field, int32_t tradeDate) {
    return Fnv1a64::hash(field + "/" + std::to_string(tradeDate));
}

double DataHelper::parseFieldValue(const std::string& text) {
    static const double kMissing = std::numeric_limits<double>::quiet_NaN();
    if (text.empty() || text == "NULL" || text == "-nan" || text == "nan" || text == "inf") return kMissing;
    // strtod rather than stod: a text without a number is a missing value, not an error, and a
    // value beyond the double range (the database renders DBL_MAX with 15 digits, one step
    // above it) becomes the nearest representable result instead of an exception.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return kMissing;
    return value;
}

int DataHelper::saveBaseDataLocal(const algo::DataBaseRspBin& record) {
    // Written beside the file and renamed over it: a save that fails half-way (full disk)
    // keeps the previous copy whole instead of leaving a cut one that no longer decodes.
    const std::string temporaryFile = baseDataFile_ + ".tmp";
    int32_t rc = sdkzif::TC_FileUtil::writeAll(temporaryFile, objToBin(record));
    if (rc == 0 && std::rename(temporaryFile.c_str(), baseDataFile_.c_str()) != 0) rc = errno;
    if (rc != 0) {
        KLOG_ERROR("save base data failed!file=" << baseDataFile_ << "|rc=" << rc);
        sdkzif::TC_FileUtil::removePath(temporaryFile, false);
    }
    return ENO_SUCC;
}

int DataHelper::loadBaseDataLocal(algo::DataBaseRspBin& record) {
    if (!sdkzif::TC_FileUtil::exists(baseDataFile_, sdkzif::TC_FileUtil::kRegularFileMask)) return ENO_FILE_NOT_EXSIT;
    const std::string bytes = sdkzif::TC_FileUtil::readAll(baseDataFile_);
    // Decoded into a copy: a file that does not decode leaves the caller's record as it was.
    algo::DataBaseRspBin decoded(record);
    try {
        binToObj(bytes, decoded);
    } catch (const sdkzif::TteException& e) {
        // Not absent: the stores beside it were written under versions that are now unknown.
        KLOG_ERROR("base data file corrupt!file=" << baseDataFile_ << "|size=" << bytes.size()
                                                  << "|error=" << e.what());
        return ENO_DATA_RD_EXCEPTION;
    }
    record = std::move(decoded);
    return ENO_SUCC;
}

}  // namespace ryn
