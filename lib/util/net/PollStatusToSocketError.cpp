/*
 * Maps a kernel status to a Winsock error in three steps: a linear search of a fixed table, then
 * the code carried by a Win32-facility status, otherwise 10022. The table is searched first, so a
 * listed status never reaches the facility check even if it would pass it.
 */
#include "util/net/PollStatusToSocketError.h"

#include <cstddef>

namespace sdkzif {

namespace {

struct StatusError {
    uint32_t status;
    int32_t error;
};

// Searched front to back, and the first entry whose status matches wins. Many statuses share one
// error.
constexpr StatusError KNOWN_STATUSES[] = {
    {0x00000000, 0},
    {0x00000103, 997},
    {0xC0000120, 10004}, {0xC0000240, 10004},
    {0xC0000022, 10013},
    {0xC0000005, 10014}, {0xC0000023, 10014},
    {0xC00000A3, 10035}, {0xC00000D0, 10035},
    {0xC0000008, 10038}, {0xC0000024, 10038},
    {0x80000005, 10040}, {0xC0000206, 10040},
    {0xC0000002, 10045}, {0xC00000BB, 10045},
    {0xC0000043, 10048}, {0xC000020A, 10048},
    {0xC0000141, 10049}, {0xC0000207, 10049},
    {0xC000000E, 10050}, {0xC000000F, 10050}, {0xC0000034, 10050}, {0xC000003A, 10050},
    {0xC00000BF, 10050}, {0xC00000C3, 10050}, {0xC00000C4, 10050},
    {0xC00000BE, 10051}, {0xC000023C, 10051}, {0xC000023E, 10051},
    {0xC000013B, 10053}, {0xC000020F, 10053}, {0xC0000241, 10053},
    {0xC000013C, 10054}, {0xC000013E, 10054}, {0xC000020C, 10054}, {0xC000020D, 10054},
    {0xC000023F, 10054}, {0xC000A012, 10054},
    {0xC0000007, 10055}, {0xC0000017, 10055}, {0xC0000018, 10055}, {0xC0000044, 10055},
    {0xC0000097, 10055}, {0xC000009A, 10055}, {0xC00000A1, 10055}, {0xC000012D, 10055},
    {0xC000013D, 10055}, {0xC0000209, 10055},
    {0xC0000140, 10057},
    {0xC00000B0, 10058},
    {0x00000102, 10060}, {0xC00000B5, 10060}, {0xC000013F, 10060},
    {0xC00000BC, 10061}, {0xC0000236, 10061},
    {0xC000023D, 10065},
    {0xC0000237, 10101},
};

// An error status of facility Win32 carries a Win32 error code in its low 16 bits.
bool isWin32FacilityError(uint32_t status) {
    // Example: 0xC0070005 has bits 16 to 18 set and is at least 0x40000000, so
    // pollStatusToSocketError returns its low 16 bits, 5. 0x00070005 fails the second test and
    // gets 10022.
    return (status & 0x70000) == 0x70000 && status >= 0x40000000;
}

constexpr int32_t INVALID_ARGUMENT_ERROR = 10022;

}  // namespace

int32_t pollStatusToSocketError(uint32_t status) {
    for (const StatusError& known : KNOWN_STATUSES) {
        if (known.status == status) return known.error;
    }
    if (isWin32FacilityError(status)) return static_cast<int32_t>(status & 0xFFFF);
    return INVALID_ARGUMENT_ERROR;
}

}  // namespace sdkzif
