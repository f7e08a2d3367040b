#include "engine/http.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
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

struct Transfer {
  std::vector<char> body;
  const std::atomic<bool>* stopping = nullptr;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > kMaxBody) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.insert(t->body.end(), data, data + n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->stopping->load() ? 1 : 0;
}

}  // namespace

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
  std::atomic<std::size_t> pending{0};
  std::thread worker;
  HttpClient* owner = nullptr;

  bool pumpArmed = false;  // main thread only

  void run();
  void perform(Delivery& d);
  void deliver(const std::shared_ptr<Delivery>& d);
  void armPump();
  void pump();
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

  CURL* curl = curl_easy_init();
  if (!curl) {
    message = "curl_easy_init failed";
  } else {
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout.load()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(readTimeout.load()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
      succeed = true;
    } else {
      // An interrupted answer is no answer: the game must not take it for a 200.
      message =
          transfer.tooLarge ? "response too large" : (error[0] ? error : curl_easy_strerror(rc));
      transfer.body.clear();
    }
    curl_easy_cleanup(curl);
  }
  if (!succeed) log("HTTP", "GET %s failed: %s", request->getUrl().c_str(), message.c_str());
  d.code = code;
  d.succeed = succeed;
  d.body = std::move(transfer.body);
  d.error = std::move(message);
}

void Core::run() {
  for (;;) {
    auto d = std::make_shared<Delivery>();
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping.load() || !queue.empty(); });
      if (stopping.load()) return;
      d->request = std::move(queue.front());
      queue.pop_front();
    }
    perform(*d);
    {
      std::lock_guard lock(mutex);
      undelivered.push_back(d);
      --inFlight;
    }
    answered.notify_all();
  }
}

// Posted work of the director is only ever added from the main thread: the
// worker never touches the director, which the host may reset at any time.
void Core::armPump() {
  if (pumpArmed) return;
  pumpArmed = true;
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
  pumpArmed = false;
  std::vector<std::shared_ptr<Delivery>> batch;
  {
    std::lock_guard lock(mutex);
    batch.assign(undelivered.begin(), undelivered.end());
  }
  for (auto& d : batch) deliver(d);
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
    impl.stopping = true;
  }
  impl.wake.notify_all();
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
    impl.queue.emplace_back(request);
    ++impl.inFlight;
  }
  impl.wake.notify_one();
  impl.armPump();
}

void HttpClient::waitUntilAnswered() {
  Core& impl = *impl_->core;
  std::unique_lock lock(impl.mutex);
  impl.answered.wait(lock, [&] { return impl.inFlight == 0 || impl.stopping.load(); });
  lock.unlock();
  if (impl.pending > 0) impl.armPump();
}

void HttpClient::setTimeoutForConnect(int seconds) { impl_->core->connectTimeout = seconds; }
void HttpClient::setTimeoutForRead(int seconds) { impl_->core->readTimeout = seconds; }
int HttpClient::getTimeoutForConnect() const { return impl_->core->connectTimeout; }
int HttpClient::getTimeoutForRead() const { return impl_->core->readTimeout; }
std::size_t HttpClient::pendingCount() const { return impl_->core->pending; }

}  // namespace engine
