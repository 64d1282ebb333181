#include "model/KVLAPOOperatingMode.h"

#include "tests/model/Lists.h"

using namespace std::string_literals;

TEST_CASE("a key is valid when neither half has its default") {
  KVLAPOOperatingModeKey key;
  CHECK_FALSE(key.IsValid());
  CHECK(key.GetName() == L"ApoOpMode:VEXA3-Undefined/VEXA3-Disabled"s);

  KVLQTVValueList list = ListOf({{"VEXA3-Operating Mode", "Music"}});
  CHECK_FALSE(key.ReadFromList(list));
  list.Set({"VEXA3-Speaker Type", 3L});
  CHECK(key.ReadFromList(list));
  CHECK(key.GetName() == L"ApoOpMode:Music/3"s);
  CHECK(key == KeyOf("Music", "3"));
  CHECK(key != KeyOf("Music", "4"));

  CHECK_FALSE(key.ReadFromList(ListOf({{"VEXA3-Speaker Type", "3"}})));
  CHECK(key.GetName() == L"ApoOpMode:VEXA3-Undefined/3"s);
}

TEST_CASE("a mode takes its identity from its private controls, whose values win") {
  KVLQTVValueList hidden = KeyOf("Music").ToList();
  hidden.Set({"Both", "private"});
  const KVLAPOOperatingMode mode(ListOf({{"Both", "public"}, {"Level", "1"}}), hidden, {}, false);
  CHECK(mode.GetKey() == KeyOf("Music"));
  CHECK(Show(mode.GetPublicControls()) == "Both=public;Level=1;");
  CHECK(Show(mode.GetPrivateControls()) == "Both=private;");
  CHECK(Show(mode.GetAllControls()) == "Both=private;Level=1;");

  CHECK_FALSE(KVLAPOOperatingMode(KeyOf("Music").ToList(), {}, {}, false).GetKey().IsValid());
}

TEST_CASE("the first chain that serves a concrete query is found") {
  const auto chain = [](uint32_t input, uint32_t output, bool render, const char* name) {
    return KVLAPOChain{input, output, render, {{name, "", ""}}, {}};
  };
  const KVLAPOChainDefinition definition = {{
      chain(0, 0xFFFFFFFF, true, "never"),
      chain(0x3, 0x2, false, "capture"),
      chain(0x3, 0x2, true, "small"),
      chain(0xFFFFFFFF, 0x6, true, "any"),
  }};
  const struct {
    uint32_t input, output;
    bool render;
    std::string found;
  } cases[] = {
      {0x2, 0x2, true, "small"},       {0x1, 0x2, false, "capture"},    {0x8, 0x2, true, "any"},
      {0x2, 0xC, true, "any"},         {0x2, 0x8, true, "none"},        {0x8, 0x2, false, "none"},
      {0xFFFFFFFF, 0x2, true, "none"}, {0x2, 0xFFFFFFFF, true, "none"}, {0, 0x2, true, "none"},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    KVLAPOChain result = chain(0, 0, true, "none");
    CHECK(definition.FindChain(row.input, row.output, result, row.render) == (row.found != "none"));
    CHECK(result.processes[0].tech_id == row.found);
  }
}
