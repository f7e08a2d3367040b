// A one-route HTTP server on 127.0.0.1 for the flag tests: answers every GET
// with a fixed status, or holds the connection open without answering.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// The constructor opens the listening socket and starts one worker thread, which takes connections
// one at a time, reads up to the blank line that ends the headers, logs the request's first line,
// then answers or holds. The test thread and the worker share stop_ and, under mutex_, requests_.
class LoopbackServer {
 public:
  static constexpr int kNeverAnswer = 0;

  explicit LoopbackServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads back the one it chose,
    // for url().
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started in the body because mutex_ and requests_ are declared after thread_: in the
    // initializer list, serve() could run before they exist.
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    stop_ = true;
    // Joined before fd_ is closed, as the worker still polls it until it sees stop_.
    thread_.join();
    ::close(fd_);
  }

  std::string url(const std::string& path = "/flag") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // First line of every request received.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  bool waitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      // Waits in slices of 20 ms so that a raised stop_ is noticed even when nothing arrives.
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void serve() {
    std::vector<int> held;
    while (waitReadable(fd_)) {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos && waitReadable(client)) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without a line break find() gives npos, so whatever arrived is logged whole, even an
        // empty string.
        requests_.push_back(request.substr(0, request.find("\r\n")));
      }
      if (status_ == kNeverAnswer) {
        held.push_back(client);
        continue;
      }
      const std::string body = "flag";
      const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                 " X\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
    for (int fd : held) ::close(fd);
  }

  int status_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace testing_support
