/*
 * Gives tests real loopback sockets that answer, stall, refuse or never accept. The server accepts
 * connections on one thread, which writes short replies itself and hands endless or large ones to
 * handler threads. Sockets that must outlive their request go into held_, shared under mutex_ and
 * closed by the destructor once the threads have ended. The two other helpers make ports where
 * connecting itself hangs or fails.
 */
#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace testing_support {

namespace {

// Binds to port 0, which asks the kernel for a free port, then reads the chosen number back with
// getsockname. The socket is not listening yet, and the caller must close it.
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

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that hung
    // up into an error return; without it SIGPIPE would end the test process.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// The header line never gets its line break, so the client keeps waiting for the head to end. stop
// is read before each byte, so the handler ends about 100 ms after it is set, or when a send
// fails.
void drip(int fd, const std::atomic<bool>& stop, std::size_t) {
  const std::string head = "HTTP/1.0 200 OK\r\nX-Drip: ";
  for (std::size_t i = 0; !stop; ++i) {
    char c = i < head.size() ? head[i] : 'x';
    if (!sendAll(fd, &c, 1)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void body(int fd, const std::atomic<bool>&, std::size_t n) {
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n";
  if (!sendAll(fd, head.data(), head.size())) return;
  const std::string chunk(64 * 1024, 'x');
  while (n > 0) {
    // With n = 150000 the parts are 65536, 65536 and 18928 bytes.
    std::size_t part = n < chunk.size() ? n : chunk.size();
    if (!sendAll(fd, chunk.data(), part)) return;
    n -= part;
  }
}

}  // namespace

void LoopbackHttpServer::spawn(
    int fd, void (*handler)(int fd, const std::atomic<bool>& stop, std::size_t n), std::size_t n) {
  std::lock_guard lock(mutex_);
  held_.push_back(fd);  // closed by the destructor, after the handler is joined
  handlers_.emplace_back([this, fd, handler, n] { handler(fd, stop_, n); });
}

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = boundLoopbackSocket(port_);
  listen(listener_, 16);
  // The socket already listens here, so a client that connects before the thread reaches accept
  // waits in the queue.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The order matters. Setting stop_ and shutting the listener down ends serve, and joining it
  // means no more sockets or handlers are added. Handlers are joined before their sockets are
  // closed, so a descriptor number cannot be reused while one still writes to it. They never take
  // mutex_, so joining them under the lock cannot deadlock.
  stop_ = true;
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  thread_.join();
  std::lock_guard lock(mutex_);
  for (int fd : held_) shutdown(fd, SHUT_RDWR);  // unblocks a handler's send
  for (std::thread& t : handlers_) t.join();
  for (int fd : held_) close(fd);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::serve() {
  while (!stop_) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    // Counts accepted connections, even one that closes before sending a full request.
    ++requests_;
    std::string request;
    char buf[1024];
    // The blank line that ends the head may be split between two reads, so the search runs over
    // all the text so far.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, std::size_t(n));
    }
    std::string path;
    // Skips a three-letter method and its space: in "GET /ok HTTP/1.0" the next space is at 7, so
    // three characters from 4 give "/ok". A "POST " request leaves an empty path and gets the 404.
    if (request.size() > 4) path = request.substr(4, request.find(' ', 4) - 4);
    std::string reply;
    if (path == "/ok") {
      reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\non";
    } else if (path == "/redirect-file") {
      reply = "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n";
    } else if (path == "/hang") {
      // continue skips the close at the end of the loop, so the client sees an open, silent
      // connection.
      std::lock_guard lock(mutex_);
      held_.push_back(fd);
      continue;
    } else if (path == "/stall-200") {
      const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nso";
      // The head promises 100 bytes and two are sent, which leaves the client waiting in the
      // middle of the body.
      sendAll(fd, head.data(), head.size());
      std::lock_guard lock(mutex_);
      held_.push_back(fd);
      continue;
    } else if (path == "/drip") {
      spawn(fd, drip, 0);
      continue;
    } else if (path.rfind("/body/", 0) == 0) {
      // The number starts after the six characters of "/body/"; text that is not a number gives 0,
      // an empty body.
      spawn(fd, body, std::strtoull(path.c_str() + 6, nullptr, 10));
      continue;
    } else {
      reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    ssize_t written = write(fd, reply.data(), reply.size());
    (void)written;
    close(fd);
  }
}

UnacceptedLoopbackPort::UnacceptedLoopbackPort() {
  listener_ = boundLoopbackSocket(port_);
  listen(listener_, 0);
  // Fill the accept queue; later connects then wait for a SYN-ACK forever.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
  for (int i = 0; i < 3; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Non-blocking, so connect returns at once; a blocking one could hang the constructor when the
    // queue is full. The results are not needed, as a pending connect does its job too.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(fd);
  }
}

UnacceptedLoopbackPort::~UnacceptedLoopbackPort() {
  for (int fd : fillers_) close(fd);
  close(listener_);
}

std::string UnacceptedLoopbackPort::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// The port was free a moment ago and its socket is closed without ever listening, so a connect is
// refused as long as nothing else binds the port.
int refusedLoopbackPort() {
  int port = 0;
  close(boundLoopbackSocket(port));
  return port;
}

}  // namespace testing_support
