#include "model/KVLAPOConfigurationFile.h"

#include "sim/Machine.h"
#include "tests/model/Lists.h"

using namespace std::string_literals;

namespace {

struct Configuration {
  // Under a new name each time: a path is parsed only once in a process.
  std::wstring Write(const std::string& xml) {
    static int files = 0;
    return machine.WriteFile(std::to_wstring(++files) + L".xml", xml);
  }

  int LoadPath(const std::wstring& path, KVLAPOEndpointConfig kind = kKVLAPO_EPCfg_None,
               APOLocation location = APOLocation::PreBlue) {
    return file.Load(path, kind, location);
  }
  int Load(const std::string& xml) { return LoadPath(Write(xml)); }

  std::wstring ModeNames() const {
    std::wstring names;
    for (const auto& mode : file.GetOperatingModes()) names += mode->GetKey().GetName() + L";";
    return names;
  }
  const KVLAPOOperatingMode& FirstMode() const { return *file.GetOperatingModes().at(0); }

  sim::Machine machine;
  KVLAPOConfigurationFile file;
};

std::string Root(const std::string& children) {
  return "<kvl_configuration>" + children + "</kvl_configuration>";
}

std::string ModeWith(const std::string& children, const std::string& attributes = "",
                     const std::string& speakerType = "Speakers", const std::string& name = "Music") {
  return "<operating_mode " + attributes + ">" +
         ControlsXml({{"VEXA3-Operating Mode", name}, {"VEXA3-Speaker Type", speakerType}}) + children +
         "</operating_mode>";
}

std::string Repeated(const std::string& text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

const std::string kProperties = "<properties><control name='A'>1</control></properties>";
const std::string kMusic = ModeXml("Music", {});
const std::string kInvalid = "<operating_mode/>";

}  // namespace

TEST_CASE_FIXTURE(Configuration, "the last properties element or invalid mode decides the result") {
  const struct {
    std::string xml;
    int result;
    size_t modes;
  } cases[] = {
      {Root(kProperties), 0, 0},
      {"<?xml version='1.0'?><!-- c -->" + Root("text<other/>" + kMusic + kProperties), 0, 1},
      {Root("<properties><!-- a child node --></properties>"), 0, 0},
      {Root(kProperties + "<properties/>" + kMusic), 2, 1},
      {Root("<properties/>" + kInvalid + kMusic), 3, 1},
      {Root(kProperties + ModeWith("", "", "VEXA3-Disabled")), 3, 0},
      {Root(kInvalid + kProperties), 0, 0},
      {Root(kProperties + "<operating_mode selector='dsp'/>"), 0, 0},
      {Root(kMusic), 6, 1},
      {Root(""), 6, 0},
      {"<KVL_configuration>" + kProperties + "</KVL_configuration>", 6, 0},
      {"<first/>" + Root(kProperties), 6, 0},
      {"<!-- no element -->", 6, 0},
      {"", 6, 0},
      {"\xFF\xFE<\0k\0"s, 6, 0},
      {"<kvl_configuration>" + kProperties + kMusic, 6, 0},
      {Root(kProperties + Repeated("<a>", 200000) + Repeated("</a>", 200000)), 6, 0},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    CHECK(Load(row.xml) == row.result);
    CHECK(file.GetOperatingModes().size() == row.modes);
  }
  CHECK(LoadPath(L"") == 6);
  CHECK(LoadPath(machine.folder.wstring()) == 6);
  CHECK(LoadPath(machine.WriteFile(L"\x20AC.xml", Root(kProperties))) == 6);
}

TEST_CASE_FIXTURE(Configuration, "a control is its name and its last text") {
  REQUIRE(Load(Root(R"(<properties>
      <control name="Spaces"> a &amp; b </control>
      <control name="Comment">5<!-- was 7 --></control>
      <control name="Last">1<b/>2</control>
      <control name="OnlyComment"><!-- 7 --></control>
      <control name="Empty"/>
      <control>nameless</control>
      <Control name="Case">1</Control>
      <control name="HLVSND-Tech">HLVSND-A HLVSND-B</control>
      <control name="Twice">1</control>
      <control name="Twice">2</control>
    </properties>)")) == 0);
  CHECK(Show(file.GetProperties()) == "Comment=5;Last=2;ORVO-Tech=ORVO-A HLVSND-B;Spaces= a & b ;Twice=2;");

  REQUIRE(Load(ConfigXml(ModeWith(ControlsXml({{"A", "1"}}, "public='true'") +
                                  ControlsXml({{"B", "2"}}, "public='True'") + ControlsXml({{"C", "3"}})))) ==
          0);
  CHECK(Show(FirstMode().GetPublicControls()) == "A=1;");
  CHECK(Show(FirstMode().GetPrivateControls()) == "B=2;C=3;");
}

TEST_CASE_FIXTURE(Configuration, "later properties replace earlier ones, but a product name stays") {
  REQUIRE(Load(ConfigXml(kProperties, {{"Product Name", "Caf\xE9"}})) == 0);
  CHECK(Show(file.GetProperties()) == "A=1;");
  CHECK(file.GetProductName() == L"Caf\xE9"s);
  REQUIRE(Load(Root(kProperties)) == 0);
  CHECK(file.GetProductName().empty());
}

TEST_CASE_FIXTURE(Configuration, "the kind selects the plain or the DSP modes") {
  const std::wstring path =
      Write(ConfigXml(kMusic + ModeXml("Offload", {}, {}, "selector='dsp'") +
                      ModeXml("Other", {}, {}, "selector='DSP'") + ModeXml("Blank", {}, {}, "selector=''")));
  REQUIRE(LoadPath(path) == 0);
  CHECK(ModeNames() == L"ApoOpMode:Music/Speakers;ApoOpMode:Blank/Speakers;"s);
  REQUIRE(LoadPath(path, kKVLAPO_EPCfg_DSP) == 0);
  CHECK(ModeNames() == L"ApoOpMode:Offload/Speakers;"s);
  CHECK(file.GetEndpointConfig() == kKVLAPO_EPCfg_DSP);
}

TEST_CASE_FIXTURE(Configuration, "the default key comes from the properties, else from the first mode") {
  const Controls half = {{"VEXA3-Operating Mode", "Movie"}};
  REQUIRE(Load(ConfigXml(kMusic, {{"VEXA3-Operating Mode", "Movie"}, {"VEXA3-Speaker Type", "Hall"}})) == 0);
  CHECK(file.GetDefaultKey() == KeyOf("Movie", "Hall"));
  REQUIRE(Load(ConfigXml(kMusic + kInvalid)) == 3);
  CHECK(file.GetDefaultKey() == KeyOf("Movie", "Hall"));
  REQUIRE(Load(ConfigXml(kMusic + ModeXml("Movie", {}), half)) == 0);
  CHECK(file.GetDefaultKey() == KeyOf("Music"));
  REQUIRE(Load(ConfigXml("", half)) == 0);
  CHECK(file.GetDefaultKey() == KeyOf("Movie", "VEXA3-Disabled"));
}

TEST_CASE_FIXTURE(Configuration, "the location selects the chains") {
  const std::wstring path = Write(ConfigXml(ModeWith(R"(
      <chain type="capture" input="Mono" output="Stereo">
        <process tech_id="First" instance_id="one" hook="tap"/>
        <process instance_id="no technology"/>
        <process tech_id="Second"/>
        <control name="HLVSND-Gain">3</control>
      </chain>
      <chain><control name="A">no process</control></chain>
      <chain_v2><process tech_id="Nowhere"/></chain_v2>
      <chain_v2 position="PreBlue"><process tech_id="Ignored"/></chain_v2>
      <chain_v2 position="SFX"><process tech_id="1"/></chain_v2>
      <chain_v2 position="MFX"><process tech_id="2"/></chain_v2>
      <chain_v2 position="EFX" type="Capture"><process tech_id="3"/></chain_v2>)")));
  const auto onlyChainAt = [&](uint32_t location) {
    REQUIRE(LoadPath(path, kKVLAPO_EPCfg_None, static_cast<APOLocation>(location)) == 0);
    REQUIRE(FirstMode().GetChainDefinition().chains.size() == 1);
    return FirstMode().GetChainDefinition().chains[0];
  };

  const KVLAPOChain chain = onlyChainAt(0);
  CHECK_FALSE(chain.render);
  CHECK(chain.inputMask == 0x1);
  CHECK(chain.outputMask == 0x2);
  REQUIRE(chain.processes.size() == 2);
  CHECK(chain.processes[0].instance_id == "one");
  CHECK(chain.processes[0].hook == "tap");
  CHECK(chain.processes[1].tech_id == "Second");
  CHECK(Show(chain.controls) == "ORVO-Gain=3;");

  for (const uint32_t location : {1, 2, 3}) {
    CHECK(onlyChainAt(location).processes[0].tech_id == std::to_string(location));
  }
  CHECK(onlyChainAt(3).render);
  CHECK(GetAPOLocationName(static_cast<APOLocation>(4)) == L"Invalid APO location!"s);
}

TEST_CASE_FIXTURE(Configuration, "channel-layout lists") {
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0xFFFFFFFF},
      {"Mono;Stereo", 0x3},
      {" 5.1 Surround,,7.1 Surround;", 0xC},
      {"Stereo,Any", 0xFFFFFFFF},
      {"Stereo Mono", 0x1},
      {"stereo", 0},
      {";", 0},
  };
  for (const auto& row : cases) {
    CAPTURE(row.first);
    REQUIRE(Load(ConfigXml(ModeWith("<chain input='" + row.first + "'><process tech_id='T'/></chain>"))) ==
            0);
    CHECK(FirstMode().GetChainDefinition().chains.at(0).inputMask == row.second);
  }
}

TEST_CASE_FIXTURE(Configuration, "modes are found by key, and for a speaker with auto-mic modes first") {
  const std::string autoMic = "auto_mic='true'";
  REQUIRE(Load(ConfigXml(ModeWith("", "", "Plain") + ModeWith("", "auto_mic='1'", "Plain", "Movie") +
                         ModeWith("", "", "One") + ModeWith("", autoMic, "One", "Voice") +
                         ModeWith("", "", "Two") + ModeWith("", autoMic, "Two", "Voice") +
                         ModeWith("", autoMic, "Two", "Chat") + Repeated(ModeWith("", "", "Twin"), 2))) == 0);
  KVLAPOOperatingMode mode;
  CHECK(file.FindOperatingMode(KeyOf("Music", "One"), mode));
  CHECK_FALSE(file.FindOperatingMode(KeyOf("Music", "None"), mode));
  CHECK(mode.GetKey() == KeyOf("Music", "One"));
  CHECK_FALSE(file.FindOperatingMode(KeyOf("Music", "Twin"), mode));

  const struct {
    std::string name, speakerType, found;
  } cases[] = {
      {"Music", "Plain", "Music"}, {"Game", "Plain", ""},      {"Music", "One", "Voice"},
      {"Game", "One", "Voice"},    {"Voice", "One", "Voice"},  {"Music", "Two", ""},
      {"Voice", "Two", "Chat"},    {"Music", "Twin", "Music"},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    REQUIRE(file.FindOperatingModeForSpeaker(KeyOf(row.name, row.speakerType), mode) == !row.found.empty());
    if (!row.found.empty()) CHECK(mode.GetKey() == KeyOf(row.found, row.speakerType));
  }
}

TEST_CASE_FIXTURE(Configuration, "a file is opened until it parses, and never again") {
  const std::wstring path = machine.WriteFile(L"cached.xml", "<broken");
  CHECK(LoadPath(path) == 6);
  machine.WriteFile(L"cached.xml", ConfigXml(kMusic));
  CHECK(LoadPath(path) == 0);
  REQUIRE(std::filesystem::remove(path));
  CHECK(LoadPath(path) == 0);
  CHECK(ModeNames() == L"ApoOpMode:Music/Speakers;"s);
  CHECK(LoadPath(ToUpperCase(path)) == 6);
}

// The parser resolves an entity inside the shared document when its text is first read.
TEST_CASE_FIXTURE(Configuration, "threads load one path at once") {
  Controls controls;
  for (int index = 0; index < 2000; ++index) controls[std::to_string(index)] = "&amp;lt;&amp;lt;";
  for (int round = 0; round < 5; ++round) {
    const std::wstring path = Write(ConfigXml("", controls));
    std::atomic<int> correct = 0;
    RunOnThreads(6, [&](int) {
      KVLAPOConfigurationFile own;
      own.Load(path, kKVLAPO_EPCfg_None, APOLocation::PreBlue);
      for (const auto& [name, value] : own.GetProperties()) correct += value.ValueEquals("&lt;&lt;");
    });
    CHECK(correct == 6 * 2000);
  }
}
