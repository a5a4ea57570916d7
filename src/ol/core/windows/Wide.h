#pragma once
// Windows' wide-character names and the kit's UTF-8 ones.
#include <string>

namespace ol {

// False for bytes that are not UTF-8.
bool Widen(const std::string& utf8, std::wstring& wide);
std::string Narrow(const std::wstring& wide);

}  // namespace ol
