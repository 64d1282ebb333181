#pragma once

#include <windows.h>
#include <shtypes.h>

#include <string>

// With a trailing backslash; empty when the folder cannot be had.
std::wstring GetKnownFolderPath(const KNOWNFOLDERID& folder);

std::wstring WithTrailingBackslash(std::wstring folder);

// The path without its last component, with a trailing backslash unless nothing is left.
std::wstring GetFolderOf(const std::wstring& path);

// The file name of the processing technology library for this process.
const wchar_t* GetTechLibraryName();
