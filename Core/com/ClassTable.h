#pragma once

#include <span>

#include "platform/ClassFactory.h"

// One registered class.
struct ClassEntry {
  const CLSID& clsid;
  const wchar_t* name;
  const wchar_t* threadingModel;
  ClassFactory* factory;  // null for a class that only its parent makes
  bool programmable = false;
};

std::span<const ClassEntry> GetClassTable();
