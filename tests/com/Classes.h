#pragma once

#include <string>

// The registered classes as clients know them, in the order of their registration.
struct RegisteredClass {
  std::wstring name;
  const wchar_t* clsid;
  std::wstring threadingModel;
  const wchar_t* createdAs;  // the default interface; null for a class without a class object
};

inline const RegisteredClass kRegisteredClasses[] = {
    {L"KVLCOMEndpointInfo", L"{CC4F0992-6318-4767-ADF4-892D05E727F5}", L"Apartment", nullptr},
    {L"AnalysisData", L"{2AB3AD17-438A-463F-99A7-3FD1DCF44BF5}", L"Apartment", nullptr},
    {L"QMXAPOIntelDSP", L"{AC86A15E-8043-47BC-AE95-C0466E56F1AF}", L"Apartment",
     L"{BED0BD63-29FF-45A5-82CD-6CB58793A9E6}"},
    {L"KVLAPOCOMControl", L"{E56DE49D-C11A-4C42-B7B2-E7384B2FA40C}", L"Apartment",
     L"{F0CEB83E-705E-43AE-A6E2-A60882921F38}"},
    {L"KVLOperatingMode", L"{818BAAC5-A5A2-4A49-B9D4-C7274E946132}", L"Apartment", nullptr},
    {L"KVLAPOSystem", L"{FCDE348C-3789-43E4-B80D-BED94FBB02B8}", L"Both",
     L"{5A7F4B55-4786-4B2B-9C58-CEB587DE601C}"},
    {L"KVLAPOConfigProperty", L"{0F40A6BB-F083-4B90-B69F-2993B14E2AD6}", L"Both",
     L"{5CEFF666-5E60-470A-8AC1-7360B08CD4F7}"},
    {L"KVLAPOConfigEnumerator", L"{4D7F2D1E-6D4E-4B4F-9F94-07035251339A}", L"Both",
     L"{524DFF89-6EFF-47E0-B08B-1E8A1CBD071A}"},
    {L"KVLAPOControlEnumerator", L"{63B28B9D-5064-496E-9729-8DF838C82656}", L"Apartment", nullptr},
    {L"KVLAPOOpModeEnumerator", L"{A20B899B-D65D-4D75-A919-57D94C36DD93}", L"Apartment", nullptr},
    {L"KVLAPOQCDSP", L"{DC805502-D8AC-49F9-921C-572C29F86283}", L"Apartment",
     L"{31E80793-FFE2-4995-BF79-742559F7DDA6}"},
};
