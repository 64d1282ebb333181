#pragma once

#include <windows.h>

// The COM server as a whole: what its exports do.
class CKVL_Ostrel_ControllerModule {
 public:
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;
  HRESULT CanUnloadNow() const;

  // Stops at the first failure.
  HRESULT RegisterServer() const;
  // Removes all that it can, and returns the first failure.
  HRESULT UnregisterServer() const;
  // The command line "user" turns this call and all later ones to the current user's classes.
  HRESULT Install(bool install, const wchar_t* commandLine);

 private:
  bool perUser_ = false;
};
