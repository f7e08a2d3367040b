// A screen left alone in a real window: the host's frame loop on the real
// clock, and an SDL2 anchor loop presenting one unchanged frame every 1/60 s.
// Needs a display (run under xvfb-run with a screen of at least 640 x 1136).
#pragma once

#include "bench/support/screens.h"

namespace bench {

struct IdleFigures {
  double cpuPercent = 0;  // of one core
  double presentsPerSecond = 0;
  double wakeupsPerSecond = 0;    // the main thread's voluntary context switches
  double loopWakesPerSecond = 0;  // the frame loop's returns from waiting
  double mallocsPerFrame = 0;     // per frame run
  double commitsPerSecond = 0;
  double redrawnShare = 0;  // of the frame's pixels, per present
};

// Prints one row; screen nullptr: the title of a fresh save. Returns 0 when it ran.
// trace: then prints the call stack of every allocation of one more second.
int idleRow(const Screen* screen, double seconds, double anchorCpu, bool trace = false);
// Prints the anchor's row; its CPU goes to *cpu.
int anchorRow(double seconds, double* cpu);
void printIdleHeader();
// Milliseconds from nothing to the first presented frame of the home screen
// (a returning player's save, no JVM), the audio device opened on a worker or
// on the way; and for an SDL2 program showing one frame in a window.
int windowStartRow(bool audioOnWorker, int* ms);
int windowAnchorRow(int* ms);

}  // namespace bench
