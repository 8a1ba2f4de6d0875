/*
 * The constructor binds a loopback listener to port zero so the kernel picks a free port, and
 * starts an accept thread that gives each connection its own echo thread, with descriptors and
 * threads recorded under the mutex. The destructor takes down the listener first, then the
 * clients. The static frame helpers serve the echo loop.
 */
#pragma once
// A stand-in server on 127.0.0.1 for the round-trip benchmarks: one blocking thread per client
// connection reads length-prefixed frames and writes every frame straight back, except the
// client's own protocol events (subscribe 2, heartbeat 6, attach 7), which it swallows. A request
// event sent back unchanged carries its own request id, so it completes a synchronous request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codec/TteReader.h"

namespace kolvex3bench {

class EchoFramePeer {
public:
    EchoFramePeer() {
        _listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_listenFd, 16) != 0 ||
            ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("echo peer: cannot listen on 127.0.0.1");
        }
        _port = ntohs(address.sin_port);
        _acceptThread = std::thread([this] { acceptLoop(); });
    }

    ~EchoFramePeer() {
        // Shutting the listening socket down makes the blocked accept return an error, ending
        // acceptLoop even when no client ever connected.
        _stop = true;
        ::shutdown(_listenFd, SHUT_RDWR);
        _acceptThread.join();
        ::close(_listenFd);
        // Taken after the accept thread is joined, so the lists can no longer grow. Shutting each
        // client socket makes its recv return, and closing only after the joins keeps a descriptor
        // number from being reused while an echo thread still reads it.
        std::lock_guard<std::mutex> lock(_mutex);
        for (const int fd : _clientFds) ::shutdown(fd, SHUT_RDWR);
        for (std::thread& thread : _clientThreads) thread.join();
        for (const int fd : _clientFds) ::close(fd);
    }

    EchoFramePeer(const EchoFramePeer&) = delete;
    EchoFramePeer& operator=(const EchoFramePeer&) = delete;

    uint16_t port() const { return _port; }

    // Reads exactly n bytes; false when the connection ends first.
    static bool readFully(int fd, char* data, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd, data, n, 0);
            if (got <= 0) return false;
            data += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    static bool writeFully(int fd, const char* data, std::size_t n) {
        while (n > 0) {
            // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising
            // SIGPIPE, which would end the process.
            const ssize_t put = ::send(fd, data, n, MSG_NOSIGNAL);
            if (put <= 0) return false;
            data += put;
            n -= static_cast<std::size_t>(put);
        }
        return true;
    }

    // One frame (length bytes included); false when the connection ends.
    static bool readFrame(int fd, std::string& frame) {
        char head[4];
        if (!readFully(fd, head, 4)) return false;
        // The big-endian prefix counts its own four bytes: a value of 9 leaves 5 bytes to read
        // into frame[4..8]. A value under 5 is taken as a broken stream.
        const uint32_t length = (static_cast<uint32_t>(static_cast<unsigned char>(head[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(head[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(head[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(head[3]));
        if (length < 5) return false;
        frame.assign(head, 4);
        frame.resize(length);
        return readFully(fd, &frame[4], length - 4);
    }

private:
    void acceptLoop() {
        while (!_stop) {
            const int fd = ::accept(_listenFd, nullptr, nullptr);
            if (fd < 0) return;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            std::lock_guard<std::mutex> lock(_mutex);
            _clientFds.push_back(fd);
            _clientThreads.emplace_back([fd] { echoLoop(fd); });
        }
    }

    static void echoLoop(int fd) {
        std::string frame;
        while (readFrame(fd, frame)) {
            if (isClientProtocolEvent(frame)) continue;
            if (!writeFully(fd, frame.data(), frame.size())) return;
        }
    }

    static bool isClientProtocolEvent(const std::string& frame) {
        try {
            // Decoding starts after the length prefix and reads tag 0 as a required event id. A
            // payload that fails to decode is echoed, not dropped.
            sdkzif::TteReader reader(frame.data() + 4, frame.size() - 4);
            int32_t eventId = 0;
            reader.read(eventId, 0, true);
            return eventId == 2 || eventId == 6 || eventId == 7;
        } catch (const std::exception&) {
            return false;
        }
    }

    int _listenFd = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _acceptThread;
    std::mutex _mutex;
    std::vector<int> _clientFds;
    std::vector<std::thread> _clientThreads;
};

}  // namespace kolvex3bench
