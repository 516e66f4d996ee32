// ReceiveDump against a register whose bytes come from the input. Findings: a sanitizer's
// report, an exchange that does not end (in virtual time, or libFuzzer's -timeout), a record
// handed to the store that does not stand in a good block of what the register sent (its
// sequence character, its digits in upper-case hexadecimal and the check digits they call
// for), and an outcome that does not fit what happened.
//
// Options, the first byte: the line's (see register_script.h); bits 4-6 the store fails at
// that record (0: never), bit 7 keeping the last records fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "fuzz/register_script.h"
#include "host_doubles/loopback_serial.h"
#include "link/link_blocks.h"
#include "link/link_protocol.h"
#include "serial/serial_port.h"
#include "transfer/cancel_check.h"

namespace {

constexpr std::uint8_t kPort = fuzz::kExchangePort;

// The record stands in `sent` as a good block body: sequence, digits, check digits.
bool SentAsGoodBlock(std::string_view sent, const DumpRecord& record) {
  const std::string digits = RecordToHex(record);
  for (std::size_t at = sent.find(digits, 1); at != std::string_view::npos;
       at = sent.find(digits, at + 1)) {
    const std::string_view body = sent.substr(at - 1, 1 + kPayloadDigits + 2);
    if (body.size() == 1 + kPayloadDigits + 2 &&
        body.substr(1 + kPayloadDigits) ==
            HexByte(BlockCheck(body.substr(0, 1 + kPayloadDigits)))) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input({data, size});
  const std::uint8_t options = input.Byte();
  const fuzz::LineOptions line = fuzz::ReadLineOptions(options);
  const int failingStore = (options >> 4) & 0x07;
  const bool finishFails = (options & 0x80u) != 0;
  const std::uint64_t pullAt = line.pullPlug ? input.Byte() * 500u : 0;

  fuzz::FuzzMachine machine;
  host::LoopbackSerial reg(machine.clock, kPort);
  const std::unique_ptr<SerialPort> port = fuzz::ScriptRegister(input, reg, line, pullAt);

  int stored = 0;
  bool storeRefused = false;
  bool finished = false;
  ReceiveOperations operations{
      [] {},
      [](std::uint32_t) {},
      [&](const DumpRecord& record) {
        if (!SentAsGoodBlock(reg.Sent(), record)) {
          fuzz::FailExchange(reg, "a record stored that the register did not send in a good block");
        }
        if (++stored == failingStore) {
          storeRefused = true;
          return false;
        }
        return true;
      },
      [&] {
        finished = true;
        return !finishFails;
      },
      CheckCancel,
      KeepKeysForCancel,
  };
  const LinkOutcome outcome = ReceiveDump(*port, operations).outcome;
  port->Close();

  // Every wait lasts 10 seconds at most and each one that ends in time takes at least a byte.
  const std::uint64_t bound = (reg.Sent().size() + 2) * 2 * (kInputWaitMs + 1);
  if (machine.clock.NowMs() > bound)
    fuzz::FailExchange(reg, "the exchange went on past its time-outs");
  if (outcome == LinkOutcome::Completed &&
      (!finished || finishFails || reg.Sent().find(kEot) == std::string::npos)) {
    fuzz::FailExchange(reg, "completed without EOT or without keeping the records");
  }
  if (outcome == LinkOutcome::StoreFailed && !storeRefused && !(finished && finishFails)) {
    fuzz::FailExchange(reg, "a store failure that no store reported");
  }
  if (outcome == LinkOutcome::Cancelled) fuzz::FailExchange(reg, "cancelled with no key typed");
  return 0;
}
