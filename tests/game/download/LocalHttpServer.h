/*
 * Serves canned responses over a real loopback socket. The constructor opens the listener and
 * starts the accept thread, which hands each connection to a worker; the worker reads the request
 * head, counts the hit, looks up the handler and runs it. One mutex guards the routes, hit counts
 * and workers, and a second one guards the flag that held responses wait for. Handlers run on
 * worker threads, so whatever they capture must stay valid until the server is destroyed.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests: one thread
// accepts, one thread per connection answers from a fixed table of routes,
// and every connection is closed after its response. Routes:
//   "/held/..."  waits until release() before answering like "/pic/...";
//   anything else is answered from the table set with route().
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace downloadtest {

class LocalHttpServer {
public:
    // Writes the response; `alive` turns false when the server stops.
    using Handler = std::function<void(int socket, const std::atomic<bool>& alive)>;

    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so servers in parallel runs do not collide.
        // getsockname() below reads the chosen number back.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port are set, because the thread uses the listener
        // at once.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // The order matters. Clearing alive_ ends the loops and release() wakes held handlers. The
    // acceptor is joined before the workers are collected, so no new one can appear. The workers
    // are joined outside the lock because serve() takes the same mutex and would otherwise
    // deadlock.
    ~LocalHttpServer() {
        alive_ = false;
        release();
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers) worker.join();
        ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

    // A second call for the same path replaces the handler; a request that has already copied the
    // old one still finishes with it.
    void route(const std::string& path, Handler handler) {
        std::lock_guard<std::mutex> guard(mutex_);
        routes_[path] = std::move(handler);
    }
    // A complete response with a Content-Length.
    void routeBody(const std::string& path, const std::string& body, const std::string& status = "200 OK") {
        // Body and status are captured by value, since the handler runs after this call has
        // returned.
        route(path, [body, status](int socket, const std::atomic<bool>&) {
            sendAll(socket, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body);
        });
    }
    // Answers only once release() is called (or the server stops).
    void routeHeld(const std::string& path, const std::string& body) {
        // The wait ends at once if release() came earlier, as the flag is not set back. The lock
        // is dropped before sending, so held connections do not wait for each other's transfer.
        route(path, [this, body](int socket, const std::atomic<bool>& alive) {
            {
                std::unique_lock<std::mutex> lock(heldMutex_);
                heldCondition_.wait(lock, [&] { return released_ || !alive; });
            }
            sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body);
        });
    }
    void release() {
        std::lock_guard<std::mutex> lock(heldMutex_);
        released_ = true;
        heldCondition_.notify_all();
    }

    int hits(const std::string& path) {
        std::lock_guard<std::mutex> guard(mutex_);
        // A path that was not requested yet gets an entry of zero, which leaves totalHits()
        // unchanged.
        return hits_[path];
    }
    int totalHits() {
        std::lock_guard<std::mutex> guard(mutex_);
        int total = 0;
        for (const auto& [path, count] : hits_) total += count;
        return total;
    }

    static void sendAll(int socket, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send() may take just part of the bytes, so the loop goes on from there. MSG_NOSIGNAL
            // turns a closed connection into an error return; the signal would by default end the
            // whole test process.
            ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (now <= 0) return;
            sent += static_cast<size_t>(now);
        }
    }

private:
    void acceptLoop() {
        while (alive_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at alive_ again even when nobody connects.
            if (::poll(&waiting, 1, 20) <= 0) continue;
            int socket = ::accept(listener_, nullptr, nullptr);
            if (socket < 0) continue;
            std::lock_guard<std::mutex> guard(mutex_);
            workers_.emplace_back([this, socket] { serve(socket); });
        }
    }

    void serve(int socket) {
        std::string request;
        char buffer[2048];
        // The blank line may arrive split over two reads, so the whole text gathered so far is
        // searched.
        while (request.find("\r\n\r\n") == std::string::npos && alive_) {
            pollfd waiting{socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::string path;
        size_t firstSpace = request.find(' ');
        if (firstSpace != std::string::npos) {
            size_t secondSpace = request.find(' ', firstSpace + 1);
            // For "GET /pic.png HTTP/1.1" the spaces are at 3 and 12, so eight characters are
            // taken from position 4.
            path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        }
        Handler handler;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Counted before the handler runs, so a test can see that a held request has arrived
            // while its answer is still waiting.
            ++hits_[path];
            auto found = routes_.find(path);
            // The handler is copied to run without the lock; a held one would otherwise block
            // hits() and route().
            if (found != routes_.end()) handler = found->second;
        }
        if (handler) {
            handler(socket, alive_);
        } else {
            sendAll(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> alive_{true};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
    std::mutex heldMutex_;
    std::condition_variable heldCondition_;
    bool released_ = false;
};

}  // namespace downloadtest
