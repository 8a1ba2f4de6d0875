#pragma once
// The Python-facing copy of a symbol's reference data, as the reference-data store keeps it
// beside each wire record.
#include "records/RynRefData.h"
#include "records/algo/RefData.h"

namespace ryn {

// Copies the fields Python sees. valuePerUnit (a double on the wire, an int here) is truncated
// toward zero; NaN gives 0 and values beyond the int32 range give its nearest limit.
RynRefData toRynRefData(const algo::RefData& refData);

}  // namespace ryn
