#pragma once

#include <string>

// Writes BASE/src and BASE/dst, two identical trees of `files` small files in `folders` folders, and
// BASE/changed, a copy of dst with one file in a hundred grown and an hour newer.
// Returns the number of changed files, or -1 on a write error.
int MakeBenchTrees(const std::string& base, int files, int folders);
