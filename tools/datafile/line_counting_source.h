// The source under a ByteStream, counting lines for a reader that asks for
// the line at its offset as it moves forward: export and the readers of
// merge and diff place what they say about a record by its line, reading
// the data file as a stream. The stream holds no more than its buffer of
// bytes it was given and has not passed on, so bytes older than that are
// behind every offset still to be asked for: they are counted and dropped,
// and what is kept stays small however long the file. The stream asks for
// more only once it has passed on nearly all it was given, so a line that
// has run past the row limit by then is the one being read, and it ends the
// reading (LineTooLong).
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"
#include "byte_stream.h"
#include "common/failure.h"

namespace pevro::tools {

// A line of the data file longer than the row limit: no record is that
// long, and holding its text would cost memory without bound.
struct LineTooLong {
  std::uint64_t line;
  // "the line is longer than 1 MiB, more than any record holds", at its line.
  Failure failure() const;
};

// A record whose text runs past the row limit, read as pevro-lookup reads
// it (RangeReader::read_record with kMaxRowBytes): where its index stops.
Failure record_past_row_limit(std::uint64_t line);

class LineCountingSource final : public ByteSource {
 public:
  // The buffer of the ByteStream read over it.
  static constexpr std::size_t kStreamBuffer = ByteStream::kDefaultBufferSize;

  explicit LineCountingSource(ByteSource& source) : source_(source) {}

  // Throws LineTooLong, and what the source throws.
  std::size_t read(char* buffer, std::size_t size) override;
  void close() override { source_.close(); }

  // The line of the byte at `offset`, counting from 1; offsets never go back.
  std::uint64_t line_at(std::uint64_t offset);

 private:
  std::uint64_t end() const { return kept_start_ + kept_.size(); }
  void count_to(std::uint64_t offset);

  ByteSource& source_;
  std::string kept_;                 // bytes given out, from kept_start_ on
  std::uint64_t kept_start_ = 0;
  std::uint64_t line_ = 1;           // the line of kept_start_
  std::uint64_t lines_given_ = 1;    // the line of the next byte to give out
  std::uint64_t line_length_ = 0;    // bytes given out since the last LF
};

}  // namespace pevro::tools
