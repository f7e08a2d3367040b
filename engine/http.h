// HTTP GET on one worker thread (libcurl); completions run on the main thread
// in a later frame (Director::postToMainThread). Any failure completes with a
// code other than 200 (0 when no HTTP answer came at all). A body past 4 MiB
// is dropped; the status of that answer still counts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
 public:
  enum class Type { GET };
  using Callback = std::function<void(HttpClient*, HttpResponse*)>;
  static HttpRequest* create();
  void setRequestType(Type t) { type_ = t; }
  Type getRequestType() const { return type_; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
  const Callback& getResponseCallback() const { return callback_; }
  // This request's own time-outs in milliseconds (name lookup and connect;
  // the whole request); 0 keeps the client's.
  void setTimeouts(int connectMs, int totalMs) {
    connectMs_ = connectMs;
    totalMs_ = totalMs;
  }
  int getConnectTimeoutMs() const { return connectMs_; }
  int getTotalTimeoutMs() const { return totalMs_; }

 private:
  HttpRequest() = default;
  Type type_ = Type::GET;
  std::string url_, tag_;
  Callback callback_;
  int connectMs_ = 0, totalMs_ = 0;
};

class HttpResponse : public Ref {
 public:
  HttpRequest* getHttpRequest() const { return request_.get(); }
  long getResponseCode() const { return code_; }
  bool isSucceed() const { return succeed_; }  // an HTTP answer arrived
  const std::vector<char>& getResponseData() const { return data_; }
  const std::string& getErrorBuffer() const { return error_; }

  HttpResponse(HttpRequest* request, long code, bool succeed, std::vector<char> data,
               std::string error);

 private:
  RefPtr<HttpRequest> request_;
  long code_;
  bool succeed_;
  std::vector<char> data_;
  std::string error_;
};

class HttpClient {
 public:
  // Addresses (numeric text) of a host name. The system's resolver cannot be
  // interrupted, so lookups run on a thread of their own and a request stops
  // waiting for one at its connect time-out.
  using Resolver = std::function<std::vector<std::string>(const std::string& host)>;
  // nullptr restores the system's resolver. Any thread.
  static void setResolver(Resolver resolver);

  static HttpClient* getInstance();
  // Cuts the transfer in flight, joins the worker and runs every completion
  // still owed, here (unanswered requests fail with code 0).
  static void destroyInstance();
  // Main thread only. Retains the request until its completion has run.
  void send(HttpRequest* request);
  void setTimeoutForConnect(int seconds);  // default 5
  void setTimeoutForRead(int seconds);     // total time, default 10
  int getTimeoutForConnect() const;
  int getTimeoutForRead() const;
  std::size_t pendingCount() const;  // sent and not yet completed on the main thread
  // Blocks until every request sent so far has its answer (or failure) posted
  // to the main thread; bounded by the time-outs. Headless runs call it before
  // each frame so the network cannot race the virtual clock.
  void waitUntilAnswered();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  ~HttpClient();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
