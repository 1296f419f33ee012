#pragma once

#include <cstdint>

namespace wellenfloh {

struct BossShotTable;

// What a runner (the sim, the frame trace, a test) learns of the running
// program: the paced loops and their frames, and the dragon's projectiles,
// which belong to the game run and live nowhere else. The program only tells;
// nothing an observer does reaches back into the game.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The end of frame number frame (counted from 1) of the paced loop named
  // loop ("menu", "level", ...).
  virtual void FrameEnded(const char* loop, int16_t frame) = 0;
  // The dragon's projectiles of the running game from now on; nullptr once
  // the game is over.
  virtual void BossShotsLive(const BossShotTable* table) { (void)table; }
};

// Observes the program for its lifetime; several observers may watch at once,
// the latest told first.
class ObserverScope {
 public:
  explicit ObserverScope(RunObserver& observer);
  ~ObserverScope();
  ObserverScope(const ObserverScope&) = delete;
  ObserverScope& operator=(const ObserverScope&) = delete;

 private:
  friend void NoteLoopBegun(const char* loop);
  friend void NoteFrameEnded();
  friend void NoteBossShots(const BossShotTable* table);

  RunObserver& observer_;
  ObserverScope* previous_;
  const char* loop_ = "";
  int16_t frame_ = 0;
};

// What the program tells the observer of the run, if there is one.
void NoteLoopBegun(const char* loop);
void NoteFrameEnded();
void NoteBossShots(const BossShotTable* table);

// Tells the observer of the dragon's projectiles for as long as the table
// lives, however the game ends.
class BossShotsNotice {
 public:
  explicit BossShotsNotice(const BossShotTable& table) { NoteBossShots(&table); }
  ~BossShotsNotice() { NoteBossShots(nullptr); }
  BossShotsNotice(const BossShotsNotice&) = delete;
  BossShotsNotice& operator=(const BossShotsNotice&) = delete;
};

}  // namespace wellenfloh
