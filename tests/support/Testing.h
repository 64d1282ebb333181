#pragma once

#include <windows.h>
#include <doctest/doctest.h>

#include <bit>
#include <functional>
#include <map>
#include <string>

#include "platform/UniqueResource.h"
#include "sim/Bytes.h"

using sim::Bytes;

// Failures show wide texts and byte sequences.
template <>
struct doctest::StringMaker<std::wstring> {
  static String convert(const std::wstring& text) { return std::string(text.begin(), text.end()).c_str(); }
};
template <>
struct doctest::StringMaker<Bytes> {
  static String convert(const Bytes& bytes);
};

// An auto-reset event, so that tests wait for another thread without sleeping.
class Signal {
 public:
  void Set() { SetEvent(event_.get()); }
  [[nodiscard]] bool Wait(DWORD ms = 20000) { return WaitForSingleObject(event_.get(), ms) == WAIT_OBJECT_0; }

 private:
  UniqueHandle event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

// Runs `work` on so many threads at once and waits for them. Assertions belong outside it.
void RunOnThreads(int count, std::function<void(int index)> work);

// Far less than the 5000 ms after which a thread that does not stop is terminated.
bool FinishesPromptly(const std::function<void()>& work);

// The process's open handles.
int CountHandles();

// An enumeration value that no constant names.
template <class Enum>
Enum OutOfRange(uint32_t number) {
  return std::bit_cast<Enum>(number);
}

// One property record, written out field by field, and a stored set of narrow texts.
Bytes Record(const std::wstring& name, const Bytes& type, const Bytes& data);
Bytes TextRecords(const std::vector<std::pair<std::wstring, std::string>>& entries);
Bytes operator+(Bytes first, const Bytes& second);
// A name of another writer's record, as it first stores it and as it then changes it: a number, a number
// of a named type under another case, and a text with bytes after its end.
std::vector<std::pair<Bytes, Bytes>> ChangesOfAnotherWriter();

// Configuration files. Controls are names with their texts.
using Controls = std::map<std::string, std::string>;
std::string ControlsXml(const Controls& controls, const std::string& attributes = "");
// The speaker type is always "Speakers".
std::string ModeXml(const std::string& mode, const Controls& publicControls,
                    const Controls& privateControls = {}, const std::string& attributes = "");
std::string ConfigXml(const std::string& modes, const Controls& properties = {{"Product Name", "Test"}});
