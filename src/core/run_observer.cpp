/*
 * Passes each note of the running program to every live scope, from the newest back through
 * previous_.
 */
#include "core/run_observer.h"

namespace wellenfloh {
namespace {
ObserverScope* current = nullptr;
}  // namespace

ObserverScope::ObserverScope(RunObserver& observer) : observer_(observer), previous_(current) {
  current = this;
}

// Scopes must end newest first: ending an older one early drops the newer from the chain and later
// leaves current dangling.
ObserverScope::~ObserverScope() { current = previous_; }

void NoteLoopBegun(const char* loop) {
  for (ObserverScope* s = current; s != nullptr; s = s->previous_) {
    s->loop_ = loop;
    s->frame_ = 0;
  }
}

void NoteFrameEnded() {
  for (ObserverScope* s = current; s != nullptr; s = s->previous_) {
    ++s->frame_;
    s->observer_.FrameEnded(s->loop_, s->frame_);
  }
}

void NoteBossShots(const BossShotTable* table) {
  for (ObserverScope* s = current; s != nullptr; s = s->previous_)
    s->observer_.BossShotsLive(table);
}

}  // namespace wellenfloh
