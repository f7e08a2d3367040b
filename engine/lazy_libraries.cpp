// SDL_mixer, libcurl and SDL_image are loaded when first used, not at program
// start: together they pull in some seventy shared libraries that a headless
// run, a run without sound, a run without a flag endpoint or a start that
// has not drawn a picture yet never needs. These are
// the functions the engine calls, each forwarding to the library's own: a new
// call to either library needs its one-line forward here, with the value the
// library returns for a failure (used when the library is not installed).
#define CURL_DISABLE_TYPECHECK
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}

  // nullptr when the library or the function is missing: the caller then
  // fails the way the library reports a failure (no sound, no transfer, no
  // picture), so the game plays on.
  void* symbol(const char* name) {
    load();
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found) std::fprintf(stderr, "zarnet: %s has no %s\n", soname_, name);
    return found;
  }
  void load() {
    std::call_once(once_, [this] {
      handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
      if (!handle_) std::fprintf(stderr, "zarnet: cannot load %s: %s\n", soname_, dlerror());
    });
  }

 private:
  const char* soname_;
  void* handle_ = nullptr;
  std::once_flag once_;
};

LazyLibrary& mixer() {
  static LazyLibrary library(ZARNET_MIXER_LIBRARY);
  return library;
}

LazyLibrary& curlLibrary() {
  static LazyLibrary library(ZARNET_CURL_LIBRARY);
  return library;
}

LazyLibrary& image() {
  static LazyLibrary library(ZARNET_IMAGE_LIBRARY);
  return library;
}

template <typename Fn>
Fn mixerFunction(const char* name) {
  return reinterpret_cast<Fn>(mixer().symbol(name));
}

template <typename Fn>
Fn imageFunction(const char* name) {
  return reinterpret_cast<Fn>(image().symbol(name));
}

// curl_global_init is deferred until a transfer needs the library; the calls
// made before are replayed then, so init and cleanup stay paired.
struct CurlGlobal {
  std::mutex mutex;
  bool loaded = false;
  long flags = CURL_GLOBAL_DEFAULT;
  int pendingInits = 0;
};

CurlGlobal& curlGlobal() {
  static CurlGlobal global;
  return global;
}

using GlobalInit = CURLcode (*)(long);
using GlobalCleanup = void (*)();

template <typename Fn>
Fn curlFunction(const char* name) {
  CurlGlobal& global = curlGlobal();
  {
    std::lock_guard lock(global.mutex);
    if (!global.loaded) {
      auto init = reinterpret_cast<GlobalInit>(curlLibrary().symbol("curl_global_init"));
      for (; init && global.pendingInits > 0; --global.pendingInits) init(global.flags);
      global.loaded = true;
    }
  }
  return reinterpret_cast<Fn>(curlLibrary().symbol(name));
}

}  // namespace

#define ZARNET_MIXER_FORWARD(ret, name, params, args, fallback)     \
  extern "C" ret name params {                                      \
    static const auto real = mixerFunction<decltype(&name)>(#name); \
    return real ? real args : fallback;                             \
  }

ZARNET_MIXER_FORWARD(int, Mix_Init, (int flags), (flags), 0)
ZARNET_MIXER_FORWARD(void, Mix_Quit, (), (), void())
ZARNET_MIXER_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int size),
                     (frequency, format, channels, size), -1)
ZARNET_MIXER_FORWARD(void, Mix_CloseAudio, (), (), void())
ZARNET_MIXER_FORWARD(int, Mix_AllocateChannels, (int count), (count), 0)
ZARNET_MIXER_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
ZARNET_MIXER_FORWARD(Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
ZARNET_MIXER_FORWARD(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
ZARNET_MIXER_FORWARD(void, Mix_FreeMusic, (Mix_Music * music), (music), void())
ZARNET_MIXER_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
                     (channel, chunk, loops), -1)
ZARNET_MIXER_FORWARD(int, Mix_HaltChannel, (int channel), (channel), 0)
ZARNET_MIXER_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
ZARNET_MIXER_FORWARD(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right),
                     (channel, left, right), 0)
ZARNET_MIXER_FORWARD(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
ZARNET_MIXER_FORWARD(int, Mix_HaltMusic, (), (), 0)
ZARNET_MIXER_FORWARD(void, Mix_PauseMusic, (), (), void())
ZARNET_MIXER_FORWARD(void, Mix_ResumeMusic, (), (), void())
ZARNET_MIXER_FORWARD(int, Mix_PlayingMusic, (), (), 0)
ZARNET_MIXER_FORWARD(int, Mix_VolumeMusic, (int volume), (volume), 0)

#define ZARNET_IMAGE_FORWARD(ret, name, params, args, fallback)     \
  extern "C" ret name params {                                      \
    static const auto real = imageFunction<decltype(&name)>(#name); \
    return real ? real args : fallback;                             \
  }

ZARNET_IMAGE_FORWARD(SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)
ZARNET_IMAGE_FORWARD(int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file),
                     -1)

#define ZARNET_CURL_FORWARD(ret, name, params, args, fallback)     \
  extern "C" ret name params {                                     \
    static const auto real = curlFunction<decltype(&name)>(#name); \
    return real ? real args : fallback;                            \
  }

extern "C" CURLcode curl_global_init(long flags) {
  CurlGlobal& global = curlGlobal();
  std::unique_lock lock(global.mutex);
  if (!global.loaded) {
    global.flags = flags;
    ++global.pendingInits;
    return CURLE_OK;
  }
  lock.unlock();
  static const auto real = reinterpret_cast<GlobalInit>(curlLibrary().symbol("curl_global_init"));
  return real ? real(flags) : CURLE_FAILED_INIT;
}

extern "C" void curl_global_cleanup(void) {
  CurlGlobal& global = curlGlobal();
  std::unique_lock lock(global.mutex);
  if (!global.loaded) {
    if (global.pendingInits > 0) --global.pendingInits;
    return;
  }
  lock.unlock();
  static const auto real =
      reinterpret_cast<GlobalCleanup>(curlLibrary().symbol("curl_global_cleanup"));
  if (real) real();
}

ZARNET_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
ZARNET_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
ZARNET_CURL_FORWARD(void, curl_easy_cleanup, (CURL * curl), (curl), void())
ZARNET_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is missing")
ZARNET_CURL_FORWARD(void, curl_free, (void* p), (p), void())
ZARNET_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* data),
                    (list, data), nullptr)
ZARNET_CURL_FORWARD(void, curl_slist_free_all, (curl_slist * list), (list), void())
ZARNET_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
ZARNET_CURL_FORWARD(void, curl_url_cleanup, (CURLU * handle), (handle), void())
ZARNET_CURL_FORWARD(CURLUcode, curl_url_get,
                    (CURLU * handle, CURLUPart what, char** part, unsigned int flags),
                    (handle, what, part, flags), CURLUE_OUT_OF_MEMORY)
ZARNET_CURL_FORWARD(CURLUcode, curl_url_set,
                    (CURLU * handle, CURLUPart what, const char* part, unsigned int flags),
                    (handle, what, part, flags), CURLUE_OUT_OF_MEMORY)

// The value's type follows from the option's number, as libcurl reads it.
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto real = curlFunction<Setopt>("curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    rc = real(curl, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_OFF_T) {
    rc = real(curl, option, va_arg(args, void*));  // data and function pointers alike
  } else if (option < CURLOPTTYPE_BLOB) {
    rc = real(curl, option, va_arg(args, curl_off_t));
  } else {
    rc = real(curl, option, va_arg(args, void*));
  }
  va_end(args);
  return rc;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  using Getinfo = CURLcode (*)(CURL*, CURLINFO, ...);
  static const auto real = curlFunction<Getinfo>("curl_easy_getinfo");
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return real(curl, info, out);
}
