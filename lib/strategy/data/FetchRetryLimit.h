#pragma once
// How often a data client asks again for what a failed fetch did not bring: the first attempt,
// then up to the configured "fetch_data_retry_count" retries. Every path that counts failed
// attempts against that setting asks here, so that one setting means the same count everywhere.
#include <cstdint>

namespace ryn {

// Whether `failedAttempts` failed attempts (the first one included) have used up the retries.
bool fetchRetriesUsedUp(int32_t failedAttempts);

}  // namespace ryn
