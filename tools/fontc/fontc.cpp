// fontc INPUT.txt OUTPUT.cpp
// Turns the text font into the C++ table compiled into the game.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "font_parse.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontc INPUT.txt OUTPUT.cpp\n";
    return 1;
  }
  const std::string inPath = argv[1];
  const std::string outPath = argv[2];

  // Binary mode hands the bytes over unchanged; parseFont itself strips a carriage return at the
  // end of a line.
  std::ifstream in(inPath, std::ios::binary);
  if (!in) {
    std::cerr << inPath << ": cannot open for reading\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  // The whole table is built in memory before the output is opened, so a malformed font leaves an
  // existing OUTPUT.cpp untouched.
  std::string cpp;
  try {
    const wellenfloh::fontc::Font font = wellenfloh::fontc::parseFont(text.str());
    cpp = wellenfloh::fontc::emitCpp(font, inPath);
  } catch (const wellenfloh::fontc::ParseError& e) {
    std::cerr << inPath << ": " << e.what() << "\n";
    return 1;
  }

  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << cpp;
  // Closing flushes the buffer, so the test below also sees a late write error such as a full
  // disk. The partial file is then removed, lest a build take it for a finished table.
  out.close();
  if (!out) {
    std::cerr << outPath << ": cannot write\n";
    std::remove(outPath.c_str());
    return 1;
  }
  return 0;
}
