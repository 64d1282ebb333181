// The binary contract with clients, read back from the type library in the DLL. The header that the
// DLL is compiled with comes from the same source.

#include "model/Text.h"
#include "tests/support/Client.h"

namespace {

using Lines = std::vector<std::string>;

// MEMBERID_NIL asks for the name of the type itself; a member's id asks for the name of that
// method or constant.
std::string NameOf(const ComPtr<ITypeInfo>& type, MEMBERID member = MEMBERID_NIL) {
  UniqueBstr name;
  REQUIRE(type->GetDocumentation(member, name.put(), nullptr, nullptr, nullptr) == S_OK);
  return ToNarrowString(name.get());
}

// A reference has a meaning only within the type information that handed it out, so callers pass
// the two together.
ComPtr<ITypeInfo> Resolve(const ComPtr<ITypeInfo>& type, HREFTYPE reference) {
  ComPtr<ITypeInfo> other;
  REQUIRE(type->GetRefTypeInfo(reference, &other) == S_OK);
  return other;
}

// Returns a copy so that the original can go back to the type information at once. Pointers inside
// the copy are not to be followed after that; callers read only plain fields such as the id, the
// kind, the flags and the counts.
TYPEATTR AttributesOf(const ComPtr<ITypeInfo>& type) {
  TYPEATTR* attributes = nullptr;
  REQUIRE(type->GetTypeAttr(&attributes) == S_OK);
  const TYPEATTR copy = *attributes;
  type->ReleaseTypeAttr(attributes);
  return copy;
}

// The base of an interface, or the interfaces of a class with a star before the default one.
std::string ImplementedBy(const ComPtr<ITypeInfo>& type) {
  std::string names;
  for (UINT index = 0; index < AttributesOf(type).cImplTypes; ++index) {
    HREFTYPE reference = 0;
    INT flags = 0;
    REQUIRE(type->GetRefTypeOfImplType(index, &reference) == S_OK);
    // Only a class marks one of its interfaces as the default. For an interface the flag is
    // absent, so its base comes out bare, as in "IUnknown", while a class may give
    // "*IKVLAPOControlEnumerator IKVLAPOControlEnumerator2".
    type->GetImplTypeFlags(index, &flags);
    names += std::string(index ? " " : "") + (flags & IMPLTYPEFLAG_FDEFAULT ? "*" : "") +
             NameOf(Resolve(type, reference));
  }
  return names;
}

// Works from the outside in and calls itself for the inner type. For "IKVLEndpointInfo**" it
// passes two pointer levels, reaches a user-defined type, resolves its name through the owner, and
// adds a star on the way back from each level. The owner stays the same throughout, because the
// references inside the description belong to it.
std::string Describe(const ComPtr<ITypeInfo>& owner, const TYPEDESC& type) {
  static const std::map<VARTYPE, std::string> kSimple = {
      {VT_I4, "I4"}, {VT_UI1, "UI1"},   {VT_UI2, "UI2"},       {VT_UI4, "UI4"},
      {VT_R4, "R4"}, {VT_BSTR, "BSTR"}, {VT_LPWSTR, "LPWSTR"}, {VT_VARIANT, "VARIANT"}};
  switch (type.vt) {
    case VT_PTR:
      return Describe(owner, *type.lptdesc) + "*";
    case VT_SAFEARRAY:
      return "SAFEARRAY of " + Describe(owner, *type.lptdesc);
    // Only the first dimension is written, as in "R4[8]"; a second one would not show in the text.
    case VT_CARRAY:
      return Describe(owner, type.lpadesc->tdescElem) + "[" +
             std::to_string(type.lpadesc->rgbounds[0].cElements) + "]";
    case VT_USERDEFINED:
      return NameOf(Resolve(owner, type.hreftype));
    default:
      // A type missing from the table makes at() throw, so the test case fails instead of
      // comparing an incomplete description.
      return kSimple.at(type.vt);
  }
}

// "slot name(parameters)". An input has no mark; a result is "ret" and any other output "out".
std::string DescribeMethod(const ComPtr<ITypeInfo>& type, UINT index) {
  FUNCDESC* method = nullptr;
  REQUIRE(type->GetFuncDesc(index, &method) == S_OK);
  // Checked here for every method, which is why the expected texts do not mention a return type.
  CHECK(method->elemdescFunc.tdesc.vt == VT_HRESULT);
  // The offset into the method table is in bytes, and a pointer takes 8 of them in a 64-bit
  // process: offset 24 gives slot 3, the first after the three methods of IUnknown.
  std::string text = std::to_string(method->oVft / 8) + " ";
  // A property's getter and setter share one name in the type library, so the prefix is what tells
  // "get_OpMode" from "put_OpMode".
  if (method->invkind != INVOKE_FUNC) text += method->invkind == INVOKE_PROPERTYGET ? "get_" : "put_";
  text += NameOf(type, method->memid) + "(";
  for (int position = 0; position < method->cParams; ++position) {
    const ELEMDESC& parameter = method->lprgelemdescParam[position];
    const USHORT flags = parameter.paramdesc.wParamFlags;
    if (position) text += ", ";
    // A return value carries the output flag as well, so it is looked for only among outputs. A
    // parameter with neither flag gets no mark, which makes it an input.
    if (flags & PARAMFLAG_FOUT) text += flags & PARAMFLAG_FRETVAL ? "ret " : "out ";
    text += Describe(type, parameter.tdesc);
  }
  // Must come after the loop, since the parameters and their types lie in the memory that this
  // gives back.
  type->ReleaseFuncDesc(method);
  return text + ")";
}

struct Library {
  // REGKIND_NONE loads the type library from the DLL's own file without registering it, so the
  // test leaves the machine's registration as it was.
  Library() { REQUIRE(LoadTypeLibEx(ControllerDll::Path().c_str(), REGKIND_NONE, &library) == S_OK); }

  // The kind is compared along with the name, so a type of another kind with the same name is
  // passed over. It throws when nothing matches, so callers can use the result without a null
  // check.
  ComPtr<ITypeInfo> Find(const std::string& name, TYPEKIND kind) const {
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
      ComPtr<ITypeInfo> type;
      REQUIRE(library->GetTypeInfo(index, &type) == S_OK);
      if (NameOf(type) == name && AttributesOf(type).typekind == kind) return type;
    }
    throw std::runtime_error("the type library lacks " + name);
  }

  ComPtr<ITypeLib> library;
};

}  // namespace

TEST_CASE_FIXTURE(Library, "the type library's identity") {
  TLIBATTR* attributes = nullptr;
  REQUIRE(library->GetLibAttr(&attributes) == S_OK);
  // The extra parentheses hand doctest a finished bool; without them it would take the comparison
  // apart and need a way to print a GUID.
  CHECK((attributes->guid == sim::ParseGuid(L"{B6866F41-EA84-4BF3-B1FB-14AC039523C6}")));
  CHECK(attributes->wMajorVerNum == 1);
  CHECK(attributes->wMinorVerNum == 4);
  // The language id of US English.
  CHECK(attributes->lcid == 0x409);
  CHECK(attributes->syskind == SYS_WIN64);
  // The attributes belong to the library and must be returned to it, after the last check that
  // reads them.
  library->ReleaseTLibAttr(attributes);
}

TEST_CASE_FIXTURE(Library, "interfaces keep their ids, bases, slots and parameters") {
  // Each method is written the way DescribeMethod puts it, and in table order. A derived interface
  // lists only what it adds, with slots running on from its base: IKVLEndpointInfo ends at slot
  // 13, so IKVLEndpointInfo2 begins at 14. A compiled client calls by slot number, so a changed
  // number, order or parameter here means a break with existing clients.
  const struct {
    std::string name;
    const wchar_t* iid;
    std::string base;
    Lines methods;
  } interfaces[] = {
      {"IKVLAPOSystem",
       L"{5A7F4B55-4786-4B2B-9C58-CEB587DE601C}",
       "IUnknown",
       {"3 EnumerateKVLEndpoints(ret IKVLEndpointEnumerator**)", "4 InitializeSystem(BSTR)"}},
      {"IKVLEndpointEnumerator",
       L"{97AF0962-1AF3-46C5-9CF7-CB26B5C80844}",
       "IUnknown",
       {"3 Next(ret IKVLEndpointInfo**)", "4 Reset()",
        "5 GetEndpointFromDevice(BSTR, ret IKVLEndpointInfo**)"}},
      {"IKVLEndpointInfo",
       L"{6E109C9F-E5D2-4F6C-BEC4-D4033C6DC442}",
       "IUnknown",
       {"3 get_FriendlyName(ret BSTR*)", "4 get_ConfigFile(ret BSTR*)", "5 get_RegistryPath(ret BSTR*)",
        "6 GetOpModeEnumerator(ret IKVLAPOOpModeEnumerator**)", "7 SetDefault()",
        "8 put_OpMode(IKVLOperatingMode*)", "9 get_OpMode(ret IKVLOperatingMode**)",
        "10 GetConfig(ret KVLAPOEndpointConfig*)", "11 SetConfig(KVLAPOEndpointConfig)",
        "12 GetQCDSPInterface(ret IKVLAPOQCDSP**)", "13 get_config_enum(ret IKVLAPOConfigEnumerator**)"}},
      {"IKVLEndpointInfo2",
       L"{0129BE13-30C6-41EC-9656-9695ED4883CF}",
       "IKVLEndpointInfo",
       {"14 get_AnalysisData(ret IAnalysisData**)"}},
      {"IKVLEndpointInfo3",
       L"{4EABE572-204B-4C7F-B3FC-77D83EC5C668}",
       "IKVLEndpointInfo2",
       {"15 get_EndpointProp(QMXAPOEndpointProperty, ret UI4*)"}},
      {"IKVLEndpointInfo4",
       L"{49716D7B-0ED9-442B-8F8A-BF3826BD9B15}",
       "IKVLEndpointInfo3",
       {"16 get_HeadsetConnected(ret I4*)"}},
      {"IKVLEndpointInfo5",
       L"{BAB8A0C6-7C52-4756-8239-3D224BE8ACFF}",
       "IKVLEndpointInfo4",
       {"17 GetIntelInterface(ret IQMXAPOIntelDSP**)"}},
      {"IKVLAPOOpModeEnumerator",
       L"{F344BA5D-ACB6-48DA-9331-7DEDD872CECC}",
       "IUnknown",
       {"3 Next(ret IKVLOperatingMode**)"}},
      {"IKVLOperatingMode",
       L"{17FE355E-DCD5-45EB-B8DA-658202C8ED27}",
       "IUnknown",
       {"3 get_KVLAPOControlEnumerator(KVLAPOControlType, ret IKVLAPOControlEnumerator**)",
        "4 get_Name(ret BSTR*)", "5 RestoreDefaults()", "6 get_APOEnable(ret I4*)", "7 put_APOEnable(I4)"}},
      {"IKVLAPOControlEnumerator",
       L"{D69645E3-8719-427B-978D-DA031BAE1DD6}",
       "IUnknown",
       {"3 Next(ret IKVLAPOControl**)"}},
      {"IKVLAPOControlEnumerator2",
       L"{7AA5821E-CC36-4CDA-8F05-EC2ACEFB568F}",
       "IKVLAPOControlEnumerator",
       {"4 GetControlFromName(BSTR, ret IKVLAPOControl**)"}},
      {"IKVLAPOControl",
       L"{F0CEB83E-705E-43AE-A6E2-A60882921F38}",
       "IUnknown",
       {"3 get_DisplayValue(ret BSTR*)", "4 get_Scale(ret KVL_QTV_SCALE*)", "5 get_MinValue(ret I4*)",
        "6 get_MaxValue(ret I4*)", "7 get_Value(ret I4*)", "8 put_Value(I4)"}},
      {"IKVLAPOConfigEnumerator",
       L"{524DFF89-6EFF-47E0-B08B-1E8A1CBD071A}",
       "IUnknown",
       {"3 Next(ret IKVLAPOConfigProperty**)", "4 get_ConfigProperty(BSTR, ret IKVLAPOConfigProperty**)"}},
      {"IKVLAPOConfigProperty",
       L"{5CEFF666-5E60-470A-8AC1-7360B08CD4F7}",
       "IUnknown",
       {"3 get_Key(ret BSTR*)", "4 get_Value(ret BSTR*)"}},
      {"IAnalysisData",
       L"{78B88806-3ACB-4E7C-A791-B04029BCB370}",
       "IUnknown",
       {"3 GetPeaks(ret R4[8])", "4 GetSpectralData(UI2, UI2, UI4*, out R4*)"}},
      {"IKVLAPOQCDSP",
       L"{31E80793-FFE2-4995-BF79-742559F7DDA6}",
       "IUnknown",
       {"3 WriteControls(IKVLOperatingMode*)", "4 get_EndpointFormFactor(ret _KVLTovimarDeviceType*)",
        "5 put_EndpointFormFactor(_KVLTovimarDeviceType)"}},
      {"IQMXAPOIntelDSP",
       L"{BED0BD63-29FF-45A5-82CD-6CB58793A9E6}",
       "IUnknown",
       {"3 GetAPIVersion(out UI1*, out UI1*)", "4 GetModuleInfo(out BSTR*, out BSTR*)",
        "5 ProcessConfigFile(BSTR, out BSTR*, I4)", "6 WriteControls(IKVLOperatingMode*, BSTR, I4)"}},
      {"IQMXAPOIntelDSP2",
       L"{5AD79651-75D7-4035-8CB1-F32BCC4ADE7C}",
       "IQMXAPOIntelDSP",
       {"7 put_APOEnable(I4, I4)", "8 get_Property(BSTR, I4, ret VARIANT*)",
        "9 put_Property(BSTR, I4, VARIANT)",
        "10 SetPEQ(QMXChannel, SAFEARRAY of R4, SAFEARRAY of R4, SAFEARRAY of I4, I4)"}},
      {"IQMXAPOIntelDSP3",
       L"{F8ECCAE1-A662-4037-9B8F-ED3814E610DF}",
       "IQMXAPOIntelDSP2",
       {"11 put_dspDeviceId(LPWSTR)"}},
      {"IQMXAPOIntelDSP4",
       L"{1DB4B9EB-8763-44E7-8BCA-EDF65C4B2BD1}",
       "IQMXAPOIntelDSP3",
       {"12 get_ApoVersion(ret BSTR*)"}},
      {"IUpdateRegistrySettings",
       L"{755CAEA4-B34F-49A7-8238-163F587D72D7}",
       "IUnknown",
       {"3 Save()", "4 Load()"}},
  };
  for (const auto& row : interfaces) {
    CAPTURE(row.name);
    const ComPtr<ITypeInfo> type = Find(row.name, TKIND_INTERFACE);
    const TYPEATTR attributes = AttributesOf(type);
    CHECK((attributes.guid == sim::ParseGuid(row.iid)));
    // An exact comparison: the endpoint interfaces carry this one flag and the rest carry none, so
    // a dual or automation attribute added to any of them fails. The prefix takes in
    // IKVLEndpointInfo2 to 5 but not IKVLEndpointEnumerator.
    CHECK(attributes.wTypeFlags == (row.name.starts_with("IKVLEndpointInfo") ? TYPEFLAG_FNONEXTENSIBLE : 0));
    CHECK(ImplementedBy(type) == row.base);
    // Stops the case when the counts differ, because the loop below indexes the expected list by
    // the count of the type library. The count leaves out inherited methods, as the rows do.
    REQUIRE(attributes.cFuncs == row.methods.size());
    for (UINT index = 0; index < attributes.cFuncs; ++index)
      CHECK(DescribeMethod(type, index) == row.methods[index]);
  }
}

TEST_CASE_FIXTURE(Library, "classes keep their ids and interfaces") {
  // The interfaces are written in the order of the type library, with the star of ImplementedBy
  // before the default one, so a change of order or of the default fails as well.
  const struct {
    std::string name;
    const wchar_t* clsid;
    std::string interfaces;
  } classes[] = {
      {"KVLCOMEndpointInfo", L"{CC4F0992-6318-4767-ADF4-892D05E727F5}",
       "*IKVLEndpointInfo IKVLEndpointInfo2 IKVLEndpointInfo3 IKVLEndpointInfo4 IKVLEndpointInfo5"},
      {"AnalysisData", L"{2AB3AD17-438A-463F-99A7-3FD1DCF44BF5}", "*IAnalysisData"},
      {"QMXAPOIntelDSP", L"{AC86A15E-8043-47BC-AE95-C0466E56F1AF}",
       "*IQMXAPOIntelDSP IQMXAPOIntelDSP2 IQMXAPOIntelDSP3 IQMXAPOIntelDSP4"},
      {"KVLAPOCOMControl", L"{E56DE49D-C11A-4C42-B7B2-E7384B2FA40C}", "*IKVLAPOControl"},
      {"KVLOperatingMode", L"{818BAAC5-A5A2-4A49-B9D4-C7274E946132}", "*IKVLOperatingMode"},
      {"KVLAPOSystem", L"{FCDE348C-3789-43E4-B80D-BED94FBB02B8}", "*IKVLAPOSystem"},
      {"KVLAPOConfigProperty", L"{0F40A6BB-F083-4B90-B69F-2993B14E2AD6}", "*IKVLAPOConfigProperty"},
      {"KVLAPOConfigEnumerator", L"{4D7F2D1E-6D4E-4B4F-9F94-07035251339A}", "*IKVLAPOConfigEnumerator"},
      {"KVLAPOControlEnumerator", L"{63B28B9D-5064-496E-9729-8DF838C82656}",
       "*IKVLAPOControlEnumerator IKVLAPOControlEnumerator2"},
      {"KVLAPOOpModeEnumerator", L"{A20B899B-D65D-4D75-A919-57D94C36DD93}", "*IKVLAPOOpModeEnumerator"},
      {"KVLAPOQCDSP", L"{DC805502-D8AC-49F9-921C-572C29F86283}", "*IKVLAPOQCDSP"},
      {"KVLEndpointEnumerator", L"{A1EC3CAA-43AF-4E75-9940-35BA4151D851}", "*IKVLEndpointEnumerator"},
      {"RegistrySettings", L"{07D194ED-1DF0-4DB8-A634-13418A054F74}", "*IUpdateRegistrySettings"},
  };
  for (const auto& row : classes) {
    CAPTURE(row.name);
    const ComPtr<ITypeInfo> type = Find(row.name, TKIND_COCLASS);
    CHECK((AttributesOf(type).guid == sim::ParseGuid(row.clsid)));
    // Compared for equality, so the class must be marked as one that can be created and must carry
    // no other flag, such as hidden or licensed.
    CHECK(AttributesOf(type).wTypeFlags == TYPEFLAG_FCANCREATE);
    CHECK(ImplementedBy(type) == row.interfaces);
  }
}

TEST_CASE_FIXTURE(Library, "enumerations count from zero in this order") {
  // A constant's full name is the prefix plus the short name, and its value is its position. For
  // KVL_QTV_SCALE the seventh entry gives KVL_QTV_SCALE_COUNT with the value 6. A new constant
  // placed before another would shift the values that compiled clients already hold.
  const struct {
    std::string name, prefix;
    Lines constants;
  } enumerations[] = {
      {"KVLAPOControlType", "kKVLAPO_Cont_", {"Public", "Private", "Default", "NumControls"}},
      {"KVL_QTV_SCALE", "KVL_QTV_SCALE_", {"NONE", "ENUM", "BY100", "DB", "CUSTOM", "STRING", "COUNT"}},
      {"KVLAPOEndpointConfig", "kKVLAPO_EPCfg_", {"None", "DSP", "Count"}},
      {"_KVLTovimarDeviceType",
       "KVL_TOVIMAR_",
       {"RESERVED", "SPEAKER", "HEADSET", "HDMI", "BLUETOOTH", "DEVICE_COUNT"}},
      {"QMXAPOEndpointProperty", "kQMXAPO_EPProp_", {"Type", "Count"}},
      {"QMXChannel", "kQMXAPO_", {"Left", "Right", "ChannelCount"}},
  };
  for (const auto& row : enumerations) {
    const ComPtr<ITypeInfo> type = Find(row.name, TKIND_ENUM);
    // Guards the indexing below, and also catches a constant added at the end, which the loop over
    // the expected names would not reach.
    REQUIRE(AttributesOf(type).cVars == row.constants.size());
    for (int index = 0; index < std::ssize(row.constants); ++index) {
      VARDESC* constant = nullptr;
      REQUIRE(type->GetVarDesc(index, &constant) == S_OK);
      CHECK(NameOf(type, constant->memid) == row.prefix + row.constants[index]);
      // The value sits in a variant whose 32-bit integer member is read here, and it must equal
      // the position in the list.
      CHECK(constant->lpvarValue->lVal == index);
      // Each description goes back to the type that lent it before the next one is fetched. A
      // failed CHECK does not leave the loop, so this is reached then too.
      type->ReleaseVarDesc(constant);
    }
  }
}
