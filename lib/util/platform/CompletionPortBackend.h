#pragma once
// The narrow completion-port interface that the epoll emulation (net/EpollPort) is written
// against: the I/O completion port and the socket driver's poll request, as the original
// platform offers them. The emulation's logic stays platform-neutral; a backend supplies the
// system calls (on the original platform: WSAStartup, CreateIoCompletionPort, WSAIoctl with
// SIO_BASE_HANDLE, getsockopt SO_PROTOCOL_INFOW, WSASocketW, NtDeviceIoControlFile with the
// poll control code, GetQueuedCompletionStatusEx, closesocket, CloseHandle). On Linux the
// readiness poller is native epoll; this interface is implemented by the tests' scripted port.
//
// Failures other than a returned status or error code leave their reason as the thread's last
// socket error (SocketLastError.h).
#include <cstdint>
#include <mutex>

namespace sdkzif {

struct EpollPortEntry;

namespace platform {

using PortHandle = uint64_t;  // a completion port; 0 = none
using PortSocket = uint64_t;  // a socket handle
constexpr PortSocket INVALID_PORT_SOCKET = ~static_cast<PortSocket>(0);

// A socket provider's id (GUID fields in order).
struct ProviderGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// The protocol information of a socket that the emulation needs.
struct SocketProtocolInfo {
    ProviderGuid providerId;
    int32_t addressFamily;
    int32_t socketType;
    int32_t protocol;
};

// Kernel status codes the emulation tells apart.
constexpr uint32_t STATUS_SUCCESS_CODE = 0x00000000;
constexpr uint32_t STATUS_PENDING_CODE = 0x00000103;

// The overlapped block of a poll request (32 bytes); the kernel writes its I/O status into the
// first 16: the status code, then the information word.
struct PollIoBlock {
    uint32_t status;
    uint32_t reserved;
    uint64_t information;
    uint64_t internal[2];
};

// The poll information (32 bytes), input and output of the poll control code.
struct PollInformation {
    int64_t timeout;       // 0x7FFFFFFFFFFFFFFF: never
    uint32_t handleCount;  // 1 on submission; 0 on completion when no handle fired
    uint32_t exclusive;    // 0
    uint64_t handle;       // the socket's base handle
    uint32_t events;       // socket poll bits requested; on completion the bits that fired
    int32_t status;        // the handle's status on completion
};

// One poll request; the kernel reads and writes only `io` and `info`.
struct PollRequest {
    PollIoBlock io;
    PollInformation info;
    uint32_t sequence;       // the entry's poll sequence + 1 at submission
    EpollPortEntry* entry;   // the socket entry it polls for
};

static_assert(sizeof(PollIoBlock) == 32 && sizeof(PollInformation) == 32,
              "the poll request's kernel part keeps the original layout");

class CompletionPortBackend {
public:
    // The dequeue time-out that waits without limit.
    static constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFF;
    // The dequeue result when the time-out passed without a completion.
    static constexpr int32_t WAIT_TIMEOUT_ERROR = 258;

    virtual ~CompletionPortBackend() = default;

    // Starts the socket layer once per backend: true once started; a failed start is tried
    // again on the next call.
    bool ensureStarted() {
        std::lock_guard<std::mutex> lock(startMutex_);
        if (!started_) started_ = startSocketLayer();
        return started_;
    }

    // A new completion port, or 0.
    virtual PortHandle createPort() = 0;
    virtual void closePort(PortHandle port) = 0;

    // The provider's base handle of `socket`; false when the request fails.
    virtual bool queryBaseSocket(PortSocket socket, PortSocket& base) = 0;
    // false (last socket error set) when the information cannot be read.
    virtual bool queryProtocolInfo(PortSocket socket, SocketProtocolInfo& info) = 0;
    // An overlapped socket of the same provider, not inherited and associated with `port`
    // (completion key 0); INVALID_PORT_SOCKET when any step fails (nothing left open).
    virtual PortSocket createPollSocket(const SocketProtocolInfo& info, PortHandle port) = 0;
    virtual void closeSocket(PortSocket socket) = 0;

    // Issues the poll control code on `pollSocket` with the request as completion context,
    // I/O status block and in/out buffer. Returns the kernel status: success or pending means
    // the request will be delivered by dequeueCompletions.
    virtual uint32_t submitPoll(PortSocket pollSocket, PollRequest& request) = 0;

    // Takes up to `max` completed requests (alertable wait of at most timeoutMs, WAIT_INFINITE
    // for no limit). 0 with `count` set, WAIT_TIMEOUT_ERROR when none completed in time, or
    // another error code.
    virtual int32_t dequeueCompletions(PortHandle port, PollRequest** completed, uint32_t max,
                                       uint32_t timeoutMs, uint32_t& count) = 0;

protected:
    CompletionPortBackend() = default;
    CompletionPortBackend(const CompletionPortBackend&) = delete;
    CompletionPortBackend& operator=(const CompletionPortBackend&) = delete;

    // WSAStartup 2.2 and the lookup of the kernel's poll entry point.
    virtual bool startSocketLayer() = 0;

private:
    std::mutex startMutex_;
    bool started_ = false;
};

}  // namespace platform
}  // namespace sdkzif
