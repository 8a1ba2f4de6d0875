#pragma once
// The socket error that a kernel status (NTSTATUS) of a failed poll submission stands for.
#include <cstdint>

namespace sdkzif {

// The Winsock error for `status`: the table of known statuses, the low 16 bits of a
// Win32-facility error status, 10022 (invalid argument) for every other status.
int32_t pollStatusToSocketError(uint32_t status);

}  // namespace sdkzif
