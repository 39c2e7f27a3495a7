/*
 * Lets a test see exactly what a client sent and choose what it gets back. A single background
 * thread takes connections one after another: it waits, accepts, reads and records the request,
 * then answers and closes, or keeps the connection open in silence. The test's thread looks in
 * through copies made under a mutex and through atomic counters. Every wait for input is a short
 * poll, so the thread soon notices the stop flag that the destructor sets before joining it.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the reporting tests: takes one request per connection,
// records it byte for byte and answers with a chosen status (or not at all).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_http {

struct ReceivedRequest {
    std::string method;
    std::string target;
    // Kept as pairs in order of arrival and not as a map, so a header sent twice shows up twice.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // All values of a header, compared without regard to case of the name.
    std::vector<std::string> header(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& [k, v] : headers) {
            // Equal lengths are also what makes indexing both names with the same i valid below.
            if (k.size() != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < k.size(); ++i) {
                // tolower is undefined for negative values, which a plain char may hold, hence the
                // casts.
                if (std::tolower(static_cast<unsigned char>(k[i])) !=
                    std::tolower(static_cast<unsigned char>(name[i]))) {
                    same = false;
                }
            }
            if (same) out.push_back(v);
        }
        return out;
    }
};

// Returns a socket that is bound but not yet listening, and stores its port number in port. The
// caller owns the descriptor and must close it.
inline int bindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // the system picks a free port
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    // Port 0 was asked for, so the real number is known only after the bind and has to be read
    // back, in network byte order.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A port on 127.0.0.1 that is held but not listening: a connection there is refused at once.
class ClosedPort {
public:
    ClosedPort() { fd_ = bindLoopback(port_); }
    ~ClosedPort() { ::close(fd_); }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LoopbackHttpServer {
public:
    // status 0: read requests and never answer.
    explicit LoopbackHttpServer(int status = 200, std::string reason = "OK")
        : status_(status), reason_(std::move(reason)) {
        // The socket is listening before the constructor returns, so a client may connect at once;
        // up to the backlog, connections queue while the thread is busy. The thread starts last,
        // in the body, because serve() uses members declared after thread_.
        listenFd_ = bindLoopback(port_);
        if (::listen(listenFd_, 64) != 0) throw std::runtime_error("listen failed");
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: the thread uses these descriptors until it has been joined. The join
        // also makes it valid to walk silentConnections_ without a lock, as only the thread
        // touches it before.
        stop_ = true;
        thread_.join();
        for (int fd : silentConnections_) ::close(fd);
        ::close(listenFd_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Returns a copy, so the caller can read it while the thread goes on recording.
    std::vector<ReceivedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Every answer's body from now on: `bytes` letters instead of "hello".
    void answerWith(std::size_t bytes) { answerBytes_ = bytes; }
    // How much of such bodies went out before the clients stopped reading.
    std::size_t answerBytesSent() const { return answerBytesSent_; }
    std::size_t requestCount() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            // The 20 ms limit is there so that stop_ is looked at again even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0) continue;
            std::optional<ReceivedRequest> req = readRequest(fd);
            if (req) {
                // Recorded before any answer goes out: a client that has its response will find
                // its request here. The lock ends with this block and is not held while sending.
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(*req));
            }
            if (status_ == 0) {
                // Closing the connection would end the client's wait, so it is kept until the
                // destructor runs.
                silentConnections_.push_back(fd);  // kept open, never answered
                continue;
            }
            // 5 is the length of "hello", the body sent when no size has been chosen.
            const std::size_t length = answerBytes_ ? answerBytes_.load() : 5;
            std::string answer = "HTTP/1.1 " + std::to_string(status_) + " " + reason_ +
                                 "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(length) +
                                 "\r\nConnection: close\r\n\r\n";
            if (!answerBytes_) answer += "hello";
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            // A long answer goes out in pieces for as long as the client reads it.
            const std::string piece(64 * 1024, 'a');
            // For a length of 100000 this sends 65536 bytes and then 34464. send may take fewer
            // than offered, so the count moves on by what was really taken; as all letters are the
            // same, restarting at the front of piece does no harm.
            for (std::size_t sent = 0; answerBytes_ && sent < length;) {
                ssize_t n = ::send(fd, piece.data(), std::min(piece.size(), length - sent), MSG_NOSIGNAL);
                // With MSG_NOSIGNAL a client that has closed gives an error here instead of a
                // SIGPIPE that would end the test process.
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
                answerBytesSent_ += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    // Gives nothing if the head never became complete. If the client closes or the ten seconds
    // pass in the middle of the body, the part that arrived is still returned.
    std::optional<ReceivedRequest> readRequest(int fd) {
        ReceivedRequest r;
        std::string data;
        std::size_t headerEnd = std::string::npos;
        std::size_t contentLength = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && !stop_) {
            // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a body of 2
            // bytes, 106 bytes are needed.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            if (headerEnd == std::string::npos) {
                // The whole buffer is searched each time, because the separator may be split
                // between two reads.
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos) contentLength = parseHead(data.substr(0, headerEnd), r);
            }
        }
        if (headerEnd == std::string::npos) return std::nullopt;
        // Takes everything after the head, so bytes sent beyond Content-Length would show up in
        // the body.
        r.body = data.substr(headerEnd + 4);
        return r;
    }

    // Fills in the method, target and headers and returns the body length to wait for, which is 0
    // when Content-Length is absent or not a number.
    static std::size_t parseHead(const std::string& head, ReceivedRequest& r) {
        std::size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // For "POST /api/values HTTP/1.1" the spaces are at 4 and 16, so the target is the 11
        // characters from 5.
        std::size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
        r.method = first.substr(0, s1);
        r.target = first.substr(s1 + 1, s2 - s1 - 1);
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t end = head.find("\r\n", pos);
            // The head was cut before the blank line, so its last line has no line break of its
            // own.
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                r.headers.emplace_back(line.substr(0, colon), value);
            }
            pos = end + 2;
        }
        auto lengths = r.header("Content-Length");
        return lengths.empty() ? 0 : std::strtoul(lengths.front().c_str(), nullptr, 10);
    }

    int status_;
    std::string reason_;
    // Set by the test's thread and read by the server's, hence atomic. 0 selects the short "hello"
    // answer.
    std::atomic<std::size_t> answerBytes_{0};
    std::atomic<std::size_t> answerBytesSent_{0};
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards requests_. It is mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::vector<int> silentConnections_;
};

}  // namespace testing_http
