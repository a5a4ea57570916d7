#pragma once
// What the screenshot code of both systems shares (shell/screenshot.cpp).
#include <string>
#include <vector>

// An absolute folder name with one trailing slash, or "" for anything else.
std::string AsFolder(std::string path);
// Adds folder to the list unless it is "" or there already.
void AddFolder(std::vector<std::string>& folders, const std::string& folder);
