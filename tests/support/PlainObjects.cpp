#include "tests/support/PlainObjects.h"

#include <atomic>

#include "tests/support/Testing.h"

namespace plain {

// A mode, an enumerator or a control of a script. COM sees only the table pointer in front.
struct Object {
  const void* table;
  const IID& iid;
  ScriptedMode& script;
  long references;
  size_t next;        // an enumerator's next answer
  NextAnswer answer;  // a control's name and value

  // With one reference, which the script counts unless it is its own.
  static void* Make(const void* table, const IID& iid, ScriptedMode& script, NextAnswer answer = {},
                    bool counted = true) {
    script.held_ += counted;
    return new Object{table, iid, script, 1, 0, answer};
  }
  static Object& Of(void* self) { return *static_cast<Object*>(self); }

  ULONG AddRef() {
    ++script.held_;
    return ++references;
  }
  ULONG Release(bool counted = true) {
    script.held_ -= counted;
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }
};

namespace {

struct UnknownTable {
  HRESULT (*QueryInterface)(void* self, REFIID iid, void** object);
  ULONG (*AddRef)(void* self);
  ULONG (*Release)(void* self);
};

struct ModeTable {
  UnknownTable unknown;
  HRESULT (*get_KVLAPOControlEnumerator)(void* self, KVLAPOControlType type, void** enumerator);
  HRESULT (*get_Name)(void* self, BSTR* name);
  HRESULT (*RestoreDefaults)(void* self);
  HRESULT (*get_APOEnable)(void* self, LONG* enabled);
  HRESULT (*put_APOEnable)(void* self, LONG enabled);
};

struct EnumeratorTable {
  UnknownTable unknown;
  HRESULT (*Next)(void* self, void** control);
};

struct ControlTable {
  UnknownTable unknown;
  HRESULT (*get_DisplayValue)(void* self, BSTR* text);
  HRESULT (*get_Scale)(void* self, KVL_QTV_SCALE* scale);
  HRESULT (*get_MinValue)(void* self, LONG* value);
  HRESULT (*get_MaxValue)(void* self, LONG* value);
  HRESULT (*get_Value)(void* self, LONG* value);
  HRESULT (*put_Value)(void* self, LONG value);
};

ULONG AddRef(void* self) { return Object::Of(self).AddRef(); }

ULONG Release(void* self) { return Object::Of(self).Release(); }

HRESULT QueryInterface(void* self, REFIID iid, void** result) {
  *result = iid == IID_IUnknown || iid == Object::Of(self).iid ? self : nullptr;
  if (!*result) return E_NOINTERFACE;
  AddRef(self);
  return S_OK;
}

constexpr UnknownTable kUnknown = {QueryInterface, AddRef, Release};

const ControlTable kControlTable = {
    kUnknown,
    [](void* self, BSTR* text) {
      *text = SysAllocString(Object::Of(self).answer.name);
      return S_OK;
    },
    [](void*, KVL_QTV_SCALE*) { return E_NOTIMPL; },
    [](void*, LONG*) { return E_NOTIMPL; },
    [](void*, LONG*) { return E_NOTIMPL; },
    [](void* self, LONG* value) {
      *value = Object::Of(self).answer.value;
      return Object::Of(self).answer.valueResult;
    },
    [](void*, LONG) { return E_NOTIMPL; },
};

const EnumeratorTable kEnumeratorTable = {
    kUnknown,
    [](void* self, void** control) {
      Object& enumerator = Object::Of(self);
      *control = nullptr;
      if (enumerator.next == enumerator.script.answers.size()) return S_FALSE;
      const NextAnswer& answer = enumerator.script.answers[enumerator.next++];
      if (answer.name) *control = Object::Make(&kControlTable, IID_IKVLAPOControl, enumerator.script, answer);
      return answer.result;
    },
};

const ModeTable kModeTable = {
    kUnknown,
    [](void* self, KVLAPOControlType type, void** enumerator) {
      ScriptedMode& script = Object::Of(self).script;
      CHECK(type == kKVLAPO_Cont_Public);
      const bool handsOut = SUCCEEDED(script.enumeratorResult) && script.handsOutEnumerator;
      *enumerator =
          handsOut ? Object::Make(&kEnumeratorTable, IID_IKVLAPOControlEnumerator, script) : nullptr;
      return script.enumeratorResult;
    },
    [](void*, BSTR*) { return E_NOTIMPL; },
    [](void*) { return E_NOTIMPL; },
    [](void*, LONG*) { return E_NOTIMPL; },
    [](void*, LONG) { return E_NOTIMPL; },
};

std::atomic<long> greedyReferences = 0;

const ModeTable kGreedyTable = {
    {
        [](void* self, REFIID, void** result) {
          *result = self;
          ++greedyReferences;
          return S_OK;
        },
        [](void*) { return ULONG(++greedyReferences); },
        [](void*) { return ULONG(--greedyReferences); },
    },
    [](void*, KVLAPOControlType, void** enumerator) {
      *enumerator = nullptr;
      return E_NOTIMPL;
    },
    [](void*, BSTR*) { return E_NOTIMPL; },
    [](void*) { return E_NOTIMPL; },
    [](void*, LONG*) { return E_NOTIMPL; },
    [](void*, LONG) { return E_NOTIMPL; },
};

}  // namespace

ScriptedMode::ScriptedMode()
    : mode_(static_cast<IKVLOperatingMode*>(
          Object::Make(&kModeTable, IID_IKVLOperatingMode, *this, {}, /*counted=*/false))) {}

ScriptedMode::~ScriptedMode() { Object::Of(mode_).Release(/*counted=*/false); }

GreedyObject::GreedyObject() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
  pages_ = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  REQUIRE(pages_);
  DWORD previous = 0;
  REQUIRE(VirtualProtect(static_cast<char*>(pages_) + page, page, PAGE_NOACCESS, &previous));
  object_ = static_cast<char*>(pages_) + page - sizeof(void*);
  *static_cast<const void**>(object_) = &kGreedyTable;
}

GreedyObject::~GreedyObject() { VirtualFree(pages_, 0, MEM_RELEASE); }

long GreedyObject::HeldReferences() const { return greedyReferences; }

}  // namespace plain
