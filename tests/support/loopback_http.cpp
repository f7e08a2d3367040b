#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

int boundLoopbackSocket(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = boundLoopbackSocket(port_);
  listen(listener_, 16);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop_ = true;
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  thread_.join();
  std::lock_guard lock(mutex_);
  for (int fd : held_) close(fd);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::serve() {
  while (!stop_) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    ++requests_;
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, std::size_t(n));
    }
    std::string path;
    if (request.size() > 4) path = request.substr(4, request.find(' ', 4) - 4);
    std::string reply;
    if (path == "/ok") {
      reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\non";
    } else if (path == "/redirect-file") {
      reply = "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n";
    } else if (path == "/hang") {
      std::lock_guard lock(mutex_);
      held_.push_back(fd);
      continue;
    } else {
      reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    ssize_t written = write(fd, reply.data(), reply.size());
    (void)written;
    close(fd);
  }
}

int refusedLoopbackPort() {
  int port = 0;
  close(boundLoopbackSocket(port));
  return port;
}

}  // namespace testing_support
