#pragma once

#include <string>
#include <string_view>

namespace wellenfloh {

// Windows names files and folders in UTF-16, the program in UTF-8: its own
// paths go through the wide-character functions, so that user names and
// folders with umlauts work whatever the system's code page. Windows only.
std::wstring Widened(std::string_view utf8);
std::string Narrowed(std::wstring_view utf16);

}  // namespace wellenfloh
