// A tiny HTTP/1.0 server on 127.0.0.1 for tests of code that makes requests:
// "/ok" answers 200 with the body "on", "/redirect-file" redirects to a file
// URL, "/hang" reads the request and never answers, "/drip" sends a header
// one byte every 100 ms and never ends it, "/stall-200" sends the head of a
// 200 and part of its body and then nothing, "/body/N" answers 200 with N
// bytes, anything else is 404.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(const std::string& path) const;
  int requestCount() const { return requests_; }

 private:
  void serve();
  void spawn(int fd, void (*handler)(int fd, const std::atomic<bool>& stop, std::size_t n),
             std::size_t n);
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> held_;
  std::vector<std::thread> handlers_;  // drips and large bodies, off the accept loop
};

// A loopback port that is listening but whose queue is full, so a connect is
// never completed (a SYN goes unanswered).
class UnacceptedLoopbackPort {
 public:
  UnacceptedLoopbackPort();
  ~UnacceptedLoopbackPort();
  UnacceptedLoopbackPort(const UnacceptedLoopbackPort&) = delete;
  UnacceptedLoopbackPort& operator=(const UnacceptedLoopbackPort&) = delete;
  std::string url(const std::string& path) const;

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A loopback port with nothing listening on it.
int refusedLoopbackPort();

}  // namespace testing_support
