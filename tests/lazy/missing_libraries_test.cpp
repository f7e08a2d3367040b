// The lazily opened libraries built against sonames that are not installed:
// every forward reports the library's own failure instead of ending the game.
#define CURL_DISABLE_TYPECHECK
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

TEST(MissingLibraries, SoundFailsToOpenSoTheGamePlaysSilently) {
  EXPECT_EQ(Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG), 0);
  EXPECT_NE(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0);
  EXPECT_EQ(Mix_LoadWAV("tap.wav"), nullptr);
  EXPECT_EQ(Mix_LoadMUS("bgm.mp3"), nullptr);
  EXPECT_EQ(Mix_PlayChannel(-1, nullptr, 0), -1);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
}

TEST(MissingLibraries, TransfersFailLikeAnUnreachablePeer) {
  EXPECT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);  // deferred until a transfer
  EXPECT_EQ(curl_easy_init(), nullptr);
  CURLU* url = curl_url();
  EXPECT_NE(curl_url_set(url, CURLUPART_URL, "https://example.invalid/", 0), CURLUE_OK);
  curl_url_cleanup(url);
  EXPECT_EQ(curl_easy_setopt(nullptr, CURLOPT_TIMEOUT, 5L), CURLE_FAILED_INIT);
  EXPECT_EQ(curl_easy_perform(nullptr), CURLE_FAILED_INIT);
  EXPECT_NE(curl_easy_strerror(CURLE_FAILED_INIT), nullptr);
  EXPECT_EQ(curl_slist_append(nullptr, "Accept: */*"), nullptr);
  curl_global_cleanup();
}

TEST(MissingLibraries, PicturesFailToLoad) {
  EXPECT_EQ(IMG_Load("bg.png"), nullptr);
  EXPECT_NE(IMG_SavePNG(nullptr, "shot.png"), 0);
}
