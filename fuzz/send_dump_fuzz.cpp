// SendDump against a register whose replies come from the input. Findings: a sanitizer's
// report, an exchange that does not end, and bytes of the PC that break the protocol: anything
// but header blocks before the first data block, data blocks out of order, a block sent again
// without a NAK to take it for a request, more than four sends of a block, a
// block moved on from without an ACK, EOT before the last record or anything after it.
//
// Options, the first byte: the line's (see register_script.h); bits 4-5 how many times the
// user answers Yes to "retry?" before No; bit 6 reading fails after the last record instead
// of ending. The second byte: how many records the file holds (0-15).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/register_script.h"
#include "host/key_codes.h"
#include "host_doubles/loopback_serial.h"
#include "link/link_blocks.h"
#include "link/link_protocol.h"
#include "serial/serial_port.h"
#include "transfer/cancel_check.h"

namespace {

constexpr std::uint8_t kPort = fuzz::kExchangePort;
constexpr int kSendsOfABlock = 4;

DumpRecord Record(int k) {
  DumpRecord record{};
  for (std::size_t i = 0; i < record.bytes.size(); ++i) {
    record.bytes[i] = static_cast<std::uint8_t>(k * 31 + static_cast<int>(i) * 5);
  }
  return record;
}

char Sequence(int k) { return static_cast<char>('0' + k % 10); }

// What the PC sent, read as the protocol's words.
struct PcWords {
  int headers = 0;
  std::vector<int> blocks;  // the record of each data block, in order
  bool eot = false;
  bool rest = false;  // bytes that are none of these (or a word cut off)
};

PcWords ReadPcWords(std::string_view heard, int records) {
  PcWords words;
  std::size_t at = 0;
  while (at < heard.size()) {
    const std::string_view rest = heard.substr(at);
    if (words.eot) {
      words.rest = true;
      break;
    }
    if (rest.starts_with(kHeaderBlock) && words.blocks.empty()) {
      ++words.headers;
      at += kHeaderBlock.size();
      continue;
    }
    if (rest[0] == kEot) {
      words.eot = true;
      ++at;
      continue;
    }
    const int next = words.blocks.empty() ? 0 : words.blocks.back() + 1;
    bool found = false;
    for (int k : {next - 1, next}) {
      if (k < 0 || k >= records) continue;
      if (rest.starts_with(std::string_view(DataBlock(Sequence(k), Record(k))))) {
        words.blocks.push_back(k);
        at += kDataBlockSize;
        found = true;
        break;
      }
    }
    if (!found) {
      words.rest = true;
      break;
    }
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input({data, size});
  const std::uint8_t options = input.Byte();
  const fuzz::LineOptions line = fuzz::ReadLineOptions(options);
  int yesLeft = (options >> 4) & 0x03;
  const int yeses = yesLeft;
  const bool readFails = (options & 0x40u) != 0;
  const int records = input.Byte() & 0x0F;
  const std::uint64_t pullAt = line.pullPlug ? input.Byte() * 500u : 0;

  fuzz::FuzzMachine machine([&](const host::TextMemory& shown) -> host::KeyCode {
    if (!fuzz::Shows(shown, "No response to download enquiry, retry?")) {
      return host::key_codes::kKeyEnter;
    }
    return yesLeft-- > 0 ? 'Y' : 'N';
  });
  host::LoopbackSerial reg(machine.clock, kPort);
  const std::unique_ptr<SerialPort> port = fuzz::ScriptRegister(input, reg, line, pullAt);

  int next = 0;
  SendOperations operations{
      [] {},
      [](std::uint32_t) {},
      [&] {
        NextRecordResult result;
        if (next == records) {
          result.ok = !readFails;
          return result;
        }
        result.present = true;
        result.record = Record(next++);
        return result;
      },
      CheckCancel,
      KeepKeysForCancel,
      RetryEnquiry,
  };
  const LinkOutcome outcome = SendDump(*port, operations).outcome;
  const std::uint64_t endedAt = machine.clock.NowMs();
  // Bytes queued on a paced line reach the register as time goes on (a register that answers
  // before a block is through may have the PC queue several).
  machine.clock.AdvanceTo(endedAt + 600000);
  port->Close();

  const std::uint64_t bound =
      static_cast<std::uint64_t>(records * kSendsOfABlock + yeses + 3) * 2 * (kInputWaitMs + 1);
  if (endedAt > bound) fuzz::FailExchange(reg, "the exchange went on past its time-outs");

  const PcWords words = ReadPcWords(reg.Heard(), records);
  // After the plug is pulled nothing more reaches the register, so a word may be cut off
  // (also one still on its way when the exchange ended).
  const bool cut = line.pullPlug;
  if (words.rest && !cut) fuzz::FailExchange(reg, "the PC sent bytes out of the protocol");
  if (words.headers > 1 + yeses)
    fuzz::FailExchange(reg, "the header sent more often than the user asked");
  const auto acks =
      static_cast<std::size_t>(std::count(reg.Sent().begin(), reg.Sent().end(), kAck));
  const auto naks =
      static_cast<std::size_t>(std::count(reg.Sent().begin(), reg.Sent().end(), kNak));
  int repeats = 0;
  int advances = 0;
  int sends = 0;
  for (std::size_t i = 0; i < words.blocks.size(); ++i) {
    if (i > 0 && words.blocks[i] == words.blocks[i - 1]) {
      ++repeats;
      if (++sends > kSendsOfABlock) fuzz::FailExchange(reg, "a block sent more than four times");
    } else {
      if (i > 0) ++advances;
      sends = 1;
    }
  }
  if (!words.blocks.empty() && words.blocks.front() != 0)
    fuzz::FailExchange(reg, "the first block is not 0");
  // Each send again answers a NAK; each move on, an ACK.
  if (static_cast<std::size_t>(repeats) > naks)
    fuzz::FailExchange(reg, "a block sent again unasked");
  if (!words.blocks.empty() && static_cast<std::size_t>(advances) + 1 > acks) {
    fuzz::FailExchange(reg, "moved on without an ACK");
  }
  const int lastSent = words.blocks.empty() ? -1 : words.blocks.back();
  if (words.eot && lastSent != records - 1) fuzz::FailExchange(reg, "EOT before the last record");
  if (outcome == LinkOutcome::Completed && !cut && (!words.eot || readFails)) {
    fuzz::FailExchange(reg, "completed without EOT after the last record");
  }
  if (outcome == LinkOutcome::ReadFailed && !readFails)
    fuzz::FailExchange(reg, "a read failure unasked");
  if (outcome == LinkOutcome::Cancelled) fuzz::FailExchange(reg, "cancelled with no key typed");
  return 0;
}
