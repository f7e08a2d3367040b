/*
 * Performs GET requests with libcurl on one worker thread and hands the results back on the main
 * thread. send queues a request; the worker takes it, looks up the host, runs the transfer and
 * puts a Delivery on the undelivered list; a job posted to the director then builds the response
 * and runs the callback. Core holds what both threads share: its mutex guards the queue, the
 * undelivered list and inFlight, while the stop flag, time-outs and pending count are atomic.
 * Shutdown stops and joins the worker first, then completes whatever is left on the calling
 * thread.
 */
#include "engine/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>  // each curl function used needs its forward in lazy_libraries.cpp
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {

// Larger bodies are refused: the game only reads status codes and small texts.
constexpr std::size_t kMaxBody = 4u << 20;

// State of one transfer, handed to the curl callbacks as their user pointer. stopping points at
// Core's flag, and tooLarge lets perform tell a refused body from a broken connection.
struct Transfer {
  std::vector<char> body;
  const std::atomic<bool>* stopping = nullptr;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Checked before appending, so the buffer stays within the limit; a body of exactly 4,194,304
  // bytes is still accepted.
  if (t->body.size() + n > kMaxBody) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.insert(t->body.end(), data, data + n);
  return n;
}

// A non-zero result makes curl abort, which is how shutdown cuts a transfer already running.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->stopping->load() ? 1 : 0;
}

// Gives the addresses in the system's order without duplicates, or an empty list when the lookup
// fails. Entries that are neither IPv4 nor IPv6 are skipped.
std::vector<std::string> systemResolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::string> out;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {0};
    const void* where = nullptr;
    if (a->ai_family == AF_INET) where = &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
    if (a->ai_family == AF_INET6) where = &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (!where || !inet_ntop(a->ai_family, where, text, sizeof text)) continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  }
  freeaddrinfo(found);
  return out;
}

std::mutex& resolverMutex() {
  static std::mutex m;
  return m;
}

HttpClient::Resolver& resolverSlot() {
  static HttpClient::Resolver r;
  return r;
}

// Returns a copy made under the lock, so a slow lookup runs without holding it and setResolver can
// swap the slot meanwhile.
HttpClient::Resolver currentResolver() {
  std::lock_guard lock(resolverMutex());
  return resolverSlot() ? resolverSlot() : HttpClient::Resolver(systemResolve);
}

// In a URL an IPv6 literal stands in brackets, so the first character is enough to spot it; IPv4
// is tested by parsing.
bool isNumericHost(const std::string& host) {
  if (!host.empty() && host.front() == '[') return true;
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1;
}

// Host and port of url, or false when it has no host name to look up.
bool hostAndPort(const std::string& url, std::string& host, std::string& port) {
  CURLU* parsed = curl_url();
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* h = nullptr;
  char* p = nullptr;
  // With CURLU_DEFAULT_PORT curl fills in the scheme's port when the URL names none, such as 443
  // for https. The pinning entry cannot do without one.
  ok = ok && curl_url_get(parsed, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
       curl_url_get(parsed, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    host = h;
    port = p;
  }
  curl_free(h);
  curl_free(p);
  curl_url_cleanup(parsed);
  return ok && !host.empty() && !isNumericHost(host);
}

// Behind a proxy the proxy looks the name up; it may be the only one that can.
bool proxyConfigured() {
  for (const char* v :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(v);
    if (value && *value) return true;
  }
  return false;
}

// Shared by the lookup thread and the waiting worker. Either may finish first, so both hold it
// through a shared_ptr.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::vector<std::string> addresses;
};

// Looks host up before deadline; a lookup that overruns is left to finish on
// its own thread. False when the deadline passed or the client is stopping.
bool resolveBefore(const std::string& host, std::chrono::steady_clock::time_point deadline,
                   const std::atomic<bool>& stopping, std::vector<std::string>& addresses) {
  auto lookup = std::make_shared<Lookup>();
  // The thread owns copies of the host, the resolver and the shared state. A caller that gives up
  // can therefore return while the lookup is still running.
  std::thread([lookup, host, resolve = currentResolver()] {
    std::vector<std::string> found = resolve(host);
    std::lock_guard lock(lookup->mutex);
    lookup->addresses = std::move(found);
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  // finished is tested before the deadline, so an answer that has already arrived is used even if
  // the time has just run out.
  while (!lookup->finished && !stopping.load()) {
    auto const now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Short slices: destroyInstance does not reach this wait.
    lookup->done.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(20)));
  }
  if (!lookup->finished) return false;
  addresses = std::move(lookup->addresses);
  return true;
}

}  // namespace

void HttpClient::setResolver(Resolver resolver) {
  std::lock_guard lock(resolverMutex());
  resolverSlot() = std::move(resolver);
}

HttpRequest* HttpRequest::create() {
  auto* r = new HttpRequest();
  r->autorelease();
  return r;
}

HttpResponse::HttpResponse(HttpRequest* request, long code, bool succeed, std::vector<char> data,
                           std::string error)
    : request_(request),
      code_(code),
      succeed_(succeed),
      data_(std::move(data)),
      error_(std::move(error)) {}

// One finished transfer. Reference counts are not atomic, so the worker only
// ever moves the request's RefPtr; the response object is made on the main thread.
struct Delivery {
  RefPtr<HttpRequest> request;
  long code = 0;
  bool succeed = false;
  std::vector<char> body;
  std::string error;
  // Set under Core's mutex by deliver. A callback run by pump may destroy the client, which then
  // delivers items still waiting in pump's batch; the flag keeps them from completing twice.
  bool done = false;
};

struct Core;

// The per-frame delivery job queued in the director. It holds the core weakly,
// so a job that runs after the client is gone does nothing.
struct PumpTicket {
  std::weak_ptr<Core> core;
  bool ran = false;
  ~PumpTicket();
};

struct Core {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable answered;
  std::size_t inFlight = 0;  // queued or being performed; guarded by mutex
  std::deque<RefPtr<HttpRequest>> queue;
  std::list<std::shared_ptr<Delivery>> undelivered;
  std::atomic<bool> stopping{false};
  std::atomic<int> connectTimeout{5};
  std::atomic<int> readTimeout{10};
  // Differs from inFlight: that count drops once the worker has an answer, this one after the
  // callback has run on the main thread.
  std::atomic<std::size_t> pending{0};
  std::thread worker;
  HttpClient* owner = nullptr;

  bool pumpArmed = false;  // main thread only

  void run();
  void perform(Delivery& d);
  void deliver(const std::shared_ptr<Delivery>& d);
  void armPump();
  void pump();
  // Lets armPump give its ticket a weak reference; a strong one stored here would keep the core
  // alive forever.
  std::weak_ptr<Core> self;
};

struct HttpClient::Impl {
  std::shared_ptr<Core> core;
};

namespace {
HttpClient* gInstance = nullptr;
}  // namespace

void Core::perform(Delivery& d) {
  const HttpRequest* request = d.request.get();
  Transfer transfer;
  transfer.stopping = &stopping;
  char error[CURL_ERROR_SIZE] = {0};
  long code = 0;
  bool succeed = false;
  std::string message;

  using Clock = std::chrono::steady_clock;
  // Taken before the lookup, so time spent on the name counts against both time-outs.
  auto const start = Clock::now();
  // The request's own value is in milliseconds and the client's in seconds: the default of 5
  // becomes 5000 here.
  long const connectMs = request->getConnectTimeoutMs() > 0 ? request->getConnectTimeoutMs()
                                                            : connectTimeout.load() * 1000L;
  long const totalMs =
      request->getTotalTimeoutMs() > 0 ? request->getTotalTimeoutMs() : readTimeout.load() * 1000L;
  // The name is looked up here, bounded by the connect time-out, and curl is
  // pinned to the answer.
  curl_slist* pinned = nullptr;
  std::string host, port;
  // When this is skipped, curl gets the URL as it stands and deals with the proxy, numeric host or
  // malformed text itself.
  if (!proxyConfigured() && hostAndPort(request->getUrl(), host, port)) {
    std::vector<std::string> addresses;
    if (!resolveBefore(host, start + std::chrono::milliseconds(std::min(connectMs, totalMs)),
                       stopping, addresses)) {
      message = "resolving " + host + " timed out";
    } else if (addresses.empty()) {
      message = "could not resolve " + host;
    } else {
      // Builds curl's form "name:443:A,[B]", where A is an IPv4 and B an IPv6 address. The
      // brackets keep the colons of B apart from the separators.
      std::string entry = host + ":" + port + ":";
      for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i) entry += ",";
        bool const v6 = addresses[i].find(':') != std::string::npos;
        entry += v6 ? "[" + addresses[i] + "]" : addresses[i];
      }
      pinned = curl_slist_append(nullptr, entry.c_str());
    }
  }
  auto const spentMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();

  CURL* curl = nullptr;
  // A message at this point means the lookup failed. No transfer is tried, and the result keeps
  // code 0 and succeed false.
  if (message.empty()) {
    curl = curl_easy_init();
    if (!curl) message = "curl_easy_init failed";
  }
  if (curl) {
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Only the time left is granted: after a lookup of 1200 ms, limits of 5000 and 10000 become
    // 3800 and 8800. The floor of 1 matters because curl reads 0 as its default connect limit, or
    // as no total limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, connectMs - long(spentMs)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, totalMs - long(spentMs)));
    if (pinned) curl_easy_setopt(curl, CURLOPT_RESOLVE, pinned);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress reports are off by default in curl; without this onProgress would not be called and
    // a stop would wait for the transfer to end.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl);
    // An HTTP error status is still an answer: a 404 ends here with code 404 and succeed true.
    if (rc == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
      succeed = true;
    } else if (transfer.tooLarge) {
      // The status line and headers came whole; only the body is refused.
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
      succeed = true;
      message = "response body over 4 MiB dropped";
      transfer.body.clear();
    } else {
      // An interrupted answer is no answer: the game must not take it for a 200.
      message = error[0] ? error : curl_easy_strerror(rc);
      transfer.body.clear();
    }
    curl_easy_cleanup(curl);
  }
  // curl uses this list without copying it, so it is freed after the handle is gone. A null list
  // is fine.
  curl_slist_free_all(pinned);
  if (!succeed) log("HTTP", "GET %s failed: %s", request->getUrl().c_str(), message.c_str());
  d.code = code;
  d.succeed = succeed;
  d.body = std::move(transfer.body);
  d.error = std::move(message);
}

// Worker loop: takes requests one at a time in the order sent. The mutex is released around
// perform, so the main thread can send while a transfer runs.
void Core::run() {
  for (;;) {
    auto d = std::make_shared<Delivery>();
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping.load() || !queue.empty(); });
      // Stopping wins over a filled queue; destroyInstance completes the requests left there as
      // cancelled.
      if (stopping.load()) return;
      d->request = std::move(queue.front());
      queue.pop_front();
    }
    perform(*d);
    {
      std::lock_guard lock(mutex);
      // Stored under the same lock that lowers inFlight, so a waiter that sees zero also finds the
      // result in the list.
      undelivered.push_back(d);
      --inFlight;
    }
    answered.notify_all();
  }
}

// Posted work of the director is only ever added from the main thread: the
// worker never touches the director, which the host may reset at any time.
void Core::armPump() {
  // At most one job is armed at a time; it delivers all results ready when it runs, however many
  // requests were sent.
  if (pumpArmed) return;
  pumpArmed = true;
  // The posted function may be copied, but its copies share one ticket. The ticket's destructor
  // thus runs when the last copy goes and can tell a job that ran from one that was dropped.
  auto ticket = std::make_shared<PumpTicket>();
  ticket->core = self;
  Director::getInstance().postToMainThread([ticket] {
    ticket->ran = true;
    if (auto core = ticket->core.lock()) core->pump();
  });
}

PumpTicket::~PumpTicket() {
  // Dropped unrun (a director reset): the next send arms a new one.
  if (!ran) {
    if (auto c = core.lock()) c->pumpArmed = false;
  }
}

void Core::pump() {
  // Cleared first, so that a send from a callback or the last line here can arm the next job.
  pumpArmed = false;
  std::vector<std::shared_ptr<Delivery>> batch;
  {
    std::lock_guard lock(mutex);
    // Copied out so callbacks run without the mutex; a callback that calls send would otherwise
    // deadlock on it.
    batch.assign(undelivered.begin(), undelivered.end());
  }
  for (auto& d : batch) deliver(d);
  // Keeps polling in later jobs while requests are unanswered, since the worker itself posts
  // nothing.
  if (pending > 0) armPump();
}

void Core::deliver(const std::shared_ptr<Delivery>& d) {
  {
    std::lock_guard lock(mutex);
    if (d->done) return;
    d->done = true;
    undelivered.remove(d);
  }
  RefPtr<HttpRequest> request = std::move(d->request);
  auto* response =
      new HttpResponse(request.get(), d->code, d->succeed, std::move(d->body), std::move(d->error));
  if (request && request->getResponseCallback()) request->getResponseCallback()(owner, response);
  response->release();
  // Lowered after the callback, so pendingCount still includes a request while its own callback
  // runs.
  --pending;
}

HttpClient* HttpClient::getInstance() {
  if (!gInstance) gInstance = new HttpClient();
  return gInstance;
}

void HttpClient::destroyInstance() {
  if (!gInstance) return;
  Core& impl = *gInstance->impl_->core;
  {
    std::lock_guard lock(impl.mutex);
    // Set under the mutex, or the worker could test its wait condition just before the change and
    // go to sleep just after the notification.
    impl.stopping = true;
  }
  impl.wake.notify_all();
  // The worker notices the flag through onProgress or within a 20 ms slice of the lookup wait.
  // After the join nothing else adds to the undelivered list.
  if (impl.worker.joinable()) impl.worker.join();

  // Everything sent completes, here on the main thread, before the client goes.
  for (;;) {
    std::vector<std::shared_ptr<Delivery>> batch;
    {
      std::lock_guard lock(impl.mutex);
      for (auto& d : impl.undelivered) batch.push_back(d);
      for (auto& r : impl.queue) {
        auto d = std::make_shared<Delivery>();
        d->request = std::move(r);
        d->error = "cancelled";
        impl.undelivered.push_back(d);
        batch.push_back(d);
      }
      impl.queue.clear();
    }
    // Callbacks may send again while the client is closing. Those requests land in the queue and
    // are cancelled in the next round, until a round finds nothing.
    if (batch.empty()) break;
    for (auto& d : batch) impl.deliver(d);
  }
  delete gInstance;
  gInstance = nullptr;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->core = std::make_shared<Core>();
  Core& core = *impl_->core;
  core.self = impl_->core;
  core.owner = this;
  // Started last, as the thread uses the core at once. It holds a plain reference, which is why
  // destroyInstance joins it before deleting the client.
  core.worker = std::thread([&core] { core.run(); });
}

HttpClient::~HttpClient() {
  impl_.reset();
  curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  Core& impl = *impl_->core;
  ++impl.pending;
  {
    std::lock_guard lock(impl.mutex);
    // The queue's RefPtr retains the request, so the caller need not keep it.
    impl.queue.emplace_back(request);
    ++impl.inFlight;
  }
  impl.wake.notify_one();
  impl.armPump();
}

void HttpClient::waitUntilAnswered() {
  Core& impl = *impl_->core;
  std::unique_lock lock(impl.mutex);
  // Stopping also ends the wait, because queued requests would then no longer be taken by the
  // worker.
  impl.answered.wait(lock, [&] { return impl.inFlight == 0 || impl.stopping.load(); });
  lock.unlock();
  // Arms a job again in case a director reset dropped the earlier one; if one is still armed this
  // does nothing.
  if (impl.pending > 0) impl.armPump();
}

// perform reads the time-outs as it starts, so a change affects later requests and not the one
// being transferred.
void HttpClient::setTimeoutForConnect(int seconds) { impl_->core->connectTimeout = seconds; }
void HttpClient::setTimeoutForRead(int seconds) { impl_->core->readTimeout = seconds; }
int HttpClient::getTimeoutForConnect() const { return impl_->core->connectTimeout; }
int HttpClient::getTimeoutForRead() const { return impl_->core->readTimeout; }
std::size_t HttpClient::pendingCount() const { return impl_->core->pending; }

}  // namespace engine
