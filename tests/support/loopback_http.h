// A tiny HTTP/1.0 server on 127.0.0.1 for tests of code that makes requests:
// "/ok" answers 200 with the body "on", "/redirect-file" redirects to a file
// URL, "/hang" reads the request and never answers, anything else is 404.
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
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> held_;
};

// A loopback port with nothing listening on it.
int refusedLoopbackPort();

}  // namespace testing_support
