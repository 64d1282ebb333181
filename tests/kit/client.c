/* A plain C client of the installed kit, written with the header's macros alone. Given the DLL's path, it
   creates the creatable classes through the DLL's own class objects, so the GUIDs that it links must be
   the DLL's, and calls every method of every interface that the server implements: on the objects that
   it creates itself, and on the objects of the first endpoint, when the machine lists one. The arguments
   are safe ones: null where the method refuses it, what the matching getter gave a moment before, or a
   plain value.
   On a machine that lists an endpoint, that endpoint's current mode goes back to its configured values
   and the endpoint's DSPs are sent that mode. Each call prints a line of its own, with its result and
   what it gave, so that a call that did not run leaves its line out. */

#define COBJMACROS
#include <windows.h>
#include <math.h>
#include <stdio.h>

#include "KVL_Ostrel_Controller.h"

/* Prints the method's name and its result, and leaves the line open for what the call gave. */
static HRESULT Begin(const char* call, HRESULT result) {
  printf("%s 0x%08lX", call, (unsigned long)result);
  return result;
}

static HRESULT Show(const char* call, HRESULT result) {
  Begin(call, result);
  printf("\n");
  return result;
}

/* A macro, so that the number is read only once the call has returned. */
#define SHOW_NUMBER(call, expression, number)               \
  do {                                                      \
    HRESULT result_ = (expression);                         \
    Begin(call, result_);                                   \
    if (SUCCEEDED(result_)) printf(" %ld", (long)(number)); \
    printf("\n");                                           \
  } while (0)

/* Also frees the text, and readies the variable for the next call. */
static HRESULT ShowText(const char* call, HRESULT result, BSTR* text) {
  Begin(call, result);
  if (SUCCEEDED(result)) printf(" \"%ls\"", *text ? *text : L"");
  printf("\n");
  SysFreeString(*text);
  *text = NULL;
  return result;
}

/* Levels in dB to a hundredth, the silence of an empty spectrum as -inf. */
static void PrintLevels(const FLOAT* levels, int count) {
  int i;
  for (i = 0; i < count; ++i) {
    if (isinf(levels[i]))
      printf(" %s", levels[i] < 0 ? "-inf" : "inf");
    else
      printf(" %.2f", levels[i]);
  }
  printf("\n");
}

static HRESULT Create(LPFNGETCLASSOBJECT getClassObject, const char* name, REFCLSID clsid, REFIID iid,
                      void** object) {
  IClassFactory* factory = NULL;
  HRESULT result = getClassObject(clsid, &IID_IClassFactory, (void**)&factory);
  if (SUCCEEDED(result)) {
    result = IClassFactory_CreateInstance(factory, NULL, iid, object);
    IClassFactory_Release(factory);
  }
  return Show(name, result);
}

static void UseControl(IKVLAPOControl* control) {
  BSTR name = NULL;
  KVL_QTV_SCALE scale = KVL_QTV_SCALE_NONE;
  LONG low = 0, high = 0, value = 0;
  ShowText("get_DisplayValue", IKVLAPOControl_get_DisplayValue(control, &name), &name);
  SHOW_NUMBER("get_Scale", IKVLAPOControl_get_Scale(control, &scale), scale);
  SHOW_NUMBER("get_MinValue", IKVLAPOControl_get_MinValue(control, &low), low);
  SHOW_NUMBER("get_MaxValue", IKVLAPOControl_get_MaxValue(control, &high), high);
  SHOW_NUMBER("get_Value", IKVLAPOControl_get_Value(control, &value), value);
  Show("put_Value", IKVLAPOControl_put_Value(control, value));
}

static void UseControls(IKVLAPOControlEnumerator* controls) {
  IKVLAPOControlEnumerator2* byName = NULL;
  IKVLAPOControl* control = NULL;
  BSTR name = SysAllocString(L"ORVO-KDHD Level");
  if (Show("Next", IKVLAPOControlEnumerator_Next(controls, &control)) == S_OK) {
    UseControl(control);
    IKVLAPOControl_Release(control);
  }
  if (Show("QueryInterface IKVLAPOControlEnumerator2",
           IKVLAPOControlEnumerator_QueryInterface(controls, &IID_IKVLAPOControlEnumerator2,
                                                   (void**)&byName)) == S_OK) {
    control = NULL;
    if (Show("Next", IKVLAPOControlEnumerator2_Next(byName, &control)) == S_OK)
      IKVLAPOControl_Release(control);
    control = NULL;
    if (Show("GetControlFromName", IKVLAPOControlEnumerator2_GetControlFromName(byName, name, &control)) ==
        S_OK) {
      UseControl(control);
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
  ShowText("get_Name", IKVLOperatingMode_get_Name(mode, &name), &name);
  if (Show("get_KVLAPOControlEnumerator",
           IKVLOperatingMode_get_KVLAPOControlEnumerator(mode, kKVLAPO_Cont_Public, &controls)) == S_OK) {
    UseControls(controls);
    IKVLAPOControlEnumerator_Release(controls);
  }
  SHOW_NUMBER("get_APOEnable", IKVLOperatingMode_get_APOEnable(mode, &enabled), enabled);
  Show("put_APOEnable", IKVLOperatingMode_put_APOEnable(mode, enabled));
  Show("RestoreDefaults", IKVLOperatingMode_RestoreDefaults(mode));
}

static void UseProperty(IKVLAPOConfigProperty* property) {
  BSTR text = NULL;
  ShowText("get_Key", IKVLAPOConfigProperty_get_Key(property, &text), &text);
  ShowText("get_Value", IKVLAPOConfigProperty_get_Value(property, &text), &text);
}

static void UseProperties(IKVLAPOConfigEnumerator* properties) {
  IKVLAPOConfigProperty* property = NULL;
  BSTR key = SysAllocString(L"Product Name");
  if (Show("Next", IKVLAPOConfigEnumerator_Next(properties, &property)) == S_OK) {
    UseProperty(property);
    IKVLAPOConfigProperty_Release(property);
  }
  property = NULL;
  if (Show("get_ConfigProperty", IKVLAPOConfigEnumerator_get_ConfigProperty(properties, key, &property)) ==
      S_OK) {
    UseProperty(property);
    IKVLAPOConfigProperty_Release(property);
  }
  SysFreeString(key);
}

/* Asks for the level of one frequency of a channel. */
static void ShowLevel(IAnalysisData* analysis, USHORT channel, ULONG frequency) {
  FLOAT level;
  if (SUCCEEDED(
          Begin("GetSpectralData", IAnalysisData_GetSpectralData(analysis, channel, 1, &frequency, &level))))
    PrintLevels(&level, 1);
  else
    printf("\n");
}

static void UseAnalysis(IAnalysisData* analysis) {
  FLOAT peaks[8];
  ShowLevel(analysis, 0, 920);
  ShowLevel(analysis, 1, 2990);
  if (SUCCEEDED(Begin("GetPeaks", IAnalysisData_GetPeaks(analysis, peaks))))
    PrintLevels(peaks, 8);
  else
    printf("\n");
}

/* `mode` may be null. */
static void UseQualcomm(IKVLAPOQCDSP* dsp, IKVLOperatingMode* mode) {
  _KVLTovimarDeviceType type = KVL_TOVIMAR_SPEAKER;
  Show("WriteControls", IKVLAPOQCDSP_WriteControls(dsp, mode));
  SHOW_NUMBER("get_EndpointFormFactor", IKVLAPOQCDSP_get_EndpointFormFactor(dsp, &type), type);
  Show("put_EndpointFormFactor", IKVLAPOQCDSP_put_EndpointFormFactor(dsp, type));
}

/* `mode` may be null. */
static void UseIntel(IQMXAPOIntelDSP* dsp, IKVLOperatingMode* mode) {
  IQMXAPOIntelDSP2* dsp2 = NULL;
  IQMXAPOIntelDSP3* dsp3 = NULL;
  IQMXAPOIntelDSP4* dsp4 = NULL;
  BYTE version = 0, features = 0;
  BSTR name = NULL, text = NULL;
  if (SUCCEEDED(Begin("GetAPIVersion", IQMXAPOIntelDSP_GetAPIVersion(dsp, &version, &features))))
    printf(" %u %u", version, features);
  printf("\n");
  if (SUCCEEDED(Begin("GetModuleInfo", IQMXAPOIntelDSP_GetModuleInfo(dsp, &name, &text))))
    printf(" \"%ls\" \"%ls\"", name ? name : L"", text ? text : L"");
  printf("\n");
  SysFreeString(name);
  SysFreeString(text);
  text = NULL;
  Show("ProcessConfigFile", IQMXAPOIntelDSP_ProcessConfigFile(dsp, NULL, NULL, 0));
  Show("WriteControls", IQMXAPOIntelDSP_WriteControls(dsp, mode, NULL, 0));
  if (Show("QueryInterface IQMXAPOIntelDSP2",
           IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP2, (void**)&dsp2)) == S_OK) {
    VARIANT value;
    VariantInit(&value);
    Show("put_APOEnable", IQMXAPOIntelDSP2_put_APOEnable(dsp2, 1, 0));
    Show("get_Property", IQMXAPOIntelDSP2_get_Property(dsp2, NULL, 0, &value));
    Show("put_Property", IQMXAPOIntelDSP2_put_Property(dsp2, NULL, 0, value));
    VariantClear(&value);
    Show("SetPEQ", IQMXAPOIntelDSP2_SetPEQ(dsp2, kQMXAPO_Left, NULL, NULL, NULL, 0));
    IQMXAPOIntelDSP2_Release(dsp2);
  }
  if (Show("QueryInterface IQMXAPOIntelDSP3",
           IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP3, (void**)&dsp3)) == S_OK) {
    Show("put_dspDeviceId", IQMXAPOIntelDSP3_put_dspDeviceId(dsp3, NULL));
    IQMXAPOIntelDSP3_Release(dsp3);
  }
  if (Show("QueryInterface IQMXAPOIntelDSP4",
           IQMXAPOIntelDSP_QueryInterface(dsp, &IID_IQMXAPOIntelDSP4, (void**)&dsp4)) == S_OK) {
    ShowText("get_ApoVersion", IQMXAPOIntelDSP4_get_ApoVersion(dsp4, &text), &text);
    IQMXAPOIntelDSP4_Release(dsp4);
  }
}

static void UseLaterEndpointInterfaces(IKVLEndpointInfo* endpoint, IKVLOperatingMode* mode) {
  IKVLEndpointInfo2* endpoint2 = NULL;
  IKVLEndpointInfo3* endpoint3 = NULL;
  IKVLEndpointInfo4* endpoint4 = NULL;
  IKVLEndpointInfo5* endpoint5 = NULL;
  if (Show("QueryInterface IKVLEndpointInfo2",
           IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo2, (void**)&endpoint2)) == S_OK) {
    IAnalysisData* analysis = NULL;
    if (Show("get_AnalysisData", IKVLEndpointInfo2_get_AnalysisData(endpoint2, &analysis)) == S_OK) {
      UseAnalysis(analysis);
      IAnalysisData_Release(analysis);
    }
    IKVLEndpointInfo2_Release(endpoint2);
  }
  if (Show("QueryInterface IKVLEndpointInfo3",
           IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo3, (void**)&endpoint3)) == S_OK) {
    ULONG type = 0;
    SHOW_NUMBER("get_EndpointProp", IKVLEndpointInfo3_get_EndpointProp(endpoint3, kQMXAPO_EPProp_Type, &type),
                type);
    IKVLEndpointInfo3_Release(endpoint3);
  }
  if (Show("QueryInterface IKVLEndpointInfo4",
           IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo4, (void**)&endpoint4)) == S_OK) {
    LONG connected = -1;
    SHOW_NUMBER("get_HeadsetConnected", IKVLEndpointInfo4_get_HeadsetConnected(endpoint4, &connected),
                connected);
    IKVLEndpointInfo4_Release(endpoint4);
  }
  if (Show("QueryInterface IKVLEndpointInfo5",
           IKVLEndpointInfo_QueryInterface(endpoint, &IID_IKVLEndpointInfo5, (void**)&endpoint5)) == S_OK) {
    IQMXAPOIntelDSP* intel = NULL;
    if (Show("GetIntelInterface", IKVLEndpointInfo5_GetIntelInterface(endpoint5, &intel)) == S_OK) {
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
  ShowText("get_FriendlyName", IKVLEndpointInfo_get_FriendlyName(endpoint, &text), &text);
  ShowText("get_ConfigFile", IKVLEndpointInfo_get_ConfigFile(endpoint, &text), &text);
  ShowText("get_RegistryPath", IKVLEndpointInfo_get_RegistryPath(endpoint, &text), &text);
  if (Show("GetOpModeEnumerator", IKVLEndpointInfo_GetOpModeEnumerator(endpoint, &modes)) == S_OK) {
    IKVLOperatingMode* first = NULL;
    if (Show("Next", IKVLAPOOpModeEnumerator_Next(modes, &first)) == S_OK) {
      ShowText("get_Name", IKVLOperatingMode_get_Name(first, &text), &text);
      IKVLOperatingMode_Release(first);
    }
    IKVLAPOOpModeEnumerator_Release(modes);
  }
  Show("get_OpMode", IKVLEndpointInfo_get_OpMode(endpoint, &mode));
  Show("SetDefault", IKVLEndpointInfo_SetDefault(endpoint));
  if (mode) {
    Show("put_OpMode", IKVLEndpointInfo_put_OpMode(endpoint, mode));
    UseMode(mode);
  }
  SHOW_NUMBER("GetConfig", IKVLEndpointInfo_GetConfig(endpoint, &config), config);
  Show("SetConfig", IKVLEndpointInfo_SetConfig(endpoint, config));
  if (Show("GetQCDSPInterface", IKVLEndpointInfo_GetQCDSPInterface(endpoint, &qualcomm)) == S_OK) {
    UseQualcomm(qualcomm, mode);
    IKVLAPOQCDSP_Release(qualcomm);
  }
  if (Show("get_config_enum", IKVLEndpointInfo_get_config_enum(endpoint, &properties)) == S_OK) {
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
  Show("InitializeSystem", IKVLAPOSystem_InitializeSystem(system, NULL));
  if (Show("EnumerateKVLEndpoints", IKVLAPOSystem_EnumerateKVLEndpoints(system, &endpoints)) == S_OK) {
    if (Show("GetEndpointFromDevice",
             IKVLEndpointEnumerator_GetEndpointFromDevice(endpoints, device, &endpoint)) == S_OK) {
      IKVLEndpointInfo_Release(endpoint);
    }
    Show("Reset", IKVLEndpointEnumerator_Reset(endpoints));
    endpoint = NULL;
    if (Show("Next", IKVLEndpointEnumerator_Next(endpoints, &endpoint)) == S_OK) {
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
