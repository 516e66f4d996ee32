// How an exchange with the cash register ended, and which way it went: the register sending
// (upload) or receiving (download).
#pragma once

enum class LinkOutcome {
  Completed,
  HeaderTimeout,
  BlockStartTimeout,
  BlockTimeout,
  RetryTimeout,
  TooManyRetries,
  StoreFailed,
  EnquiryFailed,
  AckTimeout,
  TooManyErrors,
  ReadFailed,
  Cancelled,
};

enum class LinkDirection { Upload, Download };
