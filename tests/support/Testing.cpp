#include "tests/support/Testing.h"

#include <process.h>

doctest::String doctest::StringMaker<Bytes>::convert(const Bytes& bytes) {
  std::string text;
  for (const uint8_t byte : bytes)
    text += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15], ' '};
  return text.c_str();
}

void RunOnThreads(int count, std::function<void(int)> work) {
  std::vector<std::function<void()>> jobs;
  for (int index = 0; index < count; ++index) jobs.push_back([&, index] { work(index); });
  const auto run = [](void* job) -> unsigned {
    (*static_cast<std::function<void()>*>(job))();
    return 0;
  };
  std::vector<UniqueHandle> threads;
  for (auto& job : jobs)
    threads.emplace_back(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, run, &job, 0, nullptr)));
  for (const UniqueHandle& thread : threads) WaitForSingleObject(thread.get(), INFINITE);
}

bool FinishesPromptly(const std::function<void()>& work) {
  const ULONGLONG start = GetTickCount64();
  work();
  return GetTickCount64() - start < 3000;
}

// Wine's GetProcessHandleCount always answers 0, so the values are tried one by one.
int CountHandles() {
  int count = 0;
  for (uintptr_t value = 4; value <= 4 * 4096; value += 4) {
    DWORD flags = 0;
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
  }
  return count;
}

Bytes operator+(Bytes first, const Bytes& second) {
  for (const uint8_t byte : second) first.push_back(byte);
  return first;
}

Bytes Record(const std::wstring& name, const Bytes& type, const Bytes& data) {
  const uint32_t lengths[] = {uint32_t(2 * name.size()), uint32_t(type.size()), uint32_t(data.size())};
  return sim::BytesAt(lengths, 12) + sim::BytesAt(name.data(), 2 * name.size()) + type + data;
}

Bytes TextRecords(const std::vector<std::pair<std::wstring, std::string>>& entries) {
  Bytes bytes;
  for (const auto& [name, text] : entries) bytes = bytes + Record(name, {6}, Bytes(text.begin(), text.end()));
  return bytes;
}

std::vector<std::pair<Bytes, Bytes>> ChangesOfAnotherWriter() {
  return {
      {Record(L"Engine", {0}, {7, 0, 0, 0}), Record(L"Engine", {0}, {8, 0, 0, 0})},
      {Record(L"Engine", {'.', 'J'}, {7, 0, 0, 0}), Record(L"ENGINE", {'.', 'J'}, {9, 0, 0, 0})},
      {Record(L"Engine", {6}, {'a'}), Record(L"Engine", {6}, {'b', 0, 'c'})},
  };
}

std::string ControlsXml(const Controls& controls, const std::string& attributes) {
  std::string xml;
  for (const auto& [name, text] : controls) {
    xml += "<control name='" + name + "' " + attributes + ">" + text + "</control>\n";
  }
  return xml;
}

std::string ModeXml(const std::string& mode, const Controls& publicControls, const Controls& privateControls,
                    const std::string& attributes) {
  return "<operating_mode " + attributes + ">\n" +
         ControlsXml({{"VEXA3-Operating Mode", mode}, {"VEXA3-Speaker Type", "Speakers"}}) +
         ControlsXml(publicControls, "public='true'") + ControlsXml(privateControls) + "</operating_mode>\n";
}

std::string ConfigXml(const std::string& modes, const Controls& properties) {
  return "<kvl_configuration>\n<properties>\n" + ControlsXml(properties) + "</properties>\n" + modes +
         "</kvl_configuration>\n";
}
