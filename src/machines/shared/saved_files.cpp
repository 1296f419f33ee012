/*
 * Names saved files after a local time and words the notes that tell the player how a save went,
 * with the sentences taken from the text catalogue.
 */
#include "machines/shared/saved_files.h"

namespace wellenfloh {

std::string SavedFileName(const std::tm& when, int number, const char* extension) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &when);
  return std::string("wellenfloh-") + stamp + (number > 1 ? "-" + std::to_string(number) : "") +
         "." + extension;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  // localtime_r fills the caller's own struct; localtime would return a shared one that a later
  // call could overwrite.
  localtime_r(&now, &when);
  return when;
}

std::string SavedNote(SavedKind what, const std::string& name, const std::string& folder) {
  const bool picture = what == SavedKind::Picture;
  if (folder.empty())
    return Say(picture ? Text::PictureSaved : Text::RecordingSaved, {{"name", name}});
  return Say(picture ? Text::PictureSavedIn : Text::RecordingSavedIn,
             {{"folder", folder}, {"name", name}});
}

std::string NotSavedNote(SavedKind what, Text why) {
  return Say(what == SavedKind::Picture ? Text::PictureNotSaved : Text::RecordingNotSaved,
             {{"why", Say(why)}});
}

}  // namespace wellenfloh
