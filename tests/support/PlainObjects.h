#pragma once

#include <vector>

#include "KVL_Ostrel_Controller.h"

// Client objects as a C program makes them: a pointer to a table of plain functions, and no C++ class, so
// no type information, behind it.
namespace plain {

// One answer of a control enumerator's Next: its result, and the control it hands out, if any.
struct NextAnswer {
  HRESULT result;
  const wchar_t* name = nullptr;  // null: no control is handed out
  LONG value = 0;
  HRESULT valueResult = S_OK;  // what the control's get_Value returns
};

// An operating mode whose public controls follow a script. Its enumerator's Next gives the answers in turn,
// then S_FALSE. The mode's other methods fail.
class ScriptedMode {
 public:
  ScriptedMode();
  ~ScriptedMode();
  ScriptedMode(const ScriptedMode&) = delete;
  ScriptedMode& operator=(const ScriptedMode&) = delete;

  IKVLOperatingMode* get() const { return mode_; }
  // What others hold to the mode, its enumerators and their controls.
  long HeldReferences() const { return held_; }

  // get_KVLAPOControlEnumerator's result, and whether it hands out an enumerator with a success.
  HRESULT enumeratorResult = S_OK;
  bool handsOutEnumerator = true;
  std::vector<NextAnswer> answers;

 private:
  friend struct Object;
  long held_ = 0;
  IKVLOperatingMode* mode_;
};

// Answers S_OK to every interface, handing back itself; its other methods fail. It is nothing but its table
// pointer, at the very end of a page that is followed by an inaccessible one, so that reading anything
// more of it crashes.
class GreedyObject {
 public:
  GreedyObject();
  ~GreedyObject();
  GreedyObject(const GreedyObject&) = delete;
  GreedyObject& operator=(const GreedyObject&) = delete;

  template <class Interface>
  Interface* As() const {
    return static_cast<Interface*>(object_);
  }
  long HeldReferences() const;

 private:
  void* pages_;
  void* object_;
};

}  // namespace plain
