#pragma once

#include <vector>

#include "machines/recording/recording_file.h"

namespace wellenfloh::test {

// Every event of a recording, for a test to look at.
inline std::vector<RecordedEvent> EventsOf(const Recording& recording) {
  std::vector<RecordedEvent> events;
  for (RecordedEvents::Place p = recording.Events.First(); !p.AtEnd(); p.Next()) {
    events.push_back(p.Event());
  }
  return events;
}

}  // namespace wellenfloh::test
