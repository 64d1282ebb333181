/* A plain C client of the installed kit. Given the DLL's path, it creates the system object through the
   DLL's own class object, so the GUIDs that it links must be the DLL's. */

#include <windows.h>
#include <stdio.h>

#include "KVL_Ostrel_Controller.h"

int main(int argc, char** argv) {
  HMODULE dll = NULL;
  LPFNGETCLASSOBJECT getClassObject = NULL;
  IClassFactory* factory = NULL;
  IKVLAPOSystem* system = NULL;
  HRESULT result = E_FAIL;
  if (argc != 2) return 2;
  dll = LoadLibraryA(argv[1]);
  if (dll) getClassObject = (LPFNGETCLASSOBJECT)(void (*)(void))GetProcAddress(dll, "DllGetClassObject");
  if (getClassObject) result = getClassObject(&CLSID_KVLAPOSystem, &IID_IClassFactory, (void**)&factory);
  if (SUCCEEDED(result)) {
    result = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IKVLAPOSystem, (void**)&system);
    factory->lpVtbl->Release(factory);
  }
  if (SUCCEEDED(result)) system->lpVtbl->Release(system);
  printf("0x%08lX\n", (unsigned long)result);
  return FAILED(result);
}
