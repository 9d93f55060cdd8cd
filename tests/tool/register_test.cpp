// tavro reg: sensor registers by decimal or hexadecimal address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using tavro::test::RunTool;

// The start-up sequence writes register 47 = 9 and 49 = 6; a read gives the last value written.
TEST(ToolRegisters, ReadsByDecimalOrHexAddress) {
  EXPECT_EQ(RunTool({"reg", "get", "47"}).out, "0x0009 (9)\n");
  // 0x31 is 49, the second of the two registers. Values are printed as four hexadecimal digits,
  // then in decimal.
  EXPECT_EQ(RunTool({"reg", "get", "0x31"}).out, "0x0006 (6)\n");
}

TEST(ToolRegisters, WriteSucceedsSilently) {
  // 0x30 is register 48, and 0xFFFF is the largest value that fits in 16 bits.
  const auto run = RunTool({"reg", "set", "0x30", "0xFFFF"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST(ToolRegisters, RefusedAddressesAreCameraFailures) {
  // 200 is 0xC8, so both messages contain "register 0xC" although one address is given in decimal;
  // one check serves both.
  for (const auto& arguments : {std::vector<std::string>{"reg", "get", "200"},
                                std::vector<std::string>{"reg", "set", "0xC0", "1"}}) {
    const auto run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments[1];
    EXPECT_NE(run.err.find("register 0xC"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n  ErrDeviceAccess (6): the device refused a register access"),
              std::string::npos)
        << run.err;
  }
}

TEST(ToolRegisters, DeviceOptionChoosesTheCamera) {
  // Camera 3 is the only one attached, and its register 47 holds the start-up value 9.
  const auto run = RunTool({"reg", "get", "47", "--device", "3"}, {{"TAVRO_SIM_DEVICES", "3"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "0x0009 (9)\n");
}

}  // namespace
