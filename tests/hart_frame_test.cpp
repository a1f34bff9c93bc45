// HART frames and data encodings at the byte level: layouts checked against
// the standard's frame format, and every malformed frame rejected with its
// reason.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hart/encoding.hpp"
#include "hart/frame.hpp"

namespace qvr::hart {
namespace {

Bytes withChecksum(Bytes bytes) {
  bytes.push_back(longitudinalParity(bytes));
  return bytes;
}

// ---- frames ----

TEST(HartFrame, ShortRequestForCommandZero) {
  // Delimiter STX with polling address, primary master at address 0, command
  // 0, no data; the check byte is the exclusive-or of the four bytes.
  EXPECT_EQ(buildFrame(shortFrame(FrameType::Request, 0, 0)), (Bytes{0x02, 0x80, 0x00, 0x00, 0x82}));
}

TEST(HartFrame, LongRequestCarriesUniqueAddressAndMasterBit) {
  // Manufacturer 0x9A keeps its low six bits (0x1A) next to the master bit.
  const UniqueAddress address = makeUniqueAddress(0x9A, 0x0F, 0x123456);
  EXPECT_EQ(address, (UniqueAddress{0x1A, 0x0F, 0x12, 0x34, 0x56}));
  Frame frame = longFrame(FrameType::Request, address, 174, {0x00, 0x24});
  EXPECT_EQ(buildFrame(frame), withChecksum({0x82, 0x9A, 0x0F, 0x12, 0x34, 0x56, 174, 0x02, 0x00, 0x24}));
  frame.primaryMaster = false;
  EXPECT_EQ(buildFrame(frame)[1], 0x1A);
}

TEST(HartFrame, DelimitersOfEveryFrameType) {
  struct Case {
    FrameType type;
    bool longAddress;
    std::uint8_t delimiter;
  };
  const Case cases[] = {{FrameType::Request, false, 0x02}, {FrameType::Request, true, 0x82},
                        {FrameType::Reply, false, 0x06},   {FrameType::Reply, true, 0x86},
                        {FrameType::Burst, false, 0x01},   {FrameType::Burst, true, 0x81}};
  for (const Case& c : cases) {
    Frame frame = c.longAddress ? longFrame(c.type, {}, 1) : shortFrame(c.type, 0, 1);
    const Bytes bytes = buildFrame(frame);
    EXPECT_EQ(bytes[0], c.delimiter);
    const FrameParseResult parsed = parseFrame(bytes);
    ASSERT_TRUE(parsed) << parsed.message;
    EXPECT_EQ(parsed.frame->type, c.type);
    EXPECT_EQ(parsed.frame->longAddress, c.longAddress);
  }
}

TEST(HartFrame, ParseGivesBackWhatWasBuilt) {
  Frame burst = shortFrame(FrameType::Burst, 63, 3, {0x00, 0x40, 0x01});
  burst.burstMode = true;
  burst.primaryMaster = false;
  Frame expanded = longFrame(FrameType::Reply, makeUniqueAddress(0x3F, 0xFF, 0xFFFFFF), 255, Bytes(255, 0xA5));
  expanded.expansion = {0x11, 0x22};
  for (const Frame& frame : {burst, expanded}) {
    const Bytes bytes = buildFrame(frame);
    const FrameParseResult parsed = parseFrame(bytes);
    ASSERT_TRUE(parsed) << parsed.message;
    EXPECT_EQ(*parsed.frame, frame);
  }
  EXPECT_EQ(buildFrame(expanded)[0], 0x86 | (2 << 5));
}

TEST(HartFrame, MalformedFramesAreRejectedWithTheirReason) {
  const Bytes good = buildFrame(longFrame(FrameType::Reply, makeUniqueAddress(1, 2, 3), 13, {0, 0, 1, 2, 3}));
  Bytes badChecksum = good;
#if defined(__GNUC__) && !defined(__clang__)
  // GCC 12 at -O3 loses the copy's size and warns that its last byte might
  // lie outside it (-Wstringop-overflow); a built frame is never empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
  badChecksum.back() ^= 0x01;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  Bytes countTooLarge = good;
  countTooLarge[7] = 6;  // one more data byte than the frame holds
  Bytes trailing = good;
  trailing.push_back(0x00);
  struct Case {
    const char* name;
    Bytes bytes;
    FrameError error;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", {}, FrameError::Empty, "empty"},
      {"preamble byte", {0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}, FrameError::UnknownDelimiter, "0xFF"},
      {"frame type 3", withChecksum({0x03, 0x80, 0x00, 0x00}), FrameError::UnknownDelimiter, "0x03"},
      {"synchronous physical layer", withChecksum({0x1A, 0x80, 0x00, 0x00}), FrameError::UnknownDelimiter, "0x1A"},
      {"ends in the address", {0x82, 0x80, 0x00}, FrameError::Truncated, "before its byte count"},
      {"ends before the byte count", {0x02, 0x80, 0x00}, FrameError::Truncated, "before its byte count"},
      {"byte count beyond frame", countTooLarge, FrameError::ByteCountBeyondFrame, "byte count 6"},
      {"no check byte", Bytes(good.begin(), good.end() - 1), FrameError::ByteCountBeyondFrame, "runs past"},
      {"bytes after the check byte", trailing, FrameError::TrailingBytes, "after the check byte"},
      {"wrong check byte", badChecksum, FrameError::ChecksumMismatch, "longitudinal parity"},
  };
  for (const Case& c : cases) {
    const FrameParseResult parsed = parseFrame(c.bytes);
    EXPECT_EQ(parsed.error, c.error) << c.name << ": " << parsed.message;
    EXPECT_FALSE(parsed.frame) << c.name;
    EXPECT_NE(parsed.message.find(c.says), std::string::npos) << c.name << ": " << parsed.message;
  }
}

TEST(HartFrame, FramesThatCannotBeSentAreRefused) {
  EXPECT_THROW(buildFrame(shortFrame(FrameType::Request, 0, 0, Bytes(256, 0))), std::invalid_argument);
  EXPECT_THROW(buildFrame(shortFrame(FrameType::Request, 64, 0)), std::invalid_argument);
  Frame expansion = shortFrame(FrameType::Request, 0, 0);
  expansion.expansion = {1, 2, 3, 4};
  EXPECT_THROW(buildFrame(expansion), std::invalid_argument);
  EXPECT_THROW(buildFrame(longFrame(FrameType::Request, {0x40, 0, 0, 0, 0}, 1)), std::invalid_argument);
}

TEST(HartFrame, StatusBytesAndTheCommunicationErrorForm) {
  const auto normal = replyStatus(Bytes{0x10, 0x40, 0x99});
  ASSERT_TRUE(normal);
  EXPECT_FALSE(normal->communicationError);
  EXPECT_EQ(normal->responseCode, 0x10);
  EXPECT_EQ(normal->deviceStatus, device_status::kConfigurationChanged);

  const auto failed = replyStatus(Bytes{0x80 | comm_error::kFraming | comm_error::kLongitudinalParity, 0x00});
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->communicationError);
  EXPECT_EQ(failed->communicationErrors, comm_error::kFraming | comm_error::kLongitudinalParity);
  EXPECT_EQ(describeCommunicationErrors(failed->communicationErrors), "framing error, longitudinal parity error");

  EXPECT_FALSE(replyStatus(Bytes{0x00}));
  EXPECT_EQ(replyData(5, 0x20, Bytes{7}), (Bytes{5, 0x20, 7}));
}

// ---- encodings ----

TEST(HartEncoding, FloatsAreSinglePrecisionBigEndian) {
  Bytes out;
  appendFloat(out, 1.0f);
  appendFloat(out, -2.5f);
  appendFloat(out, 0.1f);
  EXPECT_EQ(out, (Bytes{0x3F, 0x80, 0x00, 0x00, 0xC0, 0x20, 0x00, 0x00, 0x3D, 0xCC, 0xCC, 0xCD}));
  EXPECT_EQ(decodeFloat(Bytes{0xC0, 0x20, 0x00, 0x00}), -2.5f);
  EXPECT_TRUE(std::isnan(decodeFloat(Bytes{0x7F, 0xA0, 0x00, 0x00})));
  EXPECT_THROW(decodeFloat(Bytes{0x3F, 0x80, 0x00}), EncodingError);
}

TEST(HartEncoding, IntegersAreBigEndianInTheirSize) {
  Bytes out;
  appendUnsigned(out, 0x123456, 3);
  appendSigned(out, -2, 2);
  appendUnsigned(out, 255, 1);
  EXPECT_EQ(out, (Bytes{0x12, 0x34, 0x56, 0xFF, 0xFE, 0xFF}));
  EXPECT_EQ(decodeUnsigned(Bytes{0x12, 0x34, 0x56}), 0x123456u);
  EXPECT_EQ(decodeSigned(Bytes{0xFF, 0xFE}), -2);
  EXPECT_EQ(decodeSigned(Bytes{0x7F, 0xFF, 0xFF, 0xFF}), 0x7FFFFFFF);
  EXPECT_EQ(decodeSigned(Bytes{0x80, 0x00, 0x00, 0x00}), -0x80000000LL);

  EXPECT_THROW(appendUnsigned(out, 256, 1), EncodingError);
  EXPECT_THROW(appendSigned(out, 128, 1), EncodingError);
  EXPECT_THROW(appendSigned(out, -129, 1), EncodingError);
  EXPECT_THROW(appendUnsigned(out, 1, 0), EncodingError);
  EXPECT_THROW(decodeUnsigned(Bytes{}), EncodingError);
  EXPECT_THROW(decodeUnsigned(Bytes(9, 0)), EncodingError);
}

TEST(HartEncoding, PackedAsciiFourCharactersInThreeBytes) {
  Bytes out;
  appendPackedAscii(out, "TAG-01", 6);  // eight characters, padded with spaces
  EXPECT_EQ(out, (Bytes{0x50, 0x11, 0xED, 0xC3, 0x18, 0x20}));
  EXPECT_EQ(decodePackedAscii(out), "TAG-01  ");

  out.clear();
  appendPackedAscii(out, "abcdefgh", 6);  // sent as upper case
  EXPECT_EQ(out, (Bytes{0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8}));
  EXPECT_EQ(decodePackedAscii(Bytes{0x82, 0x08, 0x20}), "    ");
  EXPECT_EQ(decodePackedAscii(Bytes{0xFF, 0xFF, 0xFF}), "????");
  EXPECT_EQ(decodePackedAscii(Bytes{0x00, 0x00, 0x00}), "@@@@");

  EXPECT_THROW(appendPackedAscii(out, "TOO LONG!", 6), EncodingError);
  EXPECT_THROW(appendPackedAscii(out, "A~", 3), EncodingError);
  EXPECT_THROW(appendPackedAscii(out, "A", 4), EncodingError);
  EXPECT_THROW(decodePackedAscii(Bytes{0x82, 0x08}), EncodingError);
}

TEST(HartEncoding, AsciiIsPaddedWithSpaces) {
  Bytes out;
  appendAscii(out, "QLR", 5);
  EXPECT_EQ(out, (Bytes{'Q', 'L', 'R', ' ', ' '}));
  EXPECT_EQ(decodeAscii(Bytes{'A', 'B', 0, 'C'}), "AB");
  EXPECT_THROW(appendAscii(out, "TOOLONG", 5), EncodingError);
}

TEST(HartEncoding, DatesAreDayMonthAndYearSince1900) {
  Bytes out;
  appendDate(out, Date{24, 12, 2023});
  EXPECT_EQ(out, (Bytes{24, 12, 123}));
  EXPECT_EQ(decodeDate(Bytes{1, 1, 0}), (Date{1, 1, 1900}));
  EXPECT_EQ(decodeDate(Bytes{31, 12, 255}), (Date{31, 12, 2155}));
  EXPECT_THROW(appendDate(out, Date{1, 1, 1899}), EncodingError);
  EXPECT_THROW(appendDate(out, Date{1, 1, 2156}), EncodingError);
  EXPECT_THROW(decodeDate(Bytes{1, 1}), EncodingError);
}

}  // namespace
}  // namespace qvr::hart
