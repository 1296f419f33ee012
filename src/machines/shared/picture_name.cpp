/*
 * Builds a screenshot's file name and the German note that reports it.
 */
#include "machines/shared/picture_name.h"

#include <cstdio>

namespace wellenfloh {

std::string PictureName(const std::tm& when, int nth) {
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return std::string("wellenfloh-") + stamp + (nth > 1 ? "-" + std::to_string(nth) : "") + ".png";
}

std::string PictureSavedNote(const std::string& name) { return "Bild gespeichert: " + name; }

}  // namespace wellenfloh
