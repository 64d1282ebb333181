/*
 * Stores values in a sandboxed registry and checks what QueryRegistryValue makes of them: type,
 * bytes, number of requests, and whether a failure is told apart from absence. Each test creates
 * the sandbox first, so that its keys are opened inside it and closed before it ends. Request
 * counters and refusals live inside the loop bodies, so one example's do not reach the next.
 */
#include "platform/Registry.h"
#include "sim/RegistrySandbox.h"
#include "tests/support/RegistryRequests.h"
#include "tests/support/Testing.h"

namespace {

const std::wstring kPath = L"Software\\RegistryTest";

// The bytes run 1, 8, 15 and so on and repeat only after 256, so a copy that is cut short or
// shifted by a few bytes does not compare equal.
sim::Bytes Filled(size_t size) {
  sim::Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

}  // namespace

TEST_CASE("a value is read whole, with its type, in one request when it fits the first guess") {
  const sim::RegistrySandbox sandbox;
  const sim::MachineKey stored{kPath};
  // A second request is needed only when the data outgrows the guess: with a guess of 0, the first
  // learns the size and the second fetches the 5 bytes. Data over the limit is given up after the
  // first. An empty value keeps its type, unlike one that is not read.
  const struct {
    const wchar_t* name;
    DWORD type;
    sim::Bytes data;
    DWORD maxBytes, sizeGuess;
    bool read;
    int requests;
  } cases[] = {
      {L"number", REG_DWORD, {1, 2, 3, 4}, MAXDWORD, kRegistrySizeGuess, true, 1},
      {L"text", REG_SZ, {'a', 0, 0, 0}, MAXDWORD, kRegistrySizeGuess, true, 1},
      {L"empty", REG_BINARY, {}, MAXDWORD, kRegistrySizeGuess, true, 1},
      {L"large", REG_BINARY, Filled(20000), MAXDWORD, 20000, true, 1},
      {L"longer than the guess", REG_BINARY, Filled(20000), MAXDWORD, kRegistrySizeGuess, true, 2},
      {L"no guess", REG_BINARY, Filled(5), MAXDWORD, 0, true, 2},
      {L"at the limit", REG_BINARY, Filled(100), 100, kRegistrySizeGuess, true, 1},
      {L"over the limit", REG_BINARY, Filled(101), 100, kRegistrySizeGuess, false, 1},
      {L"over a limit below the guess", REG_BINARY, Filled(101), 100, 50, false, 1},
  };
  for (const auto& example : cases) stored.Set(example.name, example.type, example.data);
  const UniqueKey key = OpenMachineKey(kPath);
  REQUIRE(key);
  for (const auto& example : cases) {
    CAPTURE(std::string(example.name, example.name + std::wcslen(example.name)));
    const RegistryRequests requests(GetModuleHandleW(nullptr));
    const RegistryValue value =
        QueryRegistryValue(key.get(), example.name, example.maxBytes, example.sizeGuess);
    CHECK(value.type == (example.read ? example.type : REG_NONE));
    CHECK(value.data == (example.read ? example.data : sim::Bytes{}));
    CHECK(RegistryRequests::count == example.requests);
  }
}

TEST_CASE("a value that cannot be read comes back as REG_NONE, and no name reads the default value") {
  const sim::RegistrySandbox sandbox;
  const sim::MachineKey stored{kPath};
  stored.SetNumber(L"number", 7);
  stored.SetText(L"", L"default");
  // What a name too long to pass would be cut to.
  const std::wstring tooLong(40000, L'n');
  // A counted Windows string holds its length in bytes in 16 bits: 80000 bytes would wrap to
  // 14464, or 7232 characters, which is 40000 % 32768. A query that let this happen would find the
  // 8 stored here.
  stored.SetNumber(tooLong.substr(0, 40000 % 32768), 8);
  const auto readsNothing = [](HKEY key, const wchar_t* name) {
    const RegistryValue value = QueryRegistryValue(key, name);
    return value.type == REG_NONE && value.data.empty();
  };
  // The temporary key stays open until the end of the full expression, so its handle is valid
  // throughout the call.
  CHECK(readsNothing(OpenMachineKey(kPath).get(), L"missing"));
  CHECK(readsNothing(nullptr, L"number"));
  CHECK(readsNothing(OpenMachineKey(kPath, KEY_SET_VALUE).get(), L"number"));
  CHECK(readsNothing(OpenMachineKey(kPath).get(), tooLong.c_str()));
  const UniqueKey key = OpenMachineKey(kPath);
  CHECK(QueryRegistryValue(key.get(), L"number").AsDword() == 7u);
  CHECK(QueryRegistryValue(key.get(), nullptr).AsText() == L"default");
  stored.Delete();
  CHECK(readsNothing(key.get(), L"number"));
}

TEST_CASE("a read that fails is told apart from a value that does not exist") {
  const sim::RegistrySandbox sandbox;
  const sim::MachineKey stored{kPath};
  stored.SetNumber(L"number", 7);
  stored.Set(L"large", REG_BINARY, Filled(101));
  constexpr auto kNoSuchValue = static_cast<LONG>(0xC0000034);
  constexpr auto kAccessDenied = static_cast<LONG>(0xC0000022);
  constexpr auto kNoResources = static_cast<LONG>(0xC000009A);
  const UniqueKey key = OpenMachineKey(kPath);
  const UniqueKey writeOnly = OpenMachineKey(kPath, KEY_SET_VALUE);
  REQUIRE(key);
  REQUIRE(writeOnly);
  // Absence is no failure, even when the answer is simulated for a value that exists. A value over
  // the limit sets both flags, since it is there but was not delivered.
  const struct {
    const char* what;
    HKEY key;
    const wchar_t* name;
    DWORD maxBytes;
    LONG refusal;  // what the query answers instead of the registry, or 0
    bool failed, tooLong;
  } cases[] = {
      {"missing", key.get(), L"missing", MAXDWORD, 0, false, false},
      {"said to be missing", key.get(), L"number", MAXDWORD, kNoSuchValue, false, false},
      {"without the right to query", writeOnly.get(), L"number", MAXDWORD, 0, true, false},
      {"without a key", nullptr, L"number", MAXDWORD, 0, true, false},
      {"longer than the caller takes", key.get(), L"large", 100, 0, true, true},
      {"access denied", key.get(), L"number", MAXDWORD, kAccessDenied, true, false},
      {"out of resources", key.get(), L"number", MAXDWORD, kNoResources, true, false},
  };
  for (const auto& example : cases) {
    CAPTURE(std::string(example.what));
    // Left empty for rows without a refusal, so those reach the registry; otherwise the refusal
    // ends with the loop pass.
    std::optional<RefusedReads> refused;
    if (example.refusal)
      refused.emplace(GetModuleHandleW(nullptr), std::vector<std::wstring>{example.name}, example.refusal);
    const RegistryValue value = QueryRegistryValue(example.key, example.name, example.maxBytes);
    CHECK(value.type == REG_NONE);
    CHECK(value.data.empty());
    CHECK(value.readFailed == example.failed);
    CHECK(value.tooLong == example.tooLong);
  }
  CHECK_FALSE(QueryRegistryValue(key.get(), L"number").readFailed);
  // A handle to a key that has gone reads nothing more.
  stored.Delete();
  CHECK(QueryRegistryValue(key.get(), L"number").readFailed);
}
