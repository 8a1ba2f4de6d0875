/*
 * Compiles the process's logger type once, for the header's extern template.
 */
#include "util/TC_Logger.h"

namespace sdkzif {

template class TC_Logger<TC_DefaultWriteT, TC_RollByTime>;

}  // namespace sdkzif
