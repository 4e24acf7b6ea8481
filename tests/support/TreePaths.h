#pragma once

// The paths that differ from one clone or build folder to another. Each is compiled into one small file of
// the test program that reads it (tests/CMakeLists.txt), so that every other file of the program compiles to
// the same text in every clone and comes from the compiler cache there.

// The tree's top folder (shell_tests).
const char* treeSourceDir();
// The folder of the document formats' golden files (qtxdocs_tests).
const char* docsGoldenDir();
// The small shared library that the dynamic-module tests load (common_tests).
const char* dllmodTestModulePath();
