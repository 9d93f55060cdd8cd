// tavro reg: sensor registers.
#include <cstdio>
#include <iostream>

#include "camera_session.h"
#include "command.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

constexpr ValueOption kOptions[] = {{"--device"}};

std::string Hex(int32_t value, int digits) {
  char text[16];
  // The digits are a minimum: 0x1A with 4 gives 0x001A, and a wider value is not cut. Even eight
  // digits with the prefix and terminator fit the 16 bytes.
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

ExitStatus RunReg(const Arguments& arguments) {
  const auto& words = arguments.Positional();
  const bool get = !words.empty() && words[0] == "get";
  const bool set = !words.empty() && words[0] == "set";
  if (!get && !set) {
    throw UsageError(words.empty() ? "missing get or set"
                                   : "unknown reg command '" + words[0] + "'");
  }
  // The counts include the word get or set itself, so 2 means get ADDRESS and 3 means set ADDRESS
  // VALUE.
  if (get) {
    arguments.ExpectPositional(2, 2, "ADDRESS");
  } else {
    // Names what is still missing: both after a bare set, VALUE alone once an address is there.
    arguments.ExpectPositional(3, 3, words.size() < 2 ? "ADDRESS VALUE" : "VALUE");
  }
  // The library keeps only the low 8 bits of an address and 16 of a value: refuse what it would
  // cut rather than touch another register.
  const int32_t address = ParseInteger(words[1], "register address", 0, 0xFF);
  const int32_t value = set ? ParseInteger(words[2], "register value", 0, 0xFFFF) : 0;

  // Opened only after the words have been parsed, so a mistyped address or value ends the command
  // before a camera is touched.
  const CameraSession camera(arguments);
  if (set) {
    camera.Check(Tavro_WriteRegister(camera.Handle(), address, value) == 1,
                 "writing register " + Hex(address, 2));
    return ExitStatus::kOk;
  }
  // Success comes back apart from the value, because a register may hold 0 or any other number. A
  // value of 26 prints as 0x001A (26).
  int32_t ok = 0;
  const int32_t read = Tavro_ReadRegister(camera.Handle(), address, &ok);
  camera.Check(ok == 1, "reading register " + Hex(address, 2));
  std::cout << Hex(read, 4) << " (" << read << ")\n";
  return ExitStatus::kOk;
}

}  // namespace

const Command kRegCommand{
    "reg",
    "read or write a sensor register",
    "Usage: tavro reg get ADDRESS [--device N]\n"
    "       tavro reg set ADDRESS VALUE [--device N]\n\n"
    "Reads a sensor register (printed as hexadecimal and decimal) or writes one.\n"
    "ADDRESS is 0..255 and VALUE 0..65535, decimal or 0x hexadecimal; the sensor refuses\n"
    "addresses 192 and above. A read gives the value the library last wrote to the register\n"
    "in this run (the camera's start-up settings), not one read back from the sensor, so it\n"
    "does not show what an earlier 'tavro reg set' wrote.\n",
    kOptions,
    RunReg,
};
