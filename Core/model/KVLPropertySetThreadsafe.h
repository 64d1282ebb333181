/*
 * Runs the virtual operations of the base class under one lock. Other base methods, such as
 * GetString and CopyFrom, reach that lock through the virtual calls they make. It has to be
 * recursive, because SetProperties calls Clear and SetValue while holding it, and observers may
 * call back into the set.
 */
#pragma once

#include "model/KVLPropertySet.h"
#include "platform/CriticalSection.h"

// A property set whose operations are each atomic. Observers are called with its recursive lock held.
class KVLPropertySetThreadsafe : public KVLPropertySet {
 public:
  // For callers that need several operations to be one.
  CriticalSection& GetLock() const { return lock_; }

  void SetValue(const std::wstring& name, const boost::any& value) override {
    const std::lock_guard guard(lock_);
    KVLPropertySet::SetValue(name, value);
  }

  bool GetValue(const std::wstring& name, boost::any& value) const override {
    const std::lock_guard guard(lock_);
    return KVLPropertySet::GetValue(name, value);
  }

  Properties GetProperties() const override {
    // The copy is made before the guard is released, so the caller can walk the result without the
    // lock.
    const std::lock_guard guard(lock_);
    return KVLPropertySet::GetProperties();
  }

  void SetProperties(const Properties& properties, bool notify) override {
    const std::lock_guard guard(lock_);
    KVLPropertySet::SetProperties(properties, notify);
  }

  void SwapProperties(Properties& properties) noexcept override {
    const std::lock_guard guard(lock_);
    KVLPropertySet::SwapProperties(properties);
  }

  bool SwapValue(const std::wstring& name, boost::any& value) noexcept override {
    const std::lock_guard guard(lock_);
    return KVLPropertySet::SwapValue(name, value);
  }

  void Clear() override {
    const std::lock_guard guard(lock_);
    KVLPropertySet::Clear();
  }

  // The snapshot comes first, so that two sets merging from each other cannot deadlock.
  void MergeFrom(const KVLPropertySet& other, bool overwriteExisting, bool addMissing) override {
    const Properties snapshot = other.GetProperties();
    // MergeProperties by itself locks only for each single GetValue and SetValue. This guard joins
    // the lookups and writes of all entries into one step.
    const std::lock_guard guard(lock_);
    MergeProperties(snapshot, overwriteExisting, addMissing);
  }

  bool Serialize(std::vector<uint8_t>& bytes) const override {
    const std::lock_guard guard(lock_);
    return KVLPropertySet::Serialize(bytes);
  }

  bool Deserialize(std::span<const uint8_t> bytes) override {
    const std::lock_guard guard(lock_);
    return KVLPropertySet::Deserialize(bytes);
  }

  void AddObserver(IKVLPropertySetNotify* observer) override {
    const std::lock_guard guard(lock_);
    KVLPropertySet::AddObserver(observer);
  }

  void RemoveObserver(IKVLPropertySetNotify* observer) override {
    // Waits until a SetValue on another thread has finished notifying, so that call no longer uses
    // the observer on return.
    const std::lock_guard guard(lock_);
    KVLPropertySet::RemoveObserver(observer);
  }

 private:
  // Mutable, since the const readers lock too.
  mutable CriticalSection lock_;
};
