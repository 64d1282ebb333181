/* A plain C client of the installed kit, written with the header's macros alone. Given the DLL's path, it
   creates the creatable classes through the DLL's own class objects, so the GUIDs that it links must be
   the DLL's, and calls every method of every interface that the server implements: on the objects that
   it creates itself, and on the objects of the first endpoint, when the machine lists one. The arguments
   are safe ones: null where the method refuses it, what the matching getter gave a moment before, or a
   plain value.
   On a machine that lists an endpoint, that endpoint's current mode goes back to its configured values
   and the endpoint's DSPs are sent that mode. It prints what creating each class gave, since the calls
   on an object are made only when it was made; the other results depend on the machine. */

#define COBJMACROS
#include <windows.h>
#include <stdio.h>

#include "KVL_Ostrel_Controller.h"

static HRESULT Create(LPFNGETCLASSOBJECT getClassObject, const char* name, REFCLSID clsid, REFIID iid,
                      void** object) {
  IClassFactory* factory = NULL;
  HRESULT result = getClassObject(clsid, &IID_IClassFactory, (void**)&factory);
  if (SUCCEEDED(result)) {
    result = IClassFactory_CreateInstance(factory, NULL, iid, object);
    IClassFactory_Release(factory);
  }
  printf("%s 0x%08lX\n", name, (unsigned long)result);
  return result;
}

/* Frees what a call may have given, and readies the variable for the next call. */
static void Drop(BSTR* text) {
  SysFreeString(*text);
  *text = NULL;
}

static void UseControl(IKVLAPOControl* control) {
  BSTR name = NULL;
  KVL_QTV_SCALE scale;
  LONG low, high, value = 0;
  IKVLAPOControl_get_DisplayValue(control, &name);
  SysFreeString(name);
  IKVLAPOControl_get_Scale(control, &scale);
  IKVLAPOControl_get_MinValue(control, &low);
  IKVLAPOControl_get_MaxValue(control, &high);
  IKVLAPOControl_get_Value(control, &value);
  IKVLAPOControl_put_Value(control, value);
}

static void UseControls(IKVLAPOControlEnumerator* controls) {
  IKVLAPOControlEnumerator2* byName = NULL;
  IKVLAPOControl* control = NULL;
  BSTR name = SysAllocString(L"ORVO-KDHD Level");
  if (IKVLAPOControlEnumerator_Next(controls, &control) == S_OK) {
    UseControl(control);
    IKVLAPOControl_Release(control);
  }
  if (IKVLAPOControlEnumerator_QueryInterface(controls, &IID_IKVLAPOControlEnumerator2, (void**)&byName) ==
      S_OK) {
    control = NULL;
    if (IKVLAPOControlEnumerator2_Next(byName, &control) == S_OK) IKVLAPOControl_Release(control);
    control = NULL;
    if (IKVLAPOControlEnumerator2_GetControlFromName(byName, name, &control) == S_OK) {
      IKVLAPOControl_Release(control);
    }
    IKVLAPOControlEnumerator2_Release(byName);
  }
  SysFreeString(name);
}

static void UseMode(IKVLOperatingMode* mode) {
  IKVLAPOControlEnumerator* controls = NULL;
  BSTR name = NULL;
  LONG enabled = 1;
  IKVLOperatingMode_get_Name(mode, &name);
  SysFreeString(name);
  if (IKVLOperatingMode_get_KVLAPOControlEnumerator(mode, kKVLAPO_Cont_Public, &controls) == S_OK) {
    UseControls(controls);
    IKVLAPOControlEnumerator_Release(controls);
  }
  IKVLOperatingMode_get_APOEnable(mode, &enabled);
  IKVLOperatingMode_put_APOEnable(mode, enabled);
  IKVLOperatingMode_RestoreDefaults(mode);
}

static void UseProperty(IKVLAPOConfigProperty* property) {
  BSTR text = NULL;
  IKVLAPOConfigProperty_get_Key(property, &text);
  Drop(&text);
  IKVLAPOConfigProperty_get_Value(property, &text);
  Drop(&text);
}

static void UseProperties(IKVLAPOConfigEnumerator* properties) {
  IKVLAPOConfigProperty* property = NULL;
  BSTR key = SysAllocString(L"Product Name");
  if (IKVLAPOConfigEnumerator_Next(properties, &property) == S_OK) {
    UseProperty(property);
    IKVLAPOConfigProperty_Release(property);
  }
  property = NULL;
  if (IKVLAPOConfigEnumerator_get_ConfigProperty(properties, key, &property) == S_OK) {
    IKVLAPOConfigProperty_Release(property);
  }
  SysFreeString(key);
}

static void UseAnalysis(IAnalysisData* analysis) {
  FLOAT peaks[8];
  ULONG frequency = 1000;
  FLOAT level;
  IAnalysisData_GetSpectralData(analysis, 0, 1, &frequency, &level);
  IAnalysisData_GetPeaks(analysis, peaks);
}

/* `mode` may be null. */
static void UseQualcomm(IKVLAPOQCDSP* dsp, IKVLOperatingMode* mode) {
  _KVLTovimarDeviceType type = KVL_TOVIMAR_SPEAKER;
  IKVLAPOQCDSP_WriteControls(dsp, mode);
  IKVLAPOQCDSP_get_EndpointFormFactor(dsp, &type);
  IKVLAPOQCDSP_put_EndpointFormFactor(dsp, type);
}

/* `mode` may be null. */
static void UseIntel(IQMXAPOIntelDSP* dsp, IKVLOperatingMode* mode) {
  IQMXAPOIntelDSP2* dsp2 = NULL;
  IQMXAPOIntelDSP3* dsp3 = NULL;
  IQMXAPOIntelDSP4* dsp4 = NULL;
  BYTE version, features;
  BSTR name = NULL, text = NULL;
  IQMXAPOIntelDSP_GetAPIVersion(dsp, &version, &features);
  IQMXAPOIntelDSP_GetModuleInfo(dsp, &name, &text);
  Drop(&name);
  Drop(&text);
  IQMXAPOIntelDSP_ProcessConfigFile(dsp, NULL, NULL, 0);
  IQMXAPOIntelDSP_WriteControls(dsp, mode, NULL, 0);
  if (IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP2, (void**)&dsp2) == S_OK) {
    VARIANT value;
    VariantInit(&value);
    IQMXAPOIntelDSP2_put_APOEnable(dsp2, 1, 0);
    IQMXAPOIntelDSP2_get_Property(dsp2, NULL, 0, &value);
    IQMXAPOIntelDSP2_put_Property(dsp2, NULL, 0, value);
    VariantClear(&value);
    IQMXAPOIntelDSP2_SetPEQ(dsp2, kQMXAPO_Left, NULL, NULL, NULL, 0);
    IQMXAPOIntelDSP2_Release(dsp2);
  }
  if (IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP3, (void**)&dsp3) == S_OK) {
    IQMXAPOIntelDSP3_put_dspDeviceId(dsp3, NULL);
    IQMXAPOIntelDSP3_Release(dsp3);
  }
  if (IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP4, (void**)&dsp4) == S_OK) {
    IQMXAPOIntelDSP4_get_ApoVersion(dsp4, &text);
    Drop(&text);
    IQMXAPOIntelDSP4_Release(dsp4);
  }
}

static void UseLaterEndpointInterfaces(IKVLEndpointInfo* endpoint, IKVLOperatingMode* mode) {
  IKVLEndpointInfo2* endpoint2 = NULL;
  IKVLEndpointInfo3* endpoint3 = NULL;
  IKVLEndpointInfo4* endpoint4 = NULL;
  IKVLEndpointInfo5* endpoint5 = NULL;
  if (IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo2, (void**)&endpoint2) == S_OK) {
    IAnalysisData* analysis = NULL;
    if (IKVLEndpointInfo2_get_AnalysisData(endpoint2, &analysis) == S_OK) {
      UseAnalysis(analysis);
      IAnalysisData_Release(analysis);
    }
    IKVLEndpointInfo2_Release(endpoint2);
  }
  if (IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo3, (void**)&endpoint3) == S_OK) {
    ULONG type;
    IKVLEndpointInfo3_get_EndpointProp(endpoint3, kQMXAPO_EPProp_Type, &type);
    IKVLEndpointInfo3_Release(endpoint3);
  }
  if (IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo4, (void**)&endpoint4) == S_OK) {
    LONG connected;
    IKVLEndpointInfo4_get_HeadsetConnected(endpoint4, &connected);
    IKVLEndpointInfo4_Release(endpoint4);
  }
  if (IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo5, (void**)&endpoint5) == S_OK) {
    IQMXAPOIntelDSP* intel = NULL;
    if (IKVLEndpointInfo5_GetIntelInterface(endpoint5, &intel) == S_OK) {
      UseIntel(intel, mode);
      IQMXAPOIntelDSP_Release(intel);
    }
    IKVLEndpointInfo5_Release(endpoint5);
  }
}

static void UseEndpoint(IKVLEndpointInfo* endpoint) {
  IKVLAPOOpModeEnumerator* modes = NULL;
  IKVLOperatingMode* mode = NULL;
  IKVLAPOQCDSP* qualcomm = NULL;
  IKVLAPOConfigEnumerator* properties = NULL;
  KVLAPOEndpointConfig config = kKVLAPO_EPCfg_None;
  BSTR text = NULL;
  IKVLEndpointInfo_get_FriendlyName(endpoint, &text);
  Drop(&text);
  IKVLEndpointInfo_get_ConfigFile(endpoint, &text);
  Drop(&text);
  IKVLEndpointInfo_get_RegistryPath(endpoint, &text);
  Drop(&text);
  if (IKVLEndpointInfo_GetOpModeEnumerator(endpoint, &modes) == S_OK) {
    IKVLOperatingMode* first = NULL;
    if (IKVLAPOOpModeEnumerator_Next(modes, &first) == S_OK) IKVLOperatingMode_Release(first);
    IKVLAPOOpModeEnumerator_Release(modes);
  }
  IKVLEndpointInfo_get_OpMode(endpoint, &mode);
  IKVLEndpointInfo_SetDefault(endpoint);
  if (mode) {
    IKVLEndpointInfo_put_OpMode(endpoint, mode);
    UseMode(mode);
  }
  IKVLEndpointInfo_GetConfig(endpoint, &config);
  IKVLEndpointInfo_SetConfig(endpoint, config);
  if (IKVLEndpointInfo_GetQCDSPInterface(endpoint, &qualcomm) == S_OK) {
    UseQualcomm(qualcomm, mode);
    IKVLAPOQCDSP_Release(qualcomm);
  }
  if (IKVLEndpointInfo_get_config_enum(endpoint, &properties) == S_OK) {
    UseProperties(properties);
    IKVLAPOConfigEnumerator_Release(properties);
  }
  UseLaterEndpointInterfaces(endpoint, mode);
  if (mode) IKVLOperatingMode_Release(mode);
}

static void UseSystem(IKVLAPOSystem* system) {
  IKVLEndpointEnumerator* endpoints = NULL;
  IKVLEndpointInfo* endpoint = NULL;
  BSTR device = SysAllocString(L"no such device");
  IKVLAPOSystem_InitializeSystem(system, NULL);
  if (IKVLAPOSystem_EnumerateKVLEndpoints(system, &endpoints) == S_OK) {
    if (IKVLEndpointEnumerator_GetEndpointFromDevice(endpoints, device, &endpoint) == S_OK) {
      IKVLEndpointInfo_Release(endpoint);
    }
    IKVLEndpointEnumerator_Reset(endpoints);
    endpoint = NULL;
    if (IKVLEndpointEnumerator_Next(endpoints, &endpoint) == S_OK) {
      UseEndpoint(endpoint);
      IKVLEndpointInfo_Release(endpoint);
    }
    IKVLEndpointEnumerator_Release(endpoints);
  }
  SysFreeString(device);
}

/* The classes that a client may create by themselves. */
static void UseCreatable(LPFNGETCLASSOBJECT getClassObject) {
  IKVLAPOControl* control = NULL;
  IKVLAPOConfigEnumerator* properties = NULL;
  IKVLAPOConfigProperty* property = NULL;
  IKVLAPOQCDSP* qualcomm = NULL;
  IQMXAPOIntelDSP* intel = NULL;
  if (Create(getClassObject, "KVLAPOCOMControl", &CLSID_KVLAPOCOMControl, &IID_IKVLAPOControl,
             (void**)&control) == S_OK) {
    UseControl(control);
    IKVLAPOControl_Release(control);
  }
  if (Create(getClassObject, "KVLAPOConfigEnumerator", &CLSID_KVLAPOConfigEnumerator,
             &IID_IKVLAPOConfigEnumerator, (void**)&properties) == S_OK) {
    UseProperties(properties);
    IKVLAPOConfigEnumerator_Release(properties);
  }
  if (Create(getClassObject, "KVLAPOConfigProperty", &CLSID_KVLAPOConfigProperty, &IID_IKVLAPOConfigProperty,
             (void**)&property) == S_OK) {
    UseProperty(property);
    IKVLAPOConfigProperty_Release(property);
  }
  if (Create(getClassObject, "KVLAPOQCDSP", &CLSID_KVLAPOQCDSP, &IID_IKVLAPOQCDSP, (void**)&qualcomm) ==
      S_OK) {
    UseQualcomm(qualcomm, NULL);
    IKVLAPOQCDSP_Release(qualcomm);
  }
  if (Create(getClassObject, "QMXAPOIntelDSP", &CLSID_QMXAPOIntelDSP, &IID_IQMXAPOIntelDSP, (void**)&intel) ==
      S_OK) {
    UseIntel(intel, NULL);
    IQMXAPOIntelDSP_Release(intel);
  }
}

int main(int argc, char** argv) {
  HMODULE dll = NULL;
  LPFNGETCLASSOBJECT getClassObject = NULL;
  IKVLAPOSystem* system = NULL;
  HRESULT result = E_FAIL;
  if (argc != 2) return 2;
  CoInitialize(NULL);
  dll = LoadLibraryA(argv[1]);
  if (dll) getClassObject = (LPFNGETCLASSOBJECT)(void (*)(void))GetProcAddress(dll, "DllGetClassObject");
  if (getClassObject)
    result = Create(getClassObject, "KVLAPOSystem", &CLSID_KVLAPOSystem, &IID_IKVLAPOSystem, (void**)&system);
  if (SUCCEEDED(result)) {
    UseSystem(system);
    IKVLAPOSystem_Release(system);
  }
  if (getClassObject) UseCreatable(getClassObject);
  CoUninitialize();
  return FAILED(result);
}
